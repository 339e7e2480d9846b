/*
 * Runs queries, deletes and moves on long file names and turns the outcomes into booleans, Windows
 * codes or -1. The attribute and search helpers receive the path from MakeXLPath, whereas
 * sysfile::Delete and sysfile::Move receive the name as it was passed in.
 */
#include "suite/fileengine/XlFileUtils.h"

#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/files/SystemFiles.h"
#include "suite/fileengine/FileTimes.h"

std::wstring MakeXLPath(const std::wstring& path) { return rtl::ExtendedLengthPath(path); }

bool DirectoryExistsXL(const std::wstring& dir, bool followLink) {
    DWORD attr = FileGetAttr(MakeXLPath(dir), followLink);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled
    // out as well.
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExistsXL(const std::wstring& fileName, bool followLink) {
    DWORD attr = FileGetAttr(MakeXLPath(fileName), followLink);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD DeleteFileXL(const std::wstring& fileName, bool allowReadOnly) {
    // Windows refuses to delete a read-only file, so the bit is cleared first; if that fails, the
    // delete is not tried.
    if (allowReadOnly)
        if (DWORD error = ModifyFileAttrXL(fileName, FILE_ATTRIBUTE_READONLY, true, false)) return error;
    return sysfile::Delete(fileName) ? 0 : GetLastError();
}

DWORD DeleteExistingFileXL(const std::wstring& fileName, bool allowReadOnly) {
    // A folder or an unreadable name also gives 0, so success does not prove that a file was
    // removed.
    if (!FileExistsXL(fileName, true)) return 0;
    return DeleteFileXL(fileName, allowReadOnly);
}

DWORD MoveFileXL(const std::wstring& oldName, const std::wstring& newName) {
    return sysfile::Move(oldName, newName) ? 0 : GetLastError();
}

bool FindFileDataXL(const std::wstring& fileName, WIN32_FIND_DATAW& data) {
    return FindFileData(MakeXLPath(fileName), data);
}

std::int32_t FileGetAttrXL(const std::wstring& fileName, bool followLink) {
    DWORD attr = FileGetAttr(MakeXLPath(fileName), followLink);
    return attr == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<std::int32_t>(attr);
}

DWORD ModifyFileAttrXL(const std::wstring& fileName, DWORD attr, bool clear, bool followLink) {
    return ModifyFileAttr(MakeXLPath(fileName), attr, clear, followLink);
}
