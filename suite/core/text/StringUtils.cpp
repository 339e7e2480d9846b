/*
 * Searches, filters and splits text. The readers work on the caller's string: they find where the
 * front item ends, copy or convert it, and erase it together with one separator, so repeated calls
 * walk through the list. SplitToLines loops over a private copy, so its input stays as it was.
 * Positions handed to callers count from 1, while the code inside counts from 0.
 */
#include "suite/core/text/StringUtils.h"

#include <algorithm>

#include "platform/runtime/format/IntConvert.h"
#include "platform/runtime/text/TextCase.h"

namespace {

// Everything up to the blank counts, so tabs and line breaks are trimmed too.
bool IsBlankOrControl(wchar_t c) { return c <= L' '; }

void TrimLeft(std::wstring& s) {
    size_t i = 0;
    while (i < s.size() && IsBlankOrControl(s[i])) ++i;
    s.erase(0, i);
}

std::wstring_view TrimRight(std::wstring_view s) {
    while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
    return s;
}

// Removes the first `length` characters of `s` and the separator behind them, if any.
void Consume(std::wstring& s, size_t length) { s.erase(0, length < s.size() ? length + 1 : s.size()); }

// The text inside the opening quote and its closing quote, doubled quotes made one; false
// when the closing quote is missing.
bool Dequote(std::wstring_view item, wchar_t quote, std::wstring& text) {
    text.clear();
    // Starts behind the opening quote. A doubled quote is skipped as a pair, so 'a''b' gives a'b;
    // a single one ends the text.
    for (size_t i = 1; i < item.size(); ++i) {
        if (item[i] != quote) {
            text += item[i];
        } else if (i + 1 < item.size() && item[i + 1] == quote) {
            text += quote;
            ++i;
        } else {
            return true;
        }
    }
    return false;
}

}  // namespace

int TextPos(std::wstring_view Sub, std::wstring_view S) { return TextPosEx(Sub, S, 1); }

int TextPosEx(std::wstring_view Sub, std::wstring_view S, int Start) {
    if (Sub.empty() || Start < 1 || static_cast<size_t>(Start) > S.size()) return 0;
    // The index found in the upper-case copy is used as a position in `S`, which holds only while
    // upper-casing keeps the length.
    const size_t found = rtl::AnsiUpperCase(S).find(rtl::AnsiUpperCase(Sub), static_cast<size_t>(Start - 1));
    return found == std::wstring::npos ? 0 : static_cast<int>(found) + 1;
}

std::wstring RemoveChars(std::wstring_view S, std::wstring_view Chars) {
    std::wstring result;
    for (wchar_t c : S)
        if (Chars.find(c) == std::wstring_view::npos) result += c;
    return result;
}

std::wstring ChangeCase(std::wstring_view S, TTextChange Mode) {
    switch (Mode) {
        case tcLower:
            return rtl::AnsiLowerCase(S);
        case tcUpper:
            return rtl::AnsiUpperCase(S);
        default:
            return std::wstring(S);
    }
}

std::wstring RemoveSpaces(std::wstring_view S) { return RemoveChars(S, L" "); }

std::wstring RepeatChar(wchar_t C, std::uint8_t N) { return std::wstring(N, C); }

bool IsEmptyStr(std::wstring_view S) { return S.empty(); }

std::wstring ReplaceChar(std::wstring_view S, wchar_t Old, wchar_t New) {
    std::wstring result(S);
    for (wchar_t& c : result)
        if (c == Old) c = New;
    return result;
}

std::wstring RemoveLeadingChar(std::wstring_view S, wchar_t C) {
    const size_t first = S.find_first_not_of(C);
    return first == std::wstring_view::npos ? std::wstring() : std::wstring(S.substr(first));
}

std::wstring RemoveTrailingChar(std::wstring_view S, wchar_t C) {
    const size_t last = S.find_last_not_of(C);
    return last == std::wstring_view::npos ? std::wstring() : std::wstring(S.substr(0, last + 1));
}

