#pragma once
// File, time and path routines of the device tool and the watchdog: write times in the forms
// device objects and zip entries supply (UTC date-times, local file times, DOS times), long-path
// attribute setting and folder removal, deleting one file through the shell, the names of
// compressed backup copies, and a few path and string helpers. Results are Windows codes
// (0 = success) unless a value is named.
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/runtime/datetime/DateTime.h"

// The file's last write time as a UTC date-time; 0 when it cannot be read.
rtl::TDateTime GetFileWriteDate(const std::wstring& FileName);
// Sets only the last write time (DateTime taken as UTC); folders too. The path is used as given.
DWORD SetFileWriteDate(const std::wstring& FileName, rtl::TDateTime DateTime);
// LocalTime is a local file time; with FollowLink a link's target is changed.
DWORD SetFileLocalWriteTime(const std::wstring& FileName, const FILETIME& LocalTime, bool FollowLink);
// DosTime: DOS date in the high, time in the low 16 bits, local time.
DWORD SetFileDosDate(const std::wstring& FileName, std::int32_t DosTime, bool FollowLink);
DWORD FileSetDosDateXL(const std::wstring& FileName, std::int32_t DosTime, bool FollowLink);
// The same on a file the caller holds open with FILE_WRITE_ATTRIBUTES.
DWORD HandleSetDosDate(HANDLE File, std::int32_t DosTime);
// Local DOS date-time to Unix seconds (UTC); 0 when a conversion fails.
std::int64_t DosTimeToUnixTime(std::int32_t DosTime);
// Local date-time of a file time, or 1 January 1980 when it cannot be converted.
rtl::TDateTime FileTimeToLocalDateTimeDef(const FILETIME& FileTime);

// Only the bits 0x31A7 of Attr (read-only, hidden, system, archive, normal, temporary, offline,
// not content-indexed) are set.
DWORD FileSetAttrXL(const std::wstring& FileName, DWORD Attr, bool FollowLink);
// The same bits on a file the caller holds open with FILE_WRITE_ATTRIBUTES.
DWORD HandleSetAttr(HANDLE File, DWORD Attr);
DWORD RemoveDirectoryXL(const std::wstring& Dir);
// With AllowReadOnly the read-only attribute is removed first.
DWORD RemoveDirXL(const std::wstring& Dir, bool AllowReadOnly);
// One search through a folder, as FindFirstXL and FindNextXL fill it; the search is closed
// with the record.
class TSearchRec {
public:
    TSearchRec() = default;
    ~TSearchRec();
    TSearchRec(const TSearchRec&) = delete;
    TSearchRec& operator=(const TSearchRec&) = delete;

    std::wstring Name;
    DWORD Attr = 0;
    std::int64_t Size = 0;
    FILETIME Time{};  // last write, UTC
    WIN32_FIND_DATAW FindData{};

private:
    friend DWORD FindFirstXL(const std::wstring& Path, DWORD Attr, TSearchRec& SearchRec);
    friend DWORD FindNextXL(TSearchRec& SearchRec);
    friend void FindCloseXL(TSearchRec& SearchRec);
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DWORD exclude_ = 0;
};
// The entries of Path (a mask such as "C:\Dir\*") on the long-path form whose attributes Attr
// covers: plain files always, folders, hidden and system entries only when Attr holds their
// bit. 0 with the first one in SearchRec, else the Windows code (ERROR_FILE_NOT_FOUND when
// nothing matches).
DWORD FindFirstXL(const std::wstring& Path, DWORD Attr, TSearchRec& SearchRec);
// The next entry; ERROR_NO_MORE_FILES after the last.
DWORD FindNextXL(TSearchRec& SearchRec);
void FindCloseXL(TSearchRec& SearchRec);

// Deletes the file (links followed), read-only or not; true when it is gone or was never there.
bool ForceDeleteFile(const std::wstring& FileName);
// Deletes one file through the shell's file operation (the Recycle Bin with ToRecycleBin).
HRESULT FileOperationDeleteFile(HWND Owner, const std::wstring& FileName, bool ToRecycleBin, bool Silent);
// The same through the older shell call; a ProgressTitle gives the simple progress display.
int ShFileOperationDeleteFile(HWND Owner, const std::wstring& FileName, const std::wstring& ProgressTitle,
                              bool ToRecycleBin, bool Silent);

// The extension, without case, is ".gz", ".gze" (encrypted gzip) or ".zip".
bool IsGzFile(const std::wstring& FileName);
bool IsGzeFile(const std::wstring& FileName);
bool IsZipFile(const std::wstring& FileName);
// The path relative to its drive or share ("\\server\share\dir\file" gives "dir\file"); a path
// without one comes back unchanged; the root gives an empty string.
std::wstring StripDriveFromPath(const std::wstring& Path);
// PathA's text up to and including the last folder both paths share (compared without case);
// empty when even the drive differs.
std::wstring CommonPathPrefix(const std::wstring& PathA, const std::wstring& PathB);
// One of Chars occurs in Text (compared without case).
bool ContainsAnyChar(const std::wstring& Text, std::initializer_list<wchar_t> Chars);
// Count blanks; empty below 1.
std::wstring SpaceStr(int Count);
