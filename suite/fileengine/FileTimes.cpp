/*
 * Reads, converts and sets file times and attributes, by name or through an open handle.
 * Conversions pass through SYSTEMTIME on their way to date-times, DOS times and Unix times; file
 * times are UTC except where a function takes or makes a local one. Functions with a followLink
 * argument first turn the name into the link's target through ResolveLinkTarget and then work on
 * that path. The setters share TimesToSet and Checked, which put the current time in place of an
 * invalid record or, when asked, of an implausible time.
 */
#include "suite/fileengine/FileTimes.h"

#include <cmath>
#include <vector>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"
#include "platform/win32/Handles.h"

namespace {

// A FILETIME counts units of 100 nanoseconds: 10,000 make a millisecond, and 86,400,000 * 10,000 =
// 864,000,000,000 make a day.
constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kTicksPerMs = 10000;
constexpr std::int64_t kTicksPerDay = kMsPerDay * kTicksPerMs;

// Joins the halves so that times can be compared and added. The high half is widened before the
// shift, as a 32-bit value cannot be shifted by 32.
std::uint64_t Ticks(const FILETIME& ft) { return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

FILETIME FromTicks(std::uint64_t ticks) {
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

// The system refuses values with the top bit set, so the conversion itself is the test. A zero
// time passes: it is 1 January 1601.
bool IsConvertible(const FILETIME& ft) {
    SYSTEMTIME st;
    return FileTimeToSystemTime(&ft, &st) != FALSE;
}

FILETIME NowUtc() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return ft;
}

// UTC to local and back with the zone's rules for that date; the sub-millisecond part is kept.
bool UtcToLocal(const FILETIME& utc, FILETIME& local) {
    SYSTEMTIME su, sl;
    if (!FileTimeToSystemTime(&utc, &su) || !SystemTimeToTzSpecificLocalTime(nullptr, &su, &sl) ||
        !SystemTimeToFileTime(&sl, &local))
        return false;
    // SYSTEMTIME stops at milliseconds: ticks ending in 12345678 come back ending in 12340000, and
    // the remainder 5678 is added again here.
    local = FromTicks(Ticks(local) + Ticks(utc) % kTicksPerMs);
    return true;
}

// Mirror of UtcToLocal. When clocks are set back, one local time stands for two UTC times and only
// one can be returned, so a round trip is not exact in that hour.
bool LocalToUtc(const FILETIME& local, FILETIME& utc) {
    SYSTEMTIME sl, su;
    if (!FileTimeToSystemTime(&local, &sl) || !TzSpecificLocalTimeToSystemTime(nullptr, &sl, &su) ||
        !SystemTimeToFileTime(&su, &utc))
        return false;
    utc = FromTicks(Ticks(utc) + Ticks(local) % kTicksPerMs);
    return true;
}

// A drive letter or a leading slash makes a path not relative, so "C:x" and "\x" pass through
// JoinToFolderOf unchanged.
bool IsRelativePath(const std::wstring& path) {
    return !(path.size() >= 2 && path[1] == L':') && !(path.size() >= 1 && (path[0] == L'\\' || path[0] == L'/'));
}

std::wstring JoinToFolderOf(const std::wstring& fileName, const std::wstring& target) {
    if (!IsRelativePath(target)) return target;
    // "D:\a\link" with the target "b" gives "D:\a\b". A name without any folder gives the target
    // alone.
    std::size_t slash = fileName.find_last_of(L"\\/:");
    std::wstring folder = slash == std::wstring::npos ? L"" : fileName.substr(0, slash + 1);
    if (!folder.empty() && folder.back() == L':') folder += L'\\';
    return folder + target;
}

// Drive path for an NT device path ("\Device\HarddiskVolume1\x" -> "C:\x"); empty when no drive matches.
std::wstring DevicePathToDrivePath(const std::wstring& devicePath) {
    wchar_t drives[512];
    DWORD n = GetLogicalDriveStringsW(511, drives);
    // A count above the size passed in means the list did not fit, and the buffer then holds
    // nothing usable.
    if (n == 0 || n > 511) return {};
    // The buffer holds zero-ended strings such as "C:\" one after another, closed by an empty one.
    for (const wchar_t* d = drives; *d; d += wcslen(d) + 1) {
        // QueryDosDeviceW wants the drive as "C:", without the backslash.
        std::wstring drive(d, 2);
        wchar_t device[MAX_PATH];
        if (!QueryDosDeviceW(drive.c_str(), device, MAX_PATH)) continue;
        // The closing backslash keeps HarddiskVolume1 from matching a path on HarddiskVolume10.
        // The substring below starts one character early so that this backslash stays behind the
        // drive.
        std::wstring prefix = std::wstring(device) + L"\\";
        if (devicePath.compare(0, prefix.size(), prefix) == 0)
            return drive + devicePath.substr(prefix.size() - 1);
    }
    return {};
}

// The flags choose between drive names and NT device names. The caller takes an empty result as a
// failure of that form.
std::wstring FinalPath(HANDLE handle, DWORD flags) {
    return rtl::StringFromSystem(
        [&](wchar_t* buffer, DWORD size) { return GetFinalPathNameByHandleW(handle, buffer, size, flags); });
}

}  // namespace

// Clears Valid as well, so setting times from a reset record means setting the current time.
void TFileTimestamps::Reset() { *this = TFileTimestamps(); }

// The one modification time serves for last access too. A date that cannot be converted becomes a
// zero time, though the record still counts as valid.
void TFileTimestamps::SetTimeStamps(double cTime, double mTime) {
    Valid = true;
    CreationTime = LocalDateTimeToFileTime(cTime);
    LastAccessTime = LastWriteTime = LocalDateTimeToFileTime(mTime);
}

// The times are taken over as they are, in UTC; only SetTimeStamps converts from local time.
void TFileTimestamps::TimestampsFromAttributeData(const WIN32_FILE_ATTRIBUTE_DATA& data) {
    Valid = true;
    CreationTime = data.ftCreationTime;
    LastAccessTime = data.ftLastAccessTime;
    LastWriteTime = data.ftLastWriteTime;
}

void TFileTimestamps::TimestampsFromAttributeData(const WIN32_FIND_DATAW& data) {
    Valid = true;
    CreationTime = data.ftCreationTime;
    LastAccessTime = data.ftLastAccessTime;
    LastWriteTime = data.ftLastWriteTime;
}

// Shifts no time zone: a UTC input gives a UTC date-time and a local input a local one.
// FileTimeToLocalDateTime relies on this when it passes an already shifted time.
bool FileTimeToDateTime(const FILETIME& fileTime, double& dateTime) {
    if (!IsConvertible(fileTime)) {
        dateTime = rtl::Now();
        return false;
    }
    SYSTEMTIME st;
    FileTimeToSystemTime(&fileTime, &st);
    dateTime = rtl::SystemTimeToDateTime(st);
    return true;
}

bool FileTimeToLocalDateTime(const FILETIME& fileTime, double& dateTime) {
    FILETIME local;
    if (!UtcToLocal(fileTime, local)) {
        dateTime = rtl::Now();
        return false;
    }
    return FileTimeToDateTime(local, dateTime);
}

// Date-times count days from 30 December 1899, so -109205 is 1 January 1601 and 2958466 is 1
// January 10000. NaN and infinity are turned away by the same test, before they reach the
// conversion.
FILETIME DateTimeToFileTime(double dateTime) {
    // Before 1601 (or beyond 9999) there is no file time.
    if (!std::isfinite(dateTime) || dateTime < -109205.0 || dateTime > 2958466.0) return {};
    SYSTEMTIME st = rtl::DateTimeToSystemTime(dateTime);
    FILETIME ft;
    return SystemTimeToFileTime(&st, &ft) ? ft : FILETIME{};
}

FILETIME LocalDateTimeToFileTime(double dateTime) {
    FILETIME local = DateTimeToFileTime(dateTime), utc{};
    // Zero is the failure mark of DateTimeToFileTime, so it must not be shifted by the zone into a
    // value that looks like a real time.
    if (Ticks(local) == 0 || !LocalToUtc(local, utc)) return {};
    return utc;
}

std::int32_t FileTimeToDosTime(const FILETIME& fileTime) {
    FILETIME local;
    WORD date = 0, time = 0;
    if (!UtcToLocal(fileTime, local) || !FileTimeToDosDateTime(&local, &date, &time)) return -1;
    // 17 May 2024, 10:30:20 local time gives the date 0x58B1 and the time 0x53CA, packed as
    // 0x58B153CA. From 2044 on the top bit is set and valid results are negative, so test for -1
    // and not for less than zero.
    return static_cast<std::int32_t>((std::uint32_t(date) << 16) | time);
}

// Does no zone shift; passing a UTC time would give a DOS time off by the zone's offset.
std::int32_t LocalFileTimeToDosTime(const FILETIME& fileTime) {
    WORD date = 0, time = 0;
    if (!FileTimeToDosDateTime(&fileTime, &date, &time)) return 0;
    return static_cast<std::int32_t>((std::uint32_t(date) << 16) | time);
}

// 25569 is the day number of 1 January 1970. 25570.5 gives 1.5 * 86400 = 129600 seconds. Rounding
// matters because a fraction of a day is rarely exact in a double and cutting it off could lose a
// second.
std::int64_t DateTimeToUnixTime(double dateTime) { return std::llround((dateTime - 25569.0) * 86400.0); }

std::int64_t FileTimeToUnixTime(const FILETIME& fileTime) {
    double dt = 0;
    FileTimeToDateTime(fileTime, dt);
    return DateTimeToUnixTime(dt);
}

// "\\?\UNC\srv\share\f" becomes "\\srv\share\f" and "\\?\C:\f" becomes "C:\f". The UNC form is
// tested first because the shorter prefix matches it too.
bool GetFileNameFromHandle(HANDLE handle, std::wstring& fileName) {
    std::wstring path = FinalPath(handle, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        path = L"\\\\" + path.substr(8);
    else if (path.rfind(L"\\\\?\\", 0) == 0)
        path = path.substr(4);
    // Where the system gives no drive form, the NT device name is asked for and matched against
    // the drives by hand.
    if (path.empty()) path = DevicePathToDrivePath(FinalPath(handle, FILE_NAME_NORMALIZED | VOLUME_NAME_NT));
    if (path.empty()) return false;
    fileName = path;
    return true;
}

bool GetReparseTarget(const std::wstring& fileName, std::wstring& target) {
    DWORD attr = sysfile::Attributes(fileName);
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    // Windows opens a directory only with backup semantics.
    DWORD flags = (attr & FILE_ATTRIBUTE_DIRECTORY) ? FILE_FLAG_BACKUP_SEMANTICS : 0;
    // Opening without FILE_FLAG_OPEN_REPARSE_POINT leads the handle to the link's target.
    w32::FileHandle h(sysfile::Open(fileName, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, flags));
    return h && GetFileNameFromHandle(h.Get(), target);
}

// When the target cannot be found out, as with a link whose target is missing, the name itself
// comes back, and the caller then acts on the link.
std::wstring ResolveLinkTarget(const std::wstring& fileName, bool followLink) {
    std::wstring target;
    if (followLink && GetReparseTarget(fileName, target)) return JoinToFolderOf(fileName, target);
    return fileName;
}

DWORD FileGetAttr(const std::wstring& fileName, bool followLink) {
    return sysfile::Attributes(ResolveLinkTarget(fileName, followLink));
}

bool FindFileData(const std::wstring& fileName, WIN32_FIND_DATAW& data) {
    w32::FindHandle find(sysfile::FindFirst(fileName, data));
    // The handle is tested first, since data is filled only when an entry was found.
    return find && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::int64_t FindDataFileSize(const WIN32_FIND_DATAW& data) {
    // A high half of 1 and a low half of 1073741824 make 5368709120 bytes. The size would be cut
    // to 32 bits without the widening.
    return static_cast<std::int64_t>((std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

std::int64_t FindDataFileSize(const WIN32_FILE_ATTRIBUTE_DATA& data) {
    return static_cast<std::int64_t>((std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

DWORD GetFileAttrData(const std::wstring& fileName, WIN32_FILE_ATTRIBUTE_DATA& data, bool followLink) {
    DWORD error = 0;
    if (!sysfile::AttributeData(fileName, data)) {
        error = GetLastError();
    } else if (followLink && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // The first read was needed to see that this is a link; the target's data now replaces the
        // link's. An unchanged name means the target is unknown, and the link's own data stands.
        std::wstring target = ResolveLinkTarget(fileName, true);
        if (target != fileName && !sysfile::AttributeData(target, data))
            error = GetLastError();
    }
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        // A file held open exclusively still shows its directory entry.
        WIN32_FIND_DATAW find;
        // FindFileData turns directories down, so a locked directory ends here with the sharing
        // error.
        if (!FindFileData(fileName, find)) return ERROR_SHARING_VIOLATION;
        data.dwFileAttributes = find.dwFileAttributes;
        data.ftCreationTime = find.ftCreationTime;
        data.ftLastAccessTime = find.ftLastAccessTime;
        data.ftLastWriteTime = find.ftLastWriteTime;
        data.nFileSizeHigh = find.nFileSizeHigh;
        data.nFileSizeLow = find.nFileSizeLow;
        return 0;
    }
    return error;
}

FILETIME GetFileWriteTime(const std::wstring& fileName) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttrData(fileName, data, true) == 0 ? data.ftLastWriteTime : FILETIME{};
}

bool GetDirectoryAge(const std::wstring& dir, double& dateTime) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttrData(dir, data, true) != 0 || !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return FileTimeToLocalDateTime(data.ftLastWriteTime, dateTime);
}

std::int32_t GetDirectoryDosTime(const std::wstring& dir) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    SYSTEMTIME st;
    if (GetFileAttrData(dir, data, true) != 0 || !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !UtcToLocal(data.ftLastWriteTime, local) || !FileTimeToSystemTime(&local, &st))
        return -1;
    // The DOS year has seven bits: 1980 + 127 = 2107. The local year is tested, as that is what
    // gets stored, and the test keeps "out of range" (0) apart from "unreadable" (-1).
    if (st.wYear < 1980 || st.wYear > 2107) return 0;
    return LocalFileTimeToDosTime(local);
}

namespace {

// A time that cannot be converted or lies more than a day ahead becomes `now`.
FILETIME Checked(const FILETIME& ft, const FILETIME& now) {
    // The day of slack lets through times slightly ahead, such as those from a clock that runs
    // fast. A zero time passes unchanged.
    if (!IsConvertible(ft) || Ticks(ft) > Ticks(now) + std::uint64_t(kTicksPerDay)) return now;
    return ft;
}

}  // namespace

namespace {

// The times to set: the record's (checked when asked) or, for an invalid record, the current time.
void TimesToSet(const TFileTimestamps& timestamps, bool checkTime, FILETIME& c, FILETIME& a, FILETIME& w) {
    // The clock is read once, so times that fall back to it are equal.
    const FILETIME now = NowUtc();
    c = a = w = now;
    if (!timestamps.Valid) return;
    c = timestamps.CreationTime;
    a = timestamps.LastAccessTime;
    w = timestamps.LastWriteTime;
    // Each time is checked by itself: one bad value does not cost the other two.
    if (checkTime) {
        c = Checked(c, now);
        a = Checked(a, now);
        w = Checked(w, now);
    }
}

LARGE_INTEGER AsLarge(const FILETIME& ft) {
    LARGE_INTEGER value;
    value.QuadPart = static_cast<LONGLONG>(Ticks(ft));
    return value;
}

}  // namespace

DWORD SetFileTimestamps(const std::wstring& fileName, const TFileTimestamps& timestamps, bool checkTime, bool setAll,
                        bool followLink) {
    FILETIME c, a, w;
    TimesToSet(timestamps, checkTime, c, a, w);
    std::wstring name = ResolveLinkTarget(fileName, followLink);
    // Backup semantics let the same call work on directories.
    w32::FileHandle h(sysfile::Open(name, FILE_WRITE_ATTRIBUTES, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    if (!h) return GetLastError();
    // A null pointer leaves that time as it is, so without setAll only the write time changes.
    BOOL ok = setAll ? SetFileTime(h.Get(), &c, &a, &w) : SetFileTime(h.Get(), nullptr, nullptr, &w);
    // The error is fetched before h goes out of scope, as closing the file could overwrite it.
    return ok ? 0 : GetLastError();
}

// The handle must have been opened with the right to write attributes, which GENERIC_WRITE
// includes.
DWORD SetHandleTimestamps(HANDLE file, const TFileTimestamps& timestamps, bool checkTime, bool setAll, DWORD attr) {
    FILETIME c, a, w;
    TimesToSet(timestamps, checkTime, c, a, w);
    FILE_BASIC_INFO info{};  // a zero field stays as it is
    if (setAll) {
        info.CreationTime = AsLarge(c);
        info.LastAccessTime = AsLarge(a);
    }
    info.LastWriteTime = AsLarge(w);
    info.FileAttributes = attr;
    return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) ? 0 : GetLastError();
}

// Opens for writing and shares with nobody, so it fails on a read-only file or while another
// handle is reading or writing. Call it after closing your own streams and before setting the
// read-only attribute.
DWORD SetFileWriteTime(const std::wstring& fileName, const FILETIME& writeTime, bool checkTime) {
    FILETIME w = checkTime ? Checked(writeTime, NowUtc()) : writeTime;
    w32::FileHandle h(sysfile::Open(fileName, GENERIC_WRITE, 0, OPEN_EXISTING));
    if (!h) return GetLastError();
    return SetFileTime(h.Get(), nullptr, nullptr, &w) ? 0 : GetLastError();
}

DWORD ModifyFileAttr(const std::wstring& fileName, DWORD attr, bool clear, bool followLink) {
    std::wstring name = ResolveLinkTarget(fileName, followLink);
    DWORD old = sysfile::Attributes(name);
    if (old == INVALID_FILE_ATTRIBUTES) return ERROR_FILE_NOT_FOUND;
    DWORD value = clear ? (old & ~attr) : (old | attr);
    // Nothing would change, so the file is not touched.
    if (value == old) return 0;
    // "Normal" is valid only alone.
    value &= ~DWORD(FILE_ATTRIBUTE_NORMAL);
    // Adding read-only (0x01) to normal (0x80) gives 0x81 and is stored as 0x01; removing it again
    // gives 0 and is stored as 0x80.
    if (value == 0) value = FILE_ATTRIBUTE_NORMAL;
    return sysfile::SetAttributes(name, value) ? 0 : GetLastError();
}
