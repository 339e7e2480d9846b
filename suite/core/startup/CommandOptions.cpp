#include "suite/core/startup/CommandOptions.h"

#include "platform/runtime/text/TextCase.h"

bool MatchOption(std::wstring_view word, std::wstring_view keyword) {
    if (word.size() > keyword.size()) return false;
    return rtl::AnsiLowerCase(word) == keyword.substr(0, word.size());
}

bool ReadOptionValue(std::wstring& word, std::wstring_view keyword) {
    size_t colon = word.find(L':');
    if (colon == std::wstring::npos || !MatchOption(std::wstring_view(word).substr(0, colon), keyword)) return false;
    word.erase(0, colon + 1);
    return true;
}

std::wstring MakeQuotedStr(std::wstring_view s, std::wstring_view chars) {
    if (s.empty()) return {};
    if (!chars.empty() && s.find_first_of(chars) == std::wstring_view::npos) return std::wstring(s);
    std::wstring quoted = L"\"";
    for (wchar_t c : s) {
        if (c == L'"') quoted += L'"';
        quoted += c;
    }
    quoted += L'"';
    return quoted;
}

std::wstring CmdOption(std::wstring_view name) { return L" /" + std::wstring(name); }

std::wstring CmdOptionStr(std::wstring_view name, std::wstring_view value) {
    // A double quote left bare would toggle quoting in the splitter and swallow what follows,
    // so it forces quotes as a blank or a tab does.
    return L" " + MakeQuotedStr(L"/" + std::wstring(name) + L":" + std::wstring(value), L" \t\"");
}

std::wstring CmdOptionInt(std::wstring_view name, int value) { return CmdOptionStr(name, std::to_wstring(value)); }
