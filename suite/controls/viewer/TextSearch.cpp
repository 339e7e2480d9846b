/*
 * Searches a text for a string from the current selection, in either direction. FindInText folds
 * both strings to upper case unless case counts, then walks through the hits until one passes the
 * whole-word test, which looks at the original text.
 */
#include "suite/controls/viewer/TextSearch.h"

#include <windows.h>

#include <algorithm>

namespace {

// CharUpperBuffW works in place and keeps the length, so a position found in the folded text is
// valid in the original too.
std::wstring Upper(const std::wstring& text) {
    std::wstring result = text;
    if (!result.empty()) CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

// An underscore is neither letter nor digit, so "foo" counts as a whole word in "foo_bar".
bool IsWordChar(wchar_t c) {
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE1, &c, 1, &type)) return false;
    return (type & (C1_ALPHA | C1_DIGIT)) != 0;
}

bool WholeWordAt(const std::wstring& text, size_t pos, size_t length) {
    if (pos > 0 && IsWordChar(text[pos - 1])) return false;
    const size_t end = pos + length;
    return end >= text.size() || !IsWordChar(text[end]);
}

}  // namespace

size_t FindInText(const std::wstring& text, const std::wstring& what, size_t selStart, size_t selEnd,
                  const TTextSearch& options) {
    if (what.empty() || text.empty()) return std::wstring::npos;
    const std::wstring hay = options.matchCase ? text : Upper(text);
    const std::wstring needle = options.matchCase ? what : Upper(what);
    selStart = std::min(selStart, text.size());
    selEnd = std::min(std::max(selEnd, selStart), text.size());
    if (options.down) {
        for (size_t pos = hay.find(needle, selEnd); pos != std::wstring::npos; pos = hay.find(needle, pos + 1))
            if (!options.wholeWord || WholeWordAt(text, pos, needle.size())) return pos;
        return std::wstring::npos;
    }
    if (selStart < needle.size()) return std::wstring::npos;
    // The match has to end by selStart: with "ab ab ab", "ab" and selStart 6, from is 4 and the
    // hit is at 3.
    size_t from = selStart - needle.size();
    while (true) {
        const size_t pos = hay.rfind(needle, from);
        if (pos == std::wstring::npos) return pos;
        if (!options.wholeWord || WholeWordAt(text, pos, needle.size())) return pos;
        if (pos == 0) return std::wstring::npos;
        from = pos - 1;
    }
}
