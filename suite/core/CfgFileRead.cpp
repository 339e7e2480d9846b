/*
 * Reads integers from an INI file and matches command-line options that may be shortened.
 */
#include "suite/core/CfgFileRead.h"

#include <windows.h>

#include "platform/runtime/IntConvert.h"

std::int32_t ReadCfgInteger(const std::wstring& fileName, const wchar_t* section, const wchar_t* ident,
                            std::int32_t defaultValue) {
    wchar_t value[64] = {};
    GetPrivateProfileStringW(section, ident, L"", value, 64, fileName.c_str());
    std::wstring text = value;
    // StrToIntDef takes hexadecimal with a leading "$", so "0x1F" becomes "$1F" and gives 31.
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) text = L"$" + text.substr(2);
    return rtl::StrToIntDef(text, defaultValue);
}

// Only the word is lower-cased, so the keyword must be given in lower case. "d" and "DA" match
// "dark"; "darker" is too long.
bool OptionWordMatches(const std::wstring& word, std::wstring_view keyword) {
    if (word.size() > keyword.size()) return false;
    std::wstring lower = word;
    if (!lower.empty()) CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    return lower == keyword.substr(0, lower.size());
}

bool HasOption(const std::vector<std::wstring>& args, std::wstring_view keyword) {
    for (const std::wstring& arg : args)
        if (!arg.empty() && (arg[0] == L'/' || arg[0] == L'-') && OptionWordMatches(arg.substr(1), keyword)) return true;
    return false;
}
