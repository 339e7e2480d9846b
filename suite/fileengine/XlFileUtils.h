#pragma once
// Long paths: one rule for the "\\?\" prefix, and the file operations of the copy engine and
// the zip writer on the prefixed form. Nothing raises; failures come back as results.
#include <windows.h>

#include <cstdint>
#include <string>

// The long-path rule (rtl::ExtendedLengthPath): made full, then "\\?\" or "\\?\UNC\" in front
// from 248 characters on.
std::wstring MakeXLPath(const std::wstring& path);

bool DirectoryExistsXL(const std::wstring& dir, bool followLink);
bool FileExistsXL(const std::wstring& fileName, bool followLink);
// Windows codes (0 = success). With allowReadOnly the read-only bit is removed first.
DWORD DeleteFileXL(const std::wstring& fileName, bool allowReadOnly);
DWORD DeleteExistingFileXL(const std::wstring& fileName, bool allowReadOnly);
// Never replaces an existing target.
DWORD MoveFileXL(const std::wstring& oldName, const std::wstring& newName);
bool FindFileDataXL(const std::wstring& fileName, WIN32_FIND_DATAW& data);
// -1 on failure.
std::int32_t FileGetAttrXL(const std::wstring& fileName, bool followLink);
DWORD ModifyFileAttrXL(const std::wstring& fileName, DWORD attr, bool clear, bool followLink);
