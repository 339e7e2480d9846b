#pragma once
// The description of one file that the copy engine works from, filled from the file system
// (or, by the device tool, from a device stream).
#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <string>

#include "platform/win32/Com.h"
#include "suite/fileengine/FileTimes.h"

struct TFileStreamData {
    w32::ComPtr<IStream> FileStream;  // empty when the file is read from the file system
    std::uint32_t BufferSize = 0;     // read size for FileStream

    void Reset();
};

struct TFileData {
    std::wstring FileName;  // the name part
    std::wstring FullPath;  // left empty by GetFileData
    TFileStreamData StreamData;
    std::int64_t FileSize = 0;
    std::uint32_t FileAttr = FILE_ATTRIBUTE_ARCHIVE;
    TFileTimestamps TimeStamps;

    void Reset();
};

// Resets the record, sets FileName from the argument, and fills times, size and attributes from
// the first entry found for it (a folder finds itself, a pattern its first match).
bool GetFileData(const std::wstring& fileName, TFileData& fileData);
// The same from a file already open (no search of its folder); FileName from `fileName`.
bool GetFileData(HANDLE file, const std::wstring& fileName, TFileData& fileData);
