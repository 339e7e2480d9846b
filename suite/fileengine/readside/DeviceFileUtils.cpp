/*
 * Reads and sets file times and attributes, deletes files and folders, compares paths and searches
 * folders; most of the functions that change files return a Windows error code, with 0 for
 * success. DOS dates given by name are unpacked in SetFileDosDate, pass through
 * SetFileLocalWriteTime, which follows links and converts to UTC, and end in SetWriteTime. A
 * search keeps its handle and exclusion mask in a TSearchRec, so FindFirstXL has to come before
 * FindNextXL, and the record's destructor closes the handle.
 */
#include "suite/fileengine/readside/DeviceFileUtils.h"

#include <cwctype>

#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/win32/Handles.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/system/WinShell.h"
#include "suite/core/text/StringUtils.h"
#include "suite/fileengine/FileTimes.h"
#include "suite/fileengine/XlFileUtils.h"

namespace {

// FileSetAttrXL and HandleSetAttr drop the bits outside this mask, such as
// FILE_ATTRIBUTE_DIRECTORY (0x10), so attributes read from a folder can be passed in unchanged.
constexpr DWORD kSettableAttributes = 0x31A7;

std::wstring LowerExt(const std::wstring& name) {
    std::wstring ext = ExtractExt(name);
    for (auto& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    return ext;
}

DWORD SetWriteTime(const std::wstring& fileName, const FILETIME& utc) {
    // Backup semantics let the handle open folders as well.
    w32::FileHandle file(sysfile::Open(fileName, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    if (!file) return GetLastError();
    // The null arguments leave the creation and last access times as they are.
    return SetFileTime(file.Get(), nullptr, nullptr, &utc) ? 0 : GetLastError();
}

// Local to UTC by the zone's rules for that date (the system call would apply today's
// daylight bias to every date).
bool LocalToUtc(const FILETIME& local, FILETIME& utc) {
    rtl::TDateTime dateTime = 0;
    if (!FileTimeToDateTime(local, dateTime)) return false;
    utc = LocalDateTimeToFileTime(dateTime);
    // A zero file time counts as a failed conversion and is not written to a file.
    return utc.dwLowDateTime != 0 || utc.dwHighDateTime != 0;
}

}  // namespace

rtl::TDateTime GetFileWriteDate(const std::wstring& FileName) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    rtl::TDateTime result = 0;
    // Both a failed lookup and a failed conversion give 0, so callers must treat 0 as "no date".
    if (GetFileAttrData(FileName, data, true) != 0 || !FileTimeToDateTime(data.ftLastWriteTime, result)) return 0;
    return result;
}

DWORD SetFileWriteDate(const std::wstring& FileName, rtl::TDateTime DateTime) {
    // The date is used without the local-to-UTC step that SetFileLocalWriteTime applies.
    return SetWriteTime(FileName, DateTimeToFileTime(DateTime));
}

DWORD SetFileLocalWriteTime(const std::wstring& FileName, const FILETIME& LocalTime, bool FollowLink) {
    std::wstring name = FileName;
    std::wstring target;
    DWORD attr = sysfile::Attributes(FileName);
    // If the link's target cannot be read, the work goes on with FileName. A relative target
    // counts from the link's own folder, not from the current directory.
    if (FollowLink && attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_REPARSE_POINT) &&
        GetReparseTarget(FileName, target))
        name = IsAbsolutePath(target) ? target : rtl::ExtractFilePath(FileName) + target;
    FILETIME utc{};
    // LocalToUtc reports no error code of its own, so a fixed one is returned, before the file is
    // opened.
    if (!LocalToUtc(LocalTime, utc)) return ERROR_INVALID_PARAMETER;
    return SetWriteTime(name, utc);
}

DWORD SetFileDosDate(const std::wstring& FileName, std::int32_t DosTime, bool FollowLink) {
    FILETIME local{};
    // The high word is the date and the low word the time: 0x58214000 splits into date 0x5821 and
    // time 0x4000, which is 08:00.
    if (!DosDateTimeToFileTime(static_cast<WORD>(static_cast<std::uint32_t>(DosTime) >> 16),
                               static_cast<WORD>(DosTime & 0xFFFF), &local))
        return GetLastError();
    return SetFileLocalWriteTime(FileName, local, FollowLink);
}

DWORD FileSetDosDateXL(const std::wstring& FileName, std::int32_t DosTime, bool FollowLink) {
    return SetFileDosDate(MakeXLPath(FileName), DosTime, FollowLink);
}

// The handle needs the right to write attributes. It stays open and belongs to the caller.
DWORD HandleSetDosDate(HANDLE File, std::int32_t DosTime) {
    FILETIME local{}, utc{};
    if (!DosDateTimeToFileTime(static_cast<WORD>(static_cast<std::uint32_t>(DosTime) >> 16),
                               static_cast<WORD>(DosTime & 0xFFFF), &local))
        return GetLastError();
    if (!LocalToUtc(local, utc)) return ERROR_INVALID_PARAMETER;
    return SetFileTime(File, nullptr, nullptr, &utc) ? 0 : GetLastError();
}

std::int64_t DosTimeToUnixTime(std::int32_t DosTime) {
    FILETIME local{}, utc{};
    if (!DosDateTimeToFileTime(static_cast<WORD>(static_cast<std::uint32_t>(DosTime) >> 16),
                               static_cast<WORD>(DosTime & 0xFFFF), &local) ||
        !LocalToUtc(local, utc))
        return 0;
    return FileTimeToUnixTime(utc);
}

rtl::TDateTime FileTimeToLocalDateTimeDef(const FILETIME& FileTime) {
    rtl::TDateTime result = 0;
    // The fallback is the earliest day a DOS date can express.
    return FileTimeToLocalDateTime(FileTime, result) ? result : rtl::EncodeDate(1980, 1, 1);
}

DWORD FileSetAttrXL(const std::wstring& FileName, DWORD Attr, bool FollowLink) {
    std::wstring name = ResolveLinkTarget(MakeXLPath(FileName), FollowLink);
    return sysfile::SetAttributes(name, Attr & kSettableAttributes) ? 0 : GetLastError();
}

DWORD HandleSetAttr(HANDLE File, DWORD Attr) {
    // Zero here would mean "leave as it is"; by name it means a file without attributes.
    FILE_BASIC_INFO info{};
    // The time fields stay zero, which tells Windows to leave the file's times alone.
    info.FileAttributes = (Attr & kSettableAttributes) ? Attr & kSettableAttributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(File, FileBasicInfo, &info, sizeof info) ? 0 : GetLastError();
}

DWORD RemoveDirectoryXL(const std::wstring& Dir) {
    return sysfile::RemoveDir(Dir) ? 0 : GetLastError();
}

DWORD RemoveDirXL(const std::wstring& Dir, bool AllowReadOnly) {
    if (AllowReadOnly) {
        // Windows refuses to remove a read-only folder, so the attribute is dealt with first. If
        // the removal then fails, the attribute change is not undone.
        if (DWORD error = ModifyFileAttrXL(Dir, FILE_ATTRIBUTE_READONLY, true, false)) return error;
    }
    return RemoveDirectoryXL(Dir);
}

bool ForceDeleteFile(const std::wstring& FileName) {
    // For a link, both the attribute change and the deletion act on the resolved target.
    std::wstring name = ResolveLinkTarget(FileName, true);
    DWORD attr = sysfile::Attributes(name);
    // A file whose attributes cannot be read counts as gone, so deleting a missing file succeeds.
    if (attr == INVALID_FILE_ATTRIBUTES) return true;
    // This replaces the whole attribute set; a read-only file could not be deleted.
    if (!sysfile::SetAttributes(name, FILE_ATTRIBUTE_ARCHIVE)) return false;
    return sysfile::Delete(name) != FALSE;
}

HRESULT FileOperationDeleteFile(HWND Owner, const std::wstring& FileName, bool ToRecycleBin, bool Silent) {
    std::uint32_t flags = 0x2080;  // files only, no connected elements
    if (ToRecycleBin) flags |= 0x40;
    if (Silent) flags |= 0x100614;  // silent, no confirmations, no error dialog, early failure
    return ExecuteFileOperation(Owner, FileName, std::wstring(), 3, flags);
}

int ShFileOperationDeleteFile(HWND Owner, const std::wstring& FileName, const std::wstring& ProgressTitle,
                              bool ToRecycleBin, bool Silent) {
    std::uint16_t flags = 0x2081;  // multiple destinations, files only, no connected elements
    if (ToRecycleBin) flags |= 0x40;
    // The silent bits of FileOperationDeleteFile without 0x100000, which would not fit into these
    // 16 bits.
    if (Silent) flags |= 0x614;
    return ExecuteShFileOperation(Owner, FileName, std::wstring(), ProgressTitle, FO_DELETE, flags);
}

// The comparisons expect the extension in lower case and without its dot.
bool IsGzFile(const std::wstring& FileName) { return LowerExt(FileName) == L"gz"; }
bool IsGzeFile(const std::wstring& FileName) { return LowerExt(FileName) == L"gze"; }
bool IsZipFile(const std::wstring& FileName) { return LowerExt(FileName) == L"zip"; }

std::wstring StripDriveFromPath(const std::wstring& Path) {
    std::wstring drive = rtl::ExtractFileDrive(Path);
    if (drive.empty()) return Path;
    return MakeRelativePath(AppendPathDelimiter(drive), Path);
}

std::wstring CommonPathPrefix(const std::wstring& PathA, const std::wstring& PathB) {
    // The added delimiters let the last component match as a whole, so two equal paths give the
    // full path.
    std::wstring a = AppendPathDelimiter(PathA), b = AppendPathDelimiter(PathB);
    auto lower = [](std::wstring s) {
        CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
        return s;
    };
    const std::wstring la = lower(a), lb = lower(b);
    std::size_t common = 0, start = 0;
    while (true) {
        std::size_t na = la.find(L'\\', start), nb = lb.find(L'\\', start);
        // Whole components are compared: "C:\Data\One" and "C:\data\Only" agree up to position 8
        // and give "C:\Data\", not "C:\Data\On". Comparing na with nb also covers a missing
        // delimiter in the second path.
        if (na == std::wstring::npos || na != nb || la.compare(start, na - start, lb, start, nb - start) != 0) break;
        common = na + 1;
        start = na + 1;
    }
    // Lowering the case keeps the length, so the position also fits a, and the result has PathA's
    // spelling.
    return a.substr(0, common);
}

bool ContainsAnyChar(const std::wstring& Text, std::initializer_list<wchar_t> Chars) {
    for (wchar_t c : Chars)
        if (TextPos(std::wstring(1, c), Text) > 0) return true;
    return false;
}

// Without the guard a negative count would turn into a huge size and raise.
std::wstring SpaceStr(int Count) { return Count < 1 ? std::wstring() : std::wstring(static_cast<std::size_t>(Count), L' '); }

namespace {

// The attributes a search leaves out unless asked for, as the class library's search does.
constexpr DWORD kSearchSpecial = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | 0x8 /* volume label */ | FILE_ATTRIBUTE_DIRECTORY;

// Skips the entries the search leaves out; false when none is left.
bool MatchingEntry(HANDLE handle, DWORD exclude, WIN32_FIND_DATAW& data) {
    // The entry already in data is tested first, so a successful find must come before this call.
    while ((data.dwFileAttributes & exclude) != 0)
        if (!FindNextFileW(handle, &data)) return false;
    return true;
}

void FillSearchRec(TSearchRec& rec) {
    rec.Name = rec.FindData.cFileName;
    rec.Attr = rec.FindData.dwFileAttributes;
    // Widening before the shift keeps the high half: high 1 and low 0 give 4294967296.
    rec.Size = static_cast<std::int64_t>((static_cast<std::uint64_t>(rec.FindData.nFileSizeHigh) << 32) | rec.FindData.nFileSizeLow);
    rec.Time = rec.FindData.ftLastWriteTime;
}

}  // namespace

TSearchRec::~TSearchRec() { FindCloseXL(*this); }

DWORD FindFirstXL(const std::wstring& Path, DWORD Attr, TSearchRec& SearchRec) {
    // Closes a search still open in the record, so that reusing it does not leak a handle.
    FindCloseXL(SearchRec);
    // Attr only adds kinds of entries: 0 gives ordinary files, FILE_ATTRIBUTE_DIRECTORY gives
    // files and folders alike. Callers wanting folders alone must test rec.Attr.
    SearchRec.exclude_ = ~Attr & kSearchSpecial;
    SearchRec.handle_ = sysfile::FindFirst(Path, SearchRec.FindData);
    if (SearchRec.handle_ == INVALID_HANDLE_VALUE) return GetLastError();
    if (!MatchingEntry(SearchRec.handle_, SearchRec.exclude_, SearchRec.FindData)) {
        // Saved before closing, which may change the last error.
        const DWORD error = GetLastError();
        FindCloseXL(SearchRec);
        // A folder with nothing but excluded entries reports the same error as a pattern without a
        // match.
        return error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : error;
    }
    FillSearchRec(SearchRec);
    return 0;
}

DWORD FindNextXL(TSearchRec& SearchRec) {
    if (SearchRec.handle_ == INVALID_HANDLE_VALUE) return ERROR_NO_MORE_FILES;
    // ERROR_NO_MORE_FILES is the normal end. Name, Attr, Size and Time then still describe the
    // last match, and the handle stays open until FindCloseXL.
    if (!FindNextFileW(SearchRec.handle_, &SearchRec.FindData) ||
        !MatchingEntry(SearchRec.handle_, SearchRec.exclude_, SearchRec.FindData))
        return GetLastError();
    FillSearchRec(SearchRec);
    return 0;
}

void FindCloseXL(TSearchRec& SearchRec) {
    if (SearchRec.handle_ != INVALID_HANDLE_VALUE) FindClose(SearchRec.handle_);
    // Resetting the handle makes a second close, such as the destructor's, do nothing.
    SearchRec.handle_ = INVALID_HANDLE_VALUE;
}
