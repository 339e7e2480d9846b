#pragma once
// Recursive deletion of a folder tree with counters, as the uninstaller removes the backup
// program's folders. Links (junctions, symbolic links) inside the tree are removed as links and
// never followed, so nothing outside the tree is touched and a link cycle ends.
#include <windows.h>

#include <string>
#include <vector>

struct TTreeEntry {
    std::wstring Name;
    DWORD Attributes = 0;
};

// What the deletion asks of the file system; tests put links, cycles and failures in its place.
class TTreeFileSystem {
public:
    virtual ~TTreeFileSystem() = default;
    virtual bool FolderExists(const std::wstring& folder) = 0;
    // The entries of the folder without "." and "..".
    virtual std::vector<TTreeEntry> List(const std::wstring& folder) = 0;
    virtual bool SetAttributes(const std::wstring& path, DWORD attributes) = 0;
    virtual bool RemoveFile(const std::wstring& path) = 0;
    virtual bool RemoveFolder(const std::wstring& path) = 0;
};

TTreeFileSystem& SystemTreeFileSystem();

// Deletes the files and folders below the folder `subDir` of `path` (`path` itself when
// `subDir` is empty) and adds to the counters; the folder itself goes too when `subDir` is not
// empty or `delRoot` is set and all its files were deleted. Every failure is counted and the walk
// goes on. An empty, relative or root `path` (a drive or share root) is refused as one error.
void DeleteDirectoryTree(const std::wstring& path, const std::wstring& subDir, bool delRoot, int& dirCount,
                         int& fileCount, int& errCount, TTreeFileSystem& fileSystem = SystemTreeFileSystem());

// DeleteDirectoryTree from zero counters; true when no error was counted (also when the folder
// does not exist).
bool DeleteDirectoryTreeOk(const std::wstring& path, bool delRoot,
                           TTreeFileSystem& fileSystem = SystemTreeFileSystem());
