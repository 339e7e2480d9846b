/*
 * Deletes a folder tree depth first through a replaceable file system interface, with an
 * implementation on the Windows calls as the default. DeleteDirectoryTree calls itself with the
 * same root path and a growing relative subfolder, and the calls add to the same three counters.
 * DeleteDirectoryTreeOk wraps one walk and reduces the counters to a yes or no. Within a folder
 * the order is subfolders, then files, then the folder itself, because Windows removes only empty
 * folders.
 */
#include "programs/helpers/shared/DeleteTree.h"

#include "platform/win32/Handles.h"
#include "suite/core/PathUtils.h"
#include "suite/core/WinShell.h"

namespace {

class SystemFileSystem : public TTreeFileSystem {
public:
    bool FolderExists(const std::wstring& folder) override {
        DWORD attributes = GetFileAttributesW(folder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    std::vector<TTreeEntry> List(const std::wstring& folder) override {
        std::vector<TTreeEntry> entries;
        WIN32_FIND_DATAW data{};
        w32::FindHandle find(FindFirstFileExW((AppendPathDelimiter(folder) + L"*").c_str(), FindExInfoBasic, &data,
                                              FindExSearchNameMatch, nullptr, 0));
        // A folder that cannot be listed looks like an empty one here; the failure shows up later,
        // when removing the folder that still has contents.
        if (!find) return entries;
        do {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") entries.push_back({name, data.dwFileAttributes});
        } while (FindNextFileW(find.Get(), &data));
        return entries;
    }
    bool SetAttributes(const std::wstring& path, DWORD attributes) override {
        return SetFileAttributesW(path.c_str(), attributes) != FALSE;
    }
    bool RemoveFile(const std::wstring& path) override { return DeleteFileW(path.c_str()) != FALSE; }
    bool RemoveFolder(const std::wstring& path) override { return RemoveDirectoryW(path.c_str()) != FALSE; }
};

bool IsDirectory(const TTreeEntry& entry) { return (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsLink(const TTreeEntry& entry) { return (entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// The conditional yields a reference to one of the two counters, so exactly one of them grows by
// one.
void Count(bool ok, int& success, int& errCount) { ++(ok ? success : errCount); }

}  // namespace

// Built on the first call and shared by callers that pass no file system of their own; it holds no
// data.
TTreeFileSystem& SystemTreeFileSystem() {
    static SystemFileSystem fileSystem;
    return fileSystem;
}

void DeleteDirectoryTree(const std::wstring& path, const std::wstring& subDir, bool delRoot, int& dirCount,
                         int& fileCount, int& errCount, TTreeFileSystem& fileSystem) {
    // Checked at every level, but always on the root path, so the answer does not change during
    // the recursion.
    if (!IsDeletablePath(path)) {
        ++errCount;
        return;
    }
    const std::wstring folder = subDir.empty() ? path : AppendPathDelimiter(path) + subDir;
    // A missing folder is no error, and the counters stay as they are.
    if (!fileSystem.FolderExists(folder)) return;
    const std::wstring prefix = AppendPathDelimiter(folder);
    // The complete list is taken before anything is deleted, so the deletions cannot disturb a
    // running enumeration.
    const std::vector<TTreeEntry> entries = fileSystem.List(folder);
    for (const TTreeEntry& entry : entries) {
        if (!IsDirectory(entry)) continue;
        if (IsLink(entry)) {
            // A junction or directory link: the link goes, its target stays untouched. (Wine 8
            // shows a Unix symbolic link to a folder this way but cannot remove it: it is then
            // counted as an error.)
            Count(fileSystem.RemoveFolder(prefix + entry.Name), dirCount, errCount);
            continue;
        }
        // The subfolder grows step by step: from "" to "a", then to "a\b", each time below the
        // same `path`. As it is never empty here, `delRoot` matters only for the outermost call.
        DeleteDirectoryTree(path, subDir.empty() ? entry.Name : subDir + L'\\' + entry.Name, delRoot, dirCount,
                            fileCount, errCount, fileSystem);
    }
    bool allFilesDeleted = true;
    for (const TTreeEntry& entry : entries) {
        if (IsDirectory(entry)) continue;
        const std::wstring file = prefix + entry.Name;
        // A file link keeps its attributes: setting them could reach the link's target.
        if (!IsLink(entry)) fileSystem.SetAttributes(file, FILE_ATTRIBUTE_ARCHIVE);
        bool deleted = fileSystem.RemoveFile(file);
        Count(deleted, fileCount, errCount);
        allFilesDeleted = allFilesDeleted && deleted;
    }
    // Only this folder's own files are considered. If "a\b" keeps a locked file, that file is one
    // error and "b" is not tried; "a" is tried, fails because it is not empty, and makes a second
    // error.
    if (allFilesDeleted && (!subDir.empty() || delRoot)) {
        fileSystem.SetAttributes(folder, FILE_ATTRIBUTE_NORMAL);
        Count(fileSystem.RemoveFolder(folder), dirCount, errCount);
    }
}

bool DeleteDirectoryTreeOk(const std::wstring& path, bool delRoot, TTreeFileSystem& fileSystem) {
    int dirCount = 0, fileCount = 0, errCount = 0;
    DeleteDirectoryTree(path, L"", delRoot, dirCount, fileCount, errCount, fileSystem);
    return errCount == 0;
}
