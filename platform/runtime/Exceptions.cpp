/*
 * Converts the wide message to UTF-8 on the first call of what() and keeps the result in the
 * object, so the returned pointer stays valid while the exception lives.
 */
#include "platform/runtime/Exceptions.h"

#include <windows.h>

namespace rtl {

const char* Exception::what() const noexcept {
    if (what_.empty() && !message_.empty()) {
        int n = WideCharToMultiByte(CP_UTF8, 0, message_.data(), static_cast<int>(message_.size()), nullptr, 0,
                                    nullptr, nullptr);
        what_.assign(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, message_.data(), static_cast<int>(message_.size()), what_.data(), n, nullptr,
                            nullptr);
    }
    return what_.c_str();
}

}  // namespace rtl
