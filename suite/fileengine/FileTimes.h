#pragma once
// File times, attributes and link targets: reading and setting the time stamps and attributes
// of files and directories (through a link to its target where asked), and the conversions
// between file times, date-times, DOS date-times and Unix times.
//
// Date-times are rtl::TDateTime values, local time unless a name says otherwise. Local conversions
// use the time zone's rules for the date converted (daylight saving included).
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/runtime/datetime/DateTime.h"

struct TFileTimestamps {
    bool Valid = false;
    FILETIME CreationTime{};
    FILETIME LastAccessTime{};
    FILETIME LastWriteTime{};

    void Reset();
    // Local date-times; marks the record valid.
    void SetTimeStamps(rtl::TDateTime cTime, rtl::TDateTime mTime);
    void TimestampsFromAttributeData(const WIN32_FILE_ATTRIBUTE_DATA& data);
    void TimestampsFromAttributeData(const WIN32_FIND_DATAW& data);
};

// Conversions. On failure the date-time forms give the current local date-time and false.
bool FileTimeToDateTime(const FILETIME& fileTime, rtl::TDateTime& dateTime);
bool FileTimeToLocalDateTime(const FILETIME& fileTime, rtl::TDateTime& dateTime);
// A date-time before 1601 has no file time: the result is then zero.
FILETIME DateTimeToFileTime(rtl::TDateTime dateTime);
FILETIME LocalDateTimeToFileTime(rtl::TDateTime dateTime);
// DOS date-time (date in the high 16 bits); -1 when a step fails.
std::int32_t FileTimeToDosTime(const FILETIME& fileTime);
// For a file time that already holds local time; 0 when the conversion fails.
std::int32_t LocalFileTimeToDosTime(const FILETIME& fileTime);
std::int64_t DateTimeToUnixTime(rtl::TDateTime dateTime);
std::int64_t FileTimeToUnixTime(const FILETIME& fileTime);

// Reading. Results are Windows error codes (0 = success) unless stated.
DWORD GetFileAttrData(const std::wstring& fileName, WIN32_FILE_ATTRIBUTE_DATA& data, bool followLink);
// Zero when the time cannot be read.
FILETIME GetFileWriteTime(const std::wstring& fileName);
bool GetDirectoryAge(const std::wstring& dir, rtl::TDateTime& dateTime);
// -1 when the directory cannot be read, 0 when its year lies outside 1980 to 2107.
std::int32_t GetDirectoryDosTime(const std::wstring& dir);
// True only for a found entry that is not a directory.
bool FindFileData(const std::wstring& fileName, WIN32_FIND_DATAW& data);
std::int64_t FindDataFileSize(const WIN32_FIND_DATAW& data);
std::int64_t FindDataFileSize(const WIN32_FILE_ATTRIBUTE_DATA& data);
// The path a symbolic link or junction leads to; false for anything else.
bool GetReparseTarget(const std::wstring& fileName, std::wstring& target);
// The drive path of a file opened by handle.
bool GetFileNameFromHandle(HANDLE handle, std::wstring& fileName);

// Writing. CheckTime replaces a time more than one day in the future (or one that cannot be
// converted) by the current time; an invalid record sets all three times to the current time.
DWORD SetFileTimestamps(const std::wstring& fileName, const TFileTimestamps& timestamps, bool checkTime, bool setAll,
                        bool followLink);
// The same times, and with `attr` other than 0 the attributes, on a file open for writing (one
// call, no second open by name).
DWORD SetHandleTimestamps(HANDLE file, const TFileTimestamps& timestamps, bool checkTime, bool setAll, DWORD attr);
DWORD SetFileWriteTime(const std::wstring& fileName, const FILETIME& writeTime, bool checkTime);
// Adds (or with `clear` removes) the bits of `attr`; 2 when the attributes cannot be read.
DWORD ModifyFileAttr(const std::wstring& fileName, DWORD attr, bool clear, bool followLink);

// The entry's attributes (its target's with followLink),
// INVALID_FILE_ATTRIBUTES on failure.
DWORD FileGetAttr(const std::wstring& fileName, bool followLink);
// The name that attribute and time changes act on: the link's target with followLink.
std::wstring ResolveLinkTarget(const std::wstring& fileName, bool followLink);