std::wstring GetFirstItem(std::wstring_view S, wchar_t Sep) { return std::wstring(S.substr(0, S.find(Sep))); }

std::wstring ReadNextItem(std::wstring& S, wchar_t Sep) {
    // Without a separator, npos becomes the length and the whole text is taken. A separator at the
    // very end leaves `S` empty, so "a;" yields one item in a reading loop, not two.
    const size_t end = std::min(S.find(Sep), S.size());
    std::wstring item = S.substr(0, end);
    Consume(S, end);
    return item;
}

std::wstring ReadNextQuotedItem(std::wstring& S, wchar_t Sep, wchar_t Quote) {
    TrimLeft(S);
    if (S.empty()) return std::wstring();
    if (S[0] != Quote) return ReadNextItem(S, Sep);

    size_t end = 1;
    // A doubled quote flips the state twice and leaves it as it was, so it needs no special case.
    // In "a;b";c the separator at 2 lies inside and the one at 5 ends the item.
    for (bool inside = true; end < S.size(); ++end) {
        if (S[end] == Quote)
            inside = !inside;
        else if (S[end] == Sep && !inside)
            break;
    }
    // This view points into `S`, so it must be used before Consume changes the string.
    const std::wstring_view item = TrimRight(std::wstring_view(S).substr(0, end));
    std::wstring text;
    if (item.size() < 3)
        text.clear();  // an empty pair of quotes
    else if (!Dequote(item, Quote, text))
        text = item;
    Consume(S, end);
    return text;
}

std::int64_t ReadNextIntSet(std::wstring& S, std::wstring_view Delims, std::int64_t Default, bool& Error) {
    TrimLeft(S);
    if (S.empty()) return Default;
    const size_t end = std::min(S.find_first_of(Delims), S.size());
    std::int64_t value = 0;
    const bool valid = rtl::TryStrToInt64(std::wstring_view(S).substr(0, end), value);
    // Consumed whether valid or not: otherwise a reading loop would meet the same text forever.
    Consume(S, end);
    if (valid) return value;
    Error = true;
    return Default;
}

std::int64_t ReadNextIntEx(std::wstring& S, wchar_t Delim, std::int64_t Default, bool& Error) {
    return ReadNextIntSet(S, std::wstring_view(&Delim, 1), Default, Error);
}

std::int64_t ReadNextInt(std::wstring& S, wchar_t Delim, std::int64_t Default) {
    // The flag is dropped, so a caller can't tell a bad number from one equal to the default.
    bool error = false;
    return ReadNextIntEx(S, Delim, Default, error);
}

std::wstring FindQuotedStr(std::wstring_view S, wchar_t Quote, int& Pos) {
    const size_t from = Pos < 1 ? 0 : static_cast<size_t>(Pos - 1);
    if (from >= S.size()) return std::wstring();
    const size_t open = S.find(Quote, from);
    if (open == std::wstring_view::npos) return std::wstring();
    const size_t close = S.find(Quote, open + 1);
    if (close == std::wstring_view::npos) return std::wstring();
    // `close` counts from 0, so one step converts it and the other moves behind the quote: x"ab"
    // from 1 has quotes at 1 and 4 and sets `Pos` to 6.
    Pos = static_cast<int>(close) + 2;
    return std::wstring(S.substr(open, close - open + 1));
}

std::wstring SplitToLines(std::wstring_view S, wchar_t Sep, wchar_t Quote, int& Count) {
    std::wstring rest(S);
    // The first item is read before the loop so that line breaks stand only between items. For
    // ";b" it is empty, so the count starts at 0 and ends at 1.
    std::wstring lines = ReadNextQuotedItem(rest, Sep, Quote);
    Count = lines.empty() ? 0 : 1;
    while (!rest.empty()) {
        lines += L"\r\n" + ReadNextQuotedItem(rest, Sep, Quote);
        ++Count;
    }
    return lines;
}
