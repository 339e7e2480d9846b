/*
 * Fills a TFileData either from an open handle or from a directory search by name. Both ways reset
 * the record first, so after a false result it holds only the file name and the defaults.
 */
#include "suite/fileengine/ExtFileUtils.h"

#include "platform/runtime/files/SystemFiles.h"
#include "platform/win32/Handles.h"

void TFileStreamData::Reset() {
    FileStream.Reset();
    BufferSize = 0;
}

void TFileData::Reset() {
    FileName.clear();
    FullPath.clear();
    StreamData.Reset();
    FileSize = 0;
    FileAttr = FILE_ATTRIBUTE_ARCHIVE;
    TimeStamps.Reset();
}

namespace {

// The colon counts as a separator, so "C:a.txt" gives "a.txt"; a path that ends in a separator
// gives an empty name.
void ResetWithName(const std::wstring& fileName, TFileData& fileData) {
    fileData.Reset();
    std::size_t slash = fileName.find_last_of(L"\\/:");
    fileData.FileName = slash == std::wstring::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace

bool GetFileData(HANDLE file, const std::wstring& fileName, TFileData& fileData) {
    ResetWithName(fileName, fileData);
    // Basic and standard information only: Wine answers GetFileInformationByHandle with the
    // file's full name too, which costs milliseconds.
    FILE_BASIC_INFO basic;
    LARGE_INTEGER size;
    // Both queries must succeed before a field is filled, so a failure leaves no half-filled
    // record.
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) || !GetFileSizeEx(file, &size))
        return false;
    auto time = [](const LARGE_INTEGER& value) {
        // FILETIME holds the 64-bit time as two halves: the cast keeps the low 32 bits, the shift
        // brings down the high ones.
        return FILETIME{static_cast<DWORD>(value.QuadPart), static_cast<DWORD>(value.QuadPart >> 32)};
    };
    fileData.TimeStamps.Valid = true;
    fileData.TimeStamps.CreationTime = time(basic.CreationTime);
    fileData.TimeStamps.LastAccessTime = time(basic.LastAccessTime);
    fileData.TimeStamps.LastWriteTime = time(basic.LastWriteTime);
    fileData.FileSize = size.QuadPart;
    fileData.FileAttr = basic.FileAttributes;
    return true;
}

bool GetFileData(const std::wstring& fileName, TFileData& fileData) {
    ResetWithName(fileName, fileData);
    WIN32_FIND_DATAW data;
    // The search yields times, size and attributes without opening the file itself.
    w32::FindHandle find(sysfile::FindFirst(fileName, data));
    if (!find) return false;
    fileData.TimeStamps.TimestampsFromAttributeData(data);
    fileData.FileSize = FindDataFileSize(data);
    fileData.FileAttr = data.dwFileAttributes;
    return true;
}
