/*
 * Wraps the Win32 calls that take a path, so that the path they hand over has been through
 * ForSystem. The wrappers keep no state and add no error handling: they turn BOOL into bool or
 * pass the handle or attributes on, and the caller asks GetLastError right after a failure.
 * CreateDirTree is the one with logic of its own, climbing to the nearest existing folder and
 * creating downwards from there. In test builds ForSystem also reports long paths left without a
 * prefix.
 */
#include "platform/runtime/files/SystemFiles.h"

#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/text/SystemString.h"

namespace sysfile {

#ifdef SUITE_TEST_SEAMS
void CheckSystemPath(const std::wstring& path) {
    constexpr std::size_t kLongPath = 248;
    if (path.size() < kLongPath || path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) return;
    const std::wstring line = L"long path without its prefix reached the system: " + path + L"\n";
    const int length = static_cast<int>(line.size());
    // The first call only measures; the text is then made that long and filled by the second.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), length, text.data(), bytes, nullptr, nullptr);
    DWORD written = 0;
    if (HANDLE err = GetStdHandle(STD_ERROR_HANDLE); err && err != INVALID_HANDLE_VALUE)
        WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    const std::wstring log = rtl::EnvironmentVariable(L"SUITE_LONG_PATH_LOG");
    if (log.empty()) return;
    // Append access puts each write at the end of the file, and the sharing flags let several
    // processes hold the log open for writing together.
    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}
#endif

std::wstring ForSystem(const std::wstring& path) {
    std::wstring result = rtl::ExtendedLengthPath(path);
#ifdef SUITE_TEST_SEAMS
    CheckSystemPath(result);
#endif
    return result;
}

HANDLE Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
            SECURITY_ATTRIBUTES* security) {
    return CreateFileW(ForSystem(path).c_str(), access, share, security, disposition, flags, nullptr);
}

bool Delete(const std::wstring& path) { return DeleteFileW(ForSystem(path).c_str()) != FALSE; }

bool Move(const std::wstring& from, const std::wstring& to, DWORD flags) {
    return MoveFileExW(ForSystem(from).c_str(), ForSystem(to).c_str(), flags) != FALSE;
}

bool Copy(const std::wstring& from, const std::wstring& to, bool failIfExists) {
    return CopyFileW(ForSystem(from).c_str(), ForSystem(to).c_str(), failIfExists) != FALSE;
}

bool CreateDir(const std::wstring& path) { return CreateDirectoryW(ForSystem(path).c_str(), nullptr) != FALSE; }

bool RemoveDir(const std::wstring& path) { return RemoveDirectoryW(ForSystem(path).c_str()) != FALSE; }

// Works by recursion on the full path: for C:\a\b\c with only C:\a there, the call for C:\a
// reports ERROR_ALREADY_EXISTS, then b and c are made on the way back and the result is 0.
DWORD CreateDirTree(const std::wstring& path) {
    std::wstring folder = rtl::FullPathName(path);
    if (folder.empty()) return GetLastError() ? GetLastError() : ERROR_BAD_PATHNAME;
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    if (IsDirectory(folder)) return ERROR_ALREADY_EXISTS;
    const std::size_t cut = folder.find_last_of(L'\\');
    // In C:\a the last backslash is at index 2, so the climb stops there and does not go on to the
    // bare drive C: as a folder.
    if (cut != std::wstring::npos && cut > 2) {
        const DWORD parent = CreateDirTree(folder.substr(0, cut));
        if (parent != 0 && parent != ERROR_ALREADY_EXISTS) return parent;
    }
    if (CreateDir(folder)) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS && IsDirectory(folder) ? ERROR_ALREADY_EXISTS : error;
}

DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(ForSystem(path).c_str()); }

bool Exists(const std::wstring& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::wstring& path) {
    const DWORD attributes = Attributes(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
    // missing path would count as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SetAttributes(const std::wstring& path, DWORD attributes) {
    return SetFileAttributesW(ForSystem(path).c_str(), attributes) != FALSE;
}

bool AttributeData(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return GetFileAttributesExW(ForSystem(path).c_str(), GetFileExInfoStandard, &data) != FALSE;
}

// The handle is closed with FindClose, not CloseHandle.
HANDLE FindFirst(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
    return FindFirstFileW(ForSystem(pattern).c_str(), &data);
}

HANDLE FindFirstEx(const std::wstring& pattern, FINDEX_INFO_LEVELS level, WIN32_FIND_DATAW& data, DWORD flags) {
    return FindFirstFileExW(ForSystem(pattern).c_str(), level, &data, FindExSearchNameMatch, nullptr, flags);
}

bool DiskFreeSpace(const std::wstring& folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                   ULARGE_INTEGER* totalFree) {
    return GetDiskFreeSpaceExW(ForSystem(folder).c_str(), freeToCaller, total, totalFree) != FALSE;
}

}  // namespace sysfile
