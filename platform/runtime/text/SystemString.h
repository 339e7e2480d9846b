#pragma once
// Texts that Windows writes into a caller's buffer. Most such calls return the length written
// when it fits and the size needed otherwise; GetModuleFileName fills the buffer and returns its
// size when the text does not fit. Either way the buffer grows and the call is made again, so
// no answer is read past what was written.
#include <windows.h>

#include <string>

namespace rtl {

// `call(buffer, size)` returns the system's answer as a DWORD-like count; 0 means failure.
template <typename Call>
std::wstring StringFromSystem(Call call, DWORD initial = MAX_PATH + 1) {
    constexpr DWORD kLimit = 1u << 20;  // far past any path or variable Windows keeps
    std::wstring buffer(initial, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD n = static_cast<DWORD>(call(buffer.data(), size));
        if (n == 0) return {};
        if (n < size) {
            buffer.resize(n);
            return buffer;
        }
        if (size >= kLimit) return {};
        buffer.assign(n > size ? n + 1 : size * 2, L'\0');
    }
}

// The value of an environment variable; empty when it is undefined or empty.
std::wstring EnvironmentVariable(const wchar_t* name);
// The system's temporary folder (with its trailing backslash, as Windows gives it).
std::wstring TempPath();
// The full name of `module` (this program for nullptr).
std::wstring ModuleFileName(HMODULE module = nullptr);
std::wstring CurrentDirectory();

}  // namespace rtl
