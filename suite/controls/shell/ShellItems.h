#pragma once
// The shell's folder interfaces as the folder tree and the file list use them: owned item ID
// lists, the folder object of an item, its children with their attributes and names, and the
// system's small icons.
#include <windows.h>

#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

struct TPidlFree {
    void operator()(ITEMIDLIST* pidl) const noexcept { CoTaskMemFree(pidl); }
};
// An absolute item ID list, owned.
using TPidl = std::unique_ptr<ITEMIDLIST, TPidlFree>;

TPidl ClonePidl(PCIDLIST_ABSOLUTE pidl);
// The named roots "rfDesktop", "rfPersonal", "rfMyComputer", "rfNetwork", or a folder path;
// nullptr when neither.
TPidl PidlOfRoot(const std::wstring& root);
// nullptr when the path does not exist.
TPidl PidlOfPath(const std::wstring& path);
// The file-system path of an item; empty for a virtual item.
std::wstring PathOfPidl(PCIDLIST_ABSOLUTE pidl);
std::wstring NameOfPidl(PCIDLIST_ABSOLUTE pidl);
bool SamePidl(PCIDLIST_ABSOLUTE a, PCIDLIST_ABSOLUTE b);
// `parent` is `child` or one of its ancestors.
bool PidlContains(PCIDLIST_ABSOLUTE parent, PCIDLIST_ABSOLUTE child);
int SmallIconOf(PCIDLIST_ABSOLUTE pidl);
HIMAGELIST SmallSystemImages();

struct TShellChild {
    TPidl pidl;
    std::wstring name;
    SFGAOF attributes = 0;  // SFGAO_FOLDER, SFGAO_FILESYSTEM, SFGAO_LINK, SFGAO_STREAM, SFGAO_HASSUBFOLDER
};

struct TShellFilter {
    bool folders = true;
    bool nonFolders = false;
    bool hidden = false;
    bool streamsAsFolders = true;  // zip archives (streams the shell opens as folders) count as folders
};

// The children of `folder` that pass `filter`, sorted by name (folders first).
std::vector<TShellChild> ShellChildren(PCIDLIST_ABSOLUTE folder, const TShellFilter& filter, HWND owner);
