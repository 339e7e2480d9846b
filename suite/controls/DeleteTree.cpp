#include "suite/controls/DeleteTree.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/win32/Handles.h"

namespace {

std::wstring WithDelimiter(const std::wstring& path) {
    return !path.empty() && path.back() == L'\\' ? path : path + L'\\';
}

// The final path of a folder (links resolved), or empty when it cannot be opened.
std::wstring FinalPathOf(const std::wstring& folder) {
    w32::FileHandle handle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle) return {};
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle.Get(), path.data(), static_cast<DWORD>(path.size()), 0);
    if (length >= path.size()) {
        path.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle.Get(), path.data(), static_cast<DWORD>(path.size()), 0);
    }
    if (length == 0 || length >= path.size()) return {};
    path.resize(length);
    return path;
}

// The file identity of an open folder (volume and index).
bool FolderId(HANDLE folder, std::uint64_t& volume, std::uint64_t& index) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(folder, &info)) return false;
    volume = info.dwVolumeSerialNumber;
    index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

w32::FileHandle OpenFolder(const std::wstring& folder) {
    return w32::FileHandle(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The file index of the ".." entry that listing `folder` reports, or 0 when none is reported.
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

// A sub-folder that is not what it seems: its final path does not lie below the base's, or its
// ".." entry is not the folder it was found in. Both catch links that are not reported as
// reparse points (Wine shows a Unix symbolic link as a plain folder).
bool LeadsOutside(const std::wstring& baseFinal, const std::wstring& parent, const std::wstring& folder) {
    const std::wstring final = FinalPathOf(folder);
    if (baseFinal.empty() || final.empty()) return true;
    const std::wstring prefix = WithDelimiter(baseFinal);
    if (CompareStringOrdinal(final.c_str(), static_cast<int>(std::min(final.size(), prefix.size())), prefix.c_str(),
                             static_cast<int>(prefix.size()), TRUE) != CSTR_EQUAL)
        return true;
    const w32::FileHandle up = OpenFolder(parent), down = OpenFolder(folder);
    std::uint64_t volume = 0, index = 0;
    if (!up || !down || !FolderId(up.Get(), volume, index)) return true;
    const std::uint64_t listed = ParentEntryIndex(down.Get());
    return listed != 0 && index != 0 && listed != index;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// A plain entry that resolves to another place: a symbolic link to a file that is not reported
// as a reparse point. Wine deletes the target of such a link, so it is left alone.
bool IsHiddenFileLink(const std::wstring& dirFinal, const std::wstring& path, const std::wstring& name) {
    const std::wstring final = FinalPathOf(path);
    return dirFinal.empty() || final.empty() || !SamePath(final, WithDelimiter(dirFinal) + name);
}

void RemoveLink(const std::wstring& path, bool folder, int& Dirs, int& Files, int& Errors) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    const bool removed = folder ? RemoveDirectoryW(path.c_str()) || DeleteFileW(path.c_str())
                                : DeleteFileW(path.c_str()) || RemoveDirectoryW(path.c_str());
    if (!removed)
        ++Errors;
    else if (folder)
        ++Dirs;
    else
        ++Files;
}

void DeleteFolder(const std::wstring& Base, const std::wstring& baseFinal, const std::wstring& Sub, bool DeleteBase,
                  int& Dirs, int& Files, int& Errors) {
    const std::wstring dir = Sub.empty() ? Base : WithDelimiter(Base) + Sub;
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    struct Entry {
        std::wstring name;
        DWORD attributes;
    };
    std::vector<Entry> entries;
    WIN32_FIND_DATAW data{};
    {
        w32::FindHandle find(FindFirstFileW((WithDelimiter(dir) + L"*").c_str(), &data));
        if (find) {
            do {
                const std::wstring name = data.cFileName;
                if (name != L"." && name != L"..") entries.push_back({name, data.dwFileAttributes});
            } while (FindNextFileW(find.Get(), &data));
        }
    }
    const std::wstring prefix = Sub.empty() ? std::wstring() : WithDelimiter(Sub);
    for (const Entry& e : entries) {
        if (!(e.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const std::wstring path = WithDelimiter(dir) + e.name;
        if ((e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) || LeadsOutside(baseFinal, dir, path))
            RemoveLink(path, true, Dirs, Files, Errors);
        else
            DeleteFolder(Base, baseFinal, prefix + e.name, DeleteBase, Dirs, Files, Errors);
    }
    bool allGone = true;
    const std::wstring dirFinal = FinalPathOf(dir);
    for (const Entry& e : entries) {
        if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring path = WithDelimiter(dir) + e.name;
        if (!(e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsHiddenFileLink(dirFinal, path, e.name)) {
            ++Errors;
            allGone = false;
            continue;
        }
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
        if (DeleteFileW(path.c_str())) {
            ++Files;
        } else {
            ++Errors;
            allGone = false;
        }
    }
    if (!allGone || (!DeleteBase && Sub.empty())) return;
    SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (RemoveDirectoryW(dir.c_str()))
        ++Dirs;
    else
        ++Errors;
}

}  // namespace

void DeleteTree(const std::wstring& Base, const std::wstring& Sub, bool DeleteBase, int& Dirs, int& Files,
                int& Errors) {
    const DWORD attributes = GetFileAttributesW(Base.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // The chosen folder is itself a link: only the link goes, never what it points to.
        if (DeleteBase && Sub.empty()) RemoveLink(Base, true, Dirs, Files, Errors);
        return;
    }
    DeleteFolder(Base, FinalPathOf(Base), Sub, DeleteBase, Dirs, Files, Errors);
}
