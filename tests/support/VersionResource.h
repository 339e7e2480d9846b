#pragma once
// The file version of an executable's version resource, read the plain way (the resource's
// fixed part), as the reference that what a program shows and writes is compared with.
#include <windows.h>

#include <cstring>
#include <string>

namespace test {

// "major.minor.patch.build" of `exe`'s VS_FIXEDFILEINFO; empty when it has none.
inline std::wstring FileVersionOf(const std::wstring& exe) {
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return L"";
    std::wstring version;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16))) {
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
        const DWORD size = SizeofResource(module, found);
        for (DWORD at = 0; bytes && at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
            VS_FIXEDFILEINFO info{};
            std::memcpy(&info, bytes + at, sizeof(info));
            if (info.dwSignature != 0xFEEF04BD) continue;
            version = std::to_wstring(HIWORD(info.dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(info.dwFileVersionMS)) +
                      L"." + std::to_wstring(HIWORD(info.dwFileVersionLS)) + L"." +
                      std::to_wstring(LOWORD(info.dwFileVersionLS));
            break;
        }
    }
    FreeLibrary(module);
    return version;
}

// The first `count` fields of a dotted version.
inline std::wstring VersionFields(const std::wstring& version, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count && end != std::wstring::npos; ++i) end = version.find(L'.', end ? end + 1 : 0);
    return version.substr(0, end);
}

}  // namespace test
