/*
 * Asks Windows for the text of an error code and trims it so that it can stand inside a longer
 * message.
 */
#include "platform/runtime/SysError.h"

#include <windows.h>

namespace rtl {

std::wstring SysErrorMessage(std::uint32_t code) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring result;
    if (n > 0 && text) result.assign(text, n);
    // FormatMessageW allocated this buffer, so it is released here, after the copy.
    if (text) LocalFree(text);
    while (!result.empty() && (result.back() <= L' ' || result.back() == L'.')) result.pop_back();
    return result;
}

}  // namespace rtl
