#pragma once
// The shell's file operations take no path past MAX_PATH and no "\\?\" form (older systems
// crash on them). For such paths the suite copies, moves and deletes itself, silently; a delete
// into the Recycle Bin goes to the shell by the path's short form when that one fits, and is
// refused otherwise, since only the shell can recycle.
#include <windows.h>

#include <string>

// True when the shell cannot take `path` (its full form needs the long-path prefix).
bool BeyondShellLimit(const std::wstring& path);

// `path` in a form the shell can take: itself, or its short (8.3) form; empty when neither fits.
std::wstring ShellFormOf(const std::wstring& path);

// Operation 1 moves, 2 copies `source` (a file or a folder with its content) to the full
// target path `dest`; 3 deletes `source` for good. An existing target file is replaced only
// with `replace`. A Windows error code, 0 on success.
DWORD RunOwnFileOperation(const std::wstring& source, const std::wstring& dest, int operation, bool replace);
