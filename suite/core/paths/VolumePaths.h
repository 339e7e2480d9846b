#pragma once
// Volume paths (":LABEL:\rest" names the same path on whichever drive carries a volume with
// that label), destination and log-name placeholders, and the backup program's task log.
#include <cstdint>
#include <string>

#include "platform/runtime/datetime/DateTime.h"

// 0: not a volume path (unchanged); 1: resolved, path is the drive path and volume the label;
// 2: empty path or volume not present (unchanged). An empty label is never present.
std::uint8_t ResolveVolumePath(std::wstring& path, std::wstring& volume, bool ask);
std::wstring ExpandVolumePath(const std::wstring& path, bool ask);
bool IsValidVolumePath(const std::wstring& path);
// The volume path of an ordinary path on a labelled local drive (empty, after an error box,
// when there is none); a present volume path resolves to its drive path.
std::wstring MakeVolumePath(const std::wstring& path);

std::wstring ReplaceDestPlaceholders(const std::wstring& s, const std::wstring& volume, int counter);
std::wstring ReplaceLogNamePlaceholders(const std::wstring& name, const std::wstring& dest,
                                        rtl::TDateTime lastBackup);
std::wstring GetTaskLogFileName(const std::wstring& taskFile);

std::wstring GetDriveWord();
std::wstring DriveToFolderName(const std::wstring& prefix, const std::wstring& path);
// The folder that holds a copy of `path` inside a backup (destination mode 0): the drive folder
// of its drive (DriveToFolderName) followed by the path below that drive.
std::wstring BackupFolderName(const std::wstring& prefix, const std::wstring& path);
