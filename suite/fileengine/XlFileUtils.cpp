#include "suite/fileengine/XlFileUtils.h"

#include "suite/fileengine/FileTimes.h"

namespace {

constexpr std::size_t kLongPath = 248;  // CreateDirectory's limit: 260 less room for an 8.3 name

}  // namespace

std::wstring MakeXLPath(const std::wstring& path) {
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        if (path.size() >= 4 && path[2] == L'?' && path[3] == L'\\') return path;
        if (path.size() >= kLongPath) return L"\\\\?\\UNC\\" + path.substr(2);
        return path;
    }
    if (path.size() > 1 && path[1] != L':') return path;
    if (path.size() >= kLongPath) return L"\\\\?\\" + path;
    return path;
}

bool DirectoryExistsXL(const std::wstring& dir, bool followLink) {
    DWORD attr = FileGetAttr(MakeXLPath(dir), followLink);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExistsXL(const std::wstring& fileName, bool followLink) {
    DWORD attr = FileGetAttr(MakeXLPath(fileName), followLink);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD DeleteFileXL(const std::wstring& fileName, bool allowReadOnly) {
    if (allowReadOnly)
        if (DWORD error = ModifyFileAttrXL(fileName, FILE_ATTRIBUTE_READONLY, true, false)) return error;
    return DeleteFileW(MakeXLPath(fileName).c_str()) ? 0 : GetLastError();
}

DWORD DeleteExistingFileXL(const std::wstring& fileName, bool allowReadOnly) {
    if (!FileExistsXL(fileName, true)) return 0;
    return DeleteFileXL(fileName, allowReadOnly);
}

DWORD MoveFileXL(const std::wstring& oldName, const std::wstring& newName) {
    return MoveFileExW(MakeXLPath(oldName).c_str(), MakeXLPath(newName).c_str(), 0) ? 0 : GetLastError();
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
