#pragma once
// Deleting a folder tree for good, with counters: sub-folders first, then the plain entries
// (read-only, hidden and system ones included), then the folder itself once all its files are
// gone. Junctions and symbolic links are removed as links and never entered, so nothing outside
// the tree is touched and a link cycle ends. The directory chooser's "Definitely" and the
// uninstaller both delete through it.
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
    // INVALID_FILE_ATTRIBUTES when nothing is there.
    virtual DWORD Attributes(const std::wstring& path) = 0;
    // The entries of the folder without "." and "..".
    virtual std::vector<TTreeEntry> List(const std::wstring& folder) = 0;
    // The path with every link on the way resolved; empty when it cannot be opened.
    virtual std::wstring FinalPath(const std::wstring& path) = 0;
    // False when the folder's own ".." entry is another folder than `parent` (a link that the
    // file system does not mark as one) or when either cannot be opened; true when the folder
    // reports no ".." entry.
    virtual bool ListedIn(const std::wstring& folder, const std::wstring& parent) = 0;
    virtual bool SetAttributes(const std::wstring& path, DWORD attributes) = 0;
    virtual bool RemoveFile(const std::wstring& path) = 0;
    virtual bool RemoveFolder(const std::wstring& path) = 0;
};

TTreeFileSystem& SystemTreeFileSystem();

// Deletes the files and folders below the folder `subDir` of `path` (`path` itself when
// `subDir` is empty) and adds to the counters; the folder itself goes too when `subDir` is not
// empty or `delRoot` is set, and only once all its files were deleted (a folder whose file
// remains is neither tried nor counted). Every failure is counted and the walk goes on. An
// empty, relative or root `path` (a drive or share root) is refused as one error; a missing
// folder does nothing. A folder that is itself a link is removed as a link when it would be
// removed at all. Links count as folders or files like the entries they stand for.
void DeleteDirectoryTree(const std::wstring& path, const std::wstring& subDir, bool delRoot, int& dirCount,
                         int& fileCount, int& errCount, TTreeFileSystem& fileSystem = SystemTreeFileSystem());

// DeleteDirectoryTree from zero counters; true when no error was counted (also when the folder
// does not exist).
bool DeleteDirectoryTreeOk(const std::wstring& path, bool delRoot,
                           TTreeFileSystem& fileSystem = SystemTreeFileSystem());
