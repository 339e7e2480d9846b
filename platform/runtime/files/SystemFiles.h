#pragma once
// The system's file calls, each taking a path through the long-path rule (ExtendedLengthPath)
// first. Every file call of the suite that names a path goes through these, so paths of any
// length and form reach Windows in the form it accepts. Results are the system's own (last
// error set as the system sets it).
#include <windows.h>

#include <string>

namespace sysfile {

// The form of `path` that the calls below hand to the system.
std::wstring ForSystem(const std::wstring& path);

HANDLE Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
            DWORD flags = FILE_ATTRIBUTE_NORMAL, SECURITY_ATTRIBUTES* security = nullptr);
bool Delete(const std::wstring& path);
bool Move(const std::wstring& from, const std::wstring& to, DWORD flags = 0);
bool Copy(const std::wstring& from, const std::wstring& to, bool failIfExists);
bool CreateDir(const std::wstring& path);
bool RemoveDir(const std::wstring& path);
// The folder and every missing folder above it. 0, ERROR_ALREADY_EXISTS when the folder was
// there already, or the system's error code.
DWORD CreateDirTree(const std::wstring& path);

// INVALID_FILE_ATTRIBUTES when the system cannot say.
DWORD Attributes(const std::wstring& path);
bool Exists(const std::wstring& path);
bool IsDirectory(const std::wstring& path);
bool SetAttributes(const std::wstring& path, DWORD attributes);
bool AttributeData(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data);

HANDLE FindFirst(const std::wstring& pattern, WIN32_FIND_DATAW& data);
HANDLE FindFirstEx(const std::wstring& pattern, FINDEX_INFO_LEVELS level, WIN32_FIND_DATAW& data, DWORD flags);

bool DiskFreeSpace(const std::wstring& folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                   ULARGE_INTEGER* totalFree);

#ifdef SUITE_TEST_SEAMS
// Test builds: a path of 248 characters or more that reaches the system without its long-path
// prefix is written to the file named by SUITE_LONG_PATH_LOG (and to the standard error), where
// the test support reads it and fails the running test.
void CheckSystemPath(const std::wstring& path);
#endif

}  // namespace sysfile
