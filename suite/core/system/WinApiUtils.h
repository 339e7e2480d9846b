#pragma once
// Windows helpers: system folders, user and computer names, version
// tests, the version resource of an executable, the process list, a guarded library load, and
// the Windows functions that older versions lack (looked up by name once, at start).
#include <windows.h>

#include <cstdint>
#include <string>

struct TFileVersionInfo {
    std::wstring Company;
    std::wstring Description;
    std::wstring Version;
    std::wstring InternalName;
    std::wstring Copyright;
    std::wstring Comments;
    std::wstring ProductName;
    std::wstring ProductVersion;
};

struct TWin32FindStream {
    HANDLE FindHandle = INVALID_HANDLE_VALUE;
    std::int64_t Size = 0;
    std::wstring Name;
};

// Optional entries: 120 (ERROR_CALL_NOT_IMPLEMENTED) when Windows lacks them.
std::uint32_t FindFirstFileStream(const std::wstring& fileName, TWin32FindStream& findStream);
std::uint32_t FindNextFileStream(TWin32FindStream& findStream);
std::wstring GetProcessImagePath(std::uint32_t processId);
// The optional logon entry (empty when Windows lacks it); Lunsett's start under another account.
using CreateProcessWithLogonWFunc = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPCWSTR, LPWSTR, DWORD,
                                                   LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION);
CreateProcessWithLogonWFunc CreateProcessWithLogonEntry();
// Starts a program under another account through that entry: 0 on success, else the Windows
// error; 120 when the entry is missing or the call fails without naming an error (Wine's stub).
std::uint32_t CreateProcessWithLogon(const std::wstring& user, const std::wstring& domain,
                                     const std::wstring& password, DWORD logonFlags,
                                     const std::wstring& commandLine, DWORD creationFlags,
                                     const std::wstring& currentDir, STARTUPINFOW& startup,
                                     PROCESS_INFORMATION& info);
// The optional suspend entry of powrprof.dll (empty when missing).
using SetSuspendStateFunc = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);
SetSuspendStateFunc SetSuspendStateEntry();

std::wstring GetWindowsDir();
std::wstring GetTempDir();
std::wstring GetCurrentUserName();
bool GetUserNameByFormat(std::uint32_t nameFormat, std::wstring& name);
std::wstring GetDomainUserName();
std::wstring GetLocalComputerName();
std::wstring GetAllUsersProfileDir();
std::wstring GetPublicDir();

bool IsNT4OrLater();
bool IsWin2000OrLater();
bool IsVistaOrLater();
// The Windows version as Windows itself reports it (not the manifest-dependent one).
DWORD WindowsMajorVersion();
DWORD WindowsMinorVersion();
bool Is64BitProcessor();
bool Is64BitWindows();
bool IsRunningOnWine();

bool ReadFileVersionInfo(const std::wstring& fileName, TFileVersionInfo& info);
std::wstring GetShortFileVersion(const std::wstring& fileName, const std::wstring& defaultText);

bool IsProcessRunning(const std::wstring& name, bool fullPath);

// Loads a system library from the system folder only (never the program or current folder),
// with the given error mode and the floating-point exceptions masked for the load.
HMODULE LoadLibrarySafe(const std::wstring& fileName, std::uint32_t errorMode = SEM_NOOPENFILEERRORBOX);
