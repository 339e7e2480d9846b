/*
 * The mappings change a copy in place, and the comparisons pass explicit lengths, so no text needs
 * a terminating zero. Empty texts are settled before any system call.
 */
#include "platform/runtime/text/TextCase.h"

#include <windows.h>

namespace rtl {

std::wstring AnsiUpperCase(std::wstring_view text) {
    std::wstring result(text);
    if (!result.empty()) CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

std::wstring AnsiLowerCase(std::wstring_view text) {
    std::wstring result(text);
    if (!result.empty()) CharLowerBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

int AnsiCompareText(std::wstring_view a, std::wstring_view b) {
    // An empty view may hold a null pointer, so it is ranked here: empty against "a" gives 0 - 1 =
    // -1.
    if (a.empty() || b.empty()) return static_cast<int>(!a.empty()) - static_cast<int>(!b.empty());
    const int result = CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                       b.data(), static_cast<int>(b.size()), nullptr, nullptr, 0);
    // The system answers 1, 2 or 3; taking off CSTR_EQUAL, which is 2, gives -1, 0 or 1.
    return result == 0 ? 0 : result - CSTR_EQUAL;
}

bool AnsiSameText(std::wstring_view a, std::wstring_view b) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    // A comparison that fails is no match.
    return CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                           static_cast<int>(b.size()), nullptr, nullptr, 0) == CSTR_EQUAL;
}

}  // namespace rtl
