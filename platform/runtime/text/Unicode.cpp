/*
 * Each conversion calls the system twice, first without an output buffer to learn the length, then
 * to fill a string of that size. Explicit lengths keep embedded zeros and leave out a terminator.
 */
#include "platform/runtime/text/Unicode.h"

#include <windows.h>

namespace rtl {

std::string WideToCodePage(std::wstring_view text, unsigned codePage) {
    // The system call fails for a length of zero, so an empty text is answered here.
    if (text.empty()) return {};
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

bool WideToCodePageExact(std::wstring_view text, unsigned codePage, std::string& out) {
    out.clear();
    if (text.empty()) return true;
    // The ANSI code page can itself be UTF-8, so it is resolved before the flags are chosen.
    if (codePage == CP_ACP) codePage = GetACP();
    // UTF-8 and UTF-7 hold every character and refuse the default-character arguments.
    bool unicode = codePage == CP_UTF8 || codePage == CP_UTF7;
    DWORD flags = unicode ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                unicode ? nullptr : &usedDefault);
    // In UTF-8 an unpaired surrogate makes n 0; in an ANSI code page a character without an
    // equivalent sets usedDefault. `out` is still empty here.
    if (n <= 0 || usedDefault) return false;
    out.assign(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return true;
}

std::wstring CodePageToWide(std::string_view text, unsigned codePage) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string WideToUtf8(std::wstring_view text) { return WideToCodePage(text, CP_UTF8); }
std::wstring Utf8ToWide(std::string_view text) { return CodePageToWide(text, CP_UTF8); }

}  // namespace rtl
