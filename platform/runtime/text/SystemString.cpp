/*
 * Each function hands one Windows call to StringFromSystem, which grows the buffer and turns a
 * failed call into an empty string. TempPath alone has a second source, the environment.
 */
#include "platform/runtime/text/SystemString.h"

#include "platform/runtime/files/LongPath.h"

namespace rtl {

std::wstring EnvironmentVariable(const wchar_t* name) {
    return StringFromSystem([&](wchar_t* buffer, DWORD size) { return GetEnvironmentVariableW(name, buffer, size); });
}

std::wstring TempPath() {
    std::wstring path = StringFromSystem([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
    if (!path.empty()) return path;
    // Wine answers 0 for a variable past MAX_PATH: the system's own order, read here.
    for (const wchar_t* name : {L"TMP", L"TEMP", L"USERPROFILE"}) {
        path = EnvironmentVariable(name);
        if (path.empty()) continue;
        path = FullPathName(path);
        if (path.empty()) continue;
        if (path.back() != L'\\') path += L'\\';
        return path;
    }
    return {};
}

std::wstring ModuleFileName(HMODULE module) {
    return StringFromSystem([&](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(module, buffer, size); });
}

std::wstring CurrentDirectory() {
    return StringFromSystem([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
}

}  // namespace rtl
