#include "suite/fileengine/ExtFileUtils.h"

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

bool GetFileData(const std::wstring& fileName, TFileData& fileData) {
    fileData.Reset();
    std::size_t slash = fileName.find_last_of(L"\\/:");
    fileData.FileName = slash == std::wstring::npos ? fileName : fileName.substr(slash + 1);
    WIN32_FIND_DATAW data;
    w32::FindHandle find(FindFirstFileW(fileName.c_str(), &data));
    if (!find) return false;
    fileData.TimeStamps.TimestampsFromAttributeData(data);
    fileData.FileSize = FindDataFileSize(data);
    fileData.FileAttr = data.dwFileAttributes;
    return true;
}
