#pragma once
// Small routines of the device tool: size texts read back into bytes and compared, sizes
// formatted, the key mode chosen from a password, and the file system of a backup destination.
#include <cstdint>
#include <functional>
#include <string>

// "1.5 MB", "2 KiB", "100 B", "100": the size in bytes (base 1000, or 1024 with "i"); false
// and 0 when the text is no size. DecSep, when not 0, is the decimal separator of the text.
bool TryStrToSize(const std::wstring& S, std::int64_t& Size, wchar_t DecSep);
// -1, 0 or 1 like the two sizes; a text that is no size counts as 0.
int CompareSizeStrings(const std::wstring& S1, const std::wstring& S2);
// Binary units (KiB, MiB, GiB) with the locale's decimal separator.
std::wstring FormatFileSize(std::int64_t Size, bool DropZeroDecimals);
// 0 for an empty password, 1 (AES-128) up to 15 characters, 3 (AES-256) from 16 on.
std::uint8_t KeyModeFromPassword(const std::wstring& Password);

// The drive's file-system name ("C:", "C", "C:\"), read with critical-error boxes off; empty
// when it cannot be read.
std::wstring GetFileSystemName(const std::wstring& Drive);
// 1 NTFS, 2 exFAT, 3 none or LTFS, 5 ReFS, 6 BTRFS, 7 CryptomatorFS, 8 ext4, 9 any other.
std::uint8_t FileSystemKindOfName(const std::wstring& Name);
// 0 no path or an unknown drive, 4 a network path, else FileSystemKindOfName of the drive's
// file system. A path ":label:\rest" names the drive by its volume label. NameOf reads a
// drive's file-system name (GetFileSystemName unless given).
std::uint8_t GetFileSystemKind(const std::wstring& Path,
                               const std::function<std::wstring(const std::wstring&)>& NameOf = {});
