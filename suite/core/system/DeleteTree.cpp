#include "suite/core/system/DeleteTree.h"

#include <cstdint>

#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"
#include "platform/win32/Handles.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/system/WinShell.h"

namespace {

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// `path` lies below `folder` (both final paths).
bool IsBelow(const std::wstring& path, const std::wstring& folder) {
    const std::wstring prefix = AppendPathDelimiter(folder);
    return path.size() > prefix.size() &&
           CompareStringOrdinal(path.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

w32::FileHandle OpenForQuery(const std::wstring& path, DWORD access) {
    return w32::FileHandle(sysfile::Open(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
}

// The file index of an open file or folder, 0 when it cannot be read.
std::uint64_t FileIndexOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return 0;
    return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// The file index of the ".." entry that listing the folder reports, or 0 when none is reported.
std::uint64_t ParentEntryIndex(HANDLE folder) {
    alignas(8) BYTE buffer[4096];
    if (!GetFileInformationByHandleEx(folder, FileIdBothDirectoryRestartInfo, buffer, sizeof(buffer))) return 0;
    for (const BYTE* p = buffer;;) {
        const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(p);
        if (entry->FileNameLength == 4 && entry->FileName[0] == L'.' && entry->FileName[1] == L'.')
            return static_cast<std::uint64_t>(entry->FileId.QuadPart);
        if (entry->NextEntryOffset == 0) return 0;
        p += entry->NextEntryOffset;
    }
}

class SystemFileSystem : public TTreeFileSystem {
public:
    DWORD Attributes(const std::wstring& path) override { return sysfile::Attributes(path); }
    std::vector<TTreeEntry> List(const std::wstring& folder) override {
        std::vector<TTreeEntry> entries;
        WIN32_FIND_DATAW data{};
        w32::FindHandle find(sysfile::FindFirstEx(AppendPathDelimiter(folder) + L"*", FindExInfoBasic, data, 0));
        if (!find) return entries;
        do {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") entries.push_back({name, data.dwFileAttributes});
        } while (FindNextFileW(find.Get(), &data));
        return entries;
    }
    std::wstring FinalPath(const std::wstring& path) override {
        const w32::FileHandle handle = OpenForQuery(path, FILE_READ_ATTRIBUTES);
        if (!handle) return {};
        return rtl::StringFromSystem(
            [&](wchar_t* buffer, DWORD size) { return GetFinalPathNameByHandleW(handle.Get(), buffer, size, 0); });
    }
    bool ListedIn(const std::wstring& folder, const std::wstring& parent) override {
        const w32::FileHandle up = OpenForQuery(parent, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES);
        const w32::FileHandle down = OpenForQuery(folder, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES);
        if (!up || !down) return false;
        const std::uint64_t index = FileIndexOf(up.Get());
        const std::uint64_t listed = ParentEntryIndex(down.Get());
        return listed == 0 || index == 0 || listed == index;
    }
    bool SetAttributes(const std::wstring& path, DWORD attributes) override {
        return sysfile::SetAttributes(path, attributes);
    }
    bool RemoveFile(const std::wstring& path) override { return sysfile::Delete(path); }
    bool RemoveFolder(const std::wstring& path) override { return sysfile::RemoveDir(path); }
};

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

void Count(bool ok, int& success, int& errCount) { ++(ok ? success : errCount); }

// One deletion: the tree's root, what its links resolve to, the counters.
class TreeDeletion {
public:
    TreeDeletion(const std::wstring& path, bool delRoot, int& dirCount, int& fileCount, int& errCount,
                 TTreeFileSystem& fileSystem)
        : path_(path), delRoot_(delRoot), dirs_(dirCount), files_(fileCount), errors_(errCount), fs_(fileSystem) {}

    void Run(const std::wstring& subDir) {
        const std::wstring folder = FolderOf(subDir);
        const DWORD attributes = fs_.Attributes(folder);
        if (!IsFolder(attributes)) return;
        if (IsLink(attributes)) {
            // The folder is itself a link: only the link goes, never what it points to.
            if (!subDir.empty() || delRoot_) Count(fs_.RemoveFolder(folder), dirs_, errors_);
            return;
        }
        rootFinal_ = fs_.FinalPath(folder);
        Delete(subDir);
    }

private:
    std::wstring FolderOf(const std::wstring& subDir) const {
        return subDir.empty() ? path_ : AppendPathDelimiter(path_) + subDir;
    }

    // A sub-folder that is not what it seems: its final path does not lie below the root's, or
    // its ".." entry is not the folder it was found in. Both catch links that are not marked as
    // such (Wine shows a Unix symbolic link to a folder as a plain folder).
    bool LeadsOutside(const std::wstring& parent, const std::wstring& folder) {
        const std::wstring final = fs_.FinalPath(folder);
        return rootFinal_.empty() || final.empty() || !IsBelow(final, rootFinal_) || !fs_.ListedIn(folder, parent);
    }

    // A plain entry that resolves to another place: a symbolic link to a file that is not marked
    // as one. Wine would delete the link's target, so it is left alone.
    bool IsHiddenFileLink(const std::wstring& folderFinal, const std::wstring& file, const std::wstring& name) {
        const std::wstring final = fs_.FinalPath(file);
        return folderFinal.empty() || final.empty() || !SamePath(final, AppendPathDelimiter(folderFinal) + name);
    }

    void Delete(const std::wstring& subDir) {
        const std::wstring folder = FolderOf(subDir);
        if (!IsFolder(fs_.Attributes(folder))) return;
        const std::wstring prefix = AppendPathDelimiter(folder);
        const std::vector<TTreeEntry> entries = fs_.List(folder);
        for (const TTreeEntry& entry : entries) {
            if (!IsFolder(entry.Attributes)) continue;
            const std::wstring sub = prefix + entry.Name;
            if (IsLink(entry.Attributes) || LeadsOutside(folder, sub)) {
                // A junction or folder link: the link goes, its target stays untouched. (Wine 8
                // cannot remove a Unix symbolic link: it is then counted as an error.)
                Count(fs_.RemoveFolder(sub) || fs_.RemoveFile(sub), dirs_, errors_);
                continue;
            }
            Delete(subDir.empty() ? entry.Name : AppendPathDelimiter(subDir) + entry.Name);
        }
        bool allFilesDeleted = true;
        const std::wstring folderFinal = fs_.FinalPath(folder);
        for (const TTreeEntry& entry : entries) {
            if (IsFolder(entry.Attributes)) continue;
            const std::wstring file = prefix + entry.Name;
            bool deleted = false;
            if (IsLink(entry.Attributes)) {
                // A file link keeps its attributes: setting them could reach the link's target.
                deleted = fs_.RemoveFile(file);
            } else if (!IsHiddenFileLink(folderFinal, file, entry.Name)) {
                fs_.SetAttributes(file, FILE_ATTRIBUTE_ARCHIVE);
                deleted = fs_.RemoveFile(file);
            }
            Count(deleted, files_, errors_);
            allFilesDeleted = allFilesDeleted && deleted;
        }
        if (allFilesDeleted && (!subDir.empty() || delRoot_)) {
            fs_.SetAttributes(folder, FILE_ATTRIBUTE_NORMAL);
            Count(fs_.RemoveFolder(folder), dirs_, errors_);
        }
    }

    const std::wstring& path_;
    const bool delRoot_;
    int& dirs_;
    int& files_;
    int& errors_;
    TTreeFileSystem& fs_;
    std::wstring rootFinal_;
};

}  // namespace

TTreeFileSystem& SystemTreeFileSystem() {
    static SystemFileSystem fileSystem;
    return fileSystem;
}

void DeleteDirectoryTree(const std::wstring& path, const std::wstring& subDir, bool delRoot, int& dirCount,
                         int& fileCount, int& errCount, TTreeFileSystem& fileSystem) {
    if (!IsDeletablePath(path)) {
        ++errCount;
        return;
    }
    TreeDeletion(path, delRoot, dirCount, fileCount, errCount, fileSystem).Run(subDir);
}

bool DeleteDirectoryTreeOk(const std::wstring& path, bool delRoot, TTreeFileSystem& fileSystem) {
    int dirCount = 0, fileCount = 0, errCount = 0;
    DeleteDirectoryTree(path, L"", delRoot, dirCount, fileCount, errCount, fileSystem);
    return errCount == 0;
}
