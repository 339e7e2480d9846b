#pragma once
// The Windows shell's folders, shortcut files (.lnk, with the run-as flag) and file operations
// (copy, move, delete to the Recycle Bin) through the file-operation object or the older call.
#include <windows.h>
#include <shobjidl.h>

#include <cstdint>
#include <string>

std::wstring GetShellFolderByCsidl(int csidl);
std::wstring GetKnownFolder(const GUID& folderId);
// Kinds: 0 program files, 1 common files, 2 program files (x86), 3 common files (x86),
// 4 64-bit program files, 5 64-bit common files; any other kind counts as 0.
std::wstring GetProgramFilesFolder(std::uint8_t kind);
std::wstring GetProfileFolder();
std::wstring GetShellDocumentsFolder();
std::wstring GetUserAppDataFolder();
std::wstring GetDesktopFolder();
void RefreshDesktop();

// The shortcut functions need COM on the calling thread.
HRESULT CreateShellLinkEx(const std::wstring& linkName, const std::wstring& target, const std::wstring& iconFile,
                          const std::wstring& arguments, const std::wstring& workDir,
                          const std::wstring& description, int iconIndex, bool runAs);
HRESULT CreateShellLink(const std::wstring& linkName, const std::wstring& target, const std::wstring& arguments,
                        const std::wstring& workDir, const std::wstring& description, bool runAs);
HRESULT ReadShellLinkEx(const std::wstring& linkName, std::wstring& target, std::wstring& arguments,
                        std::wstring& workDir, std::wstring& description, bool& runAs);
bool ReadShellLink(const std::wstring& linkName, std::wstring& target, std::wstring& arguments,
                   std::wstring& workDir, std::wstring& description);

// Operation: 1 move, 2 copy, 3 delete. A cancelled or aborted operation gives
// HRESULT_FROM_WIN32(ERROR_CANCELLED). Where the shell's file-operation object is missing or not
// implemented, the older shell call does the work.
HRESULT ExecuteFileOperation(HWND wnd, const std::wstring& source, const std::wstring& dest, int operation,
                             std::uint32_t flags);
HRESULT FileOperationCopy(HWND wnd, const std::wstring& source, const std::wstring& dest, bool silent);
HRESULT FileOperationMove(HWND wnd, const std::wstring& source, const std::wstring& dest, bool silent);
// Refuses an empty, relative or root folder with E_INVALIDARG before any shell call.
HRESULT FileOperationDeleteDir(HWND wnd, const std::wstring& dir, bool recycle, bool silent);

// Results: the shell call's result, 0 on success; ERROR_CANCELLED (1223) when anything was
// aborted; ERROR_INVALID_PARAMETER for a refused delete path.
int ExecuteShFileOperation(HWND wnd, const std::wstring& source, const std::wstring& dest,
                           const std::wstring& title, int operation, std::uint16_t flags);
int ShFileOperationCopy(HWND wnd, const std::wstring& source, const std::wstring& dest, const std::wstring& title,
                        bool silent);
int ShFileOperationMove(HWND wnd, const std::wstring& source, const std::wstring& dest, const std::wstring& title,
                        bool silent);
// Refuses an empty, relative or root path with ERROR_INVALID_PARAMETER before any shell call.
int ShFileOperationDelete(HWND wnd, const std::wstring& source, const std::wstring& title, bool recycle,
                          bool silent);

// True for a path that a recursive delete may take: absolute and not a drive or share root.
bool IsDeletablePath(const std::wstring& path);

// The two shell calls that carry the operation flags, chosen once: the real calls, or (in test
// builds with SUITE_SHELL_JOURNAL set) a double that writes each call with its flags and title
// to that file and then makes the real call, except that a delete to the Recycle Bin, which
// would reach the user's own bin, is only written down and answered with success.
class TShellOperationCalls {
public:
    virtual ~TShellOperationCalls() = default;
    virtual HRESULT SetOperationFlags(IFileOperation& operation, int kind, DWORD flags) = 0;
    virtual int ShFileOperation(SHFILEOPSTRUCTW& operation) = 0;
};
TShellOperationCalls& ShellOperationCalls();
