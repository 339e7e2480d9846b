/*
 * FindTextNoCase slides a window of the pattern's length along the text, and ReplaceTextNoCase
 * calls it repeatedly, copying the stretches between matches.
 */
#include "platform/runtime/text/TextReplace.h"

#include <windows.h>

namespace rtl {

std::size_t FindTextNoCase(std::wstring_view text, std::wstring_view pattern, std::size_t from) {
    if (pattern.empty() || text.size() < pattern.size()) return std::wstring_view::npos;
    int length = static_cast<int>(pattern.size());
    for (std::size_t i = from; i + pattern.size() <= text.size(); ++i)
        if (CompareStringOrdinal(text.data() + i, length, pattern.data(), length, TRUE) == CSTR_EQUAL) return i;
    return std::wstring_view::npos;
}

std::wstring ReplaceTextNoCase(std::wstring_view text, std::wstring_view pattern, std::wstring_view value) {
    std::wstring result;
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = FindTextNoCase(text, pattern, pos);
        // An empty pattern also ends here, so the text comes back unchanged.
        if (at == std::wstring_view::npos) break;
        result.append(text.substr(pos, at - pos)).append(value);
        // Replacing "a" with "aa" in "ba" gives "baa" and ends.
        pos = at + pattern.size();
    }
    result.append(text.substr(pos));
    return result;
}

}  // namespace rtl
