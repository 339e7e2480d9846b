/*
 * Wraps the Windows shell's item ID lists for the folder tree and the file list. Names and paths
 * are turned into owned absolute ID lists, which can be turned back into paths, display names and
 * icon indexes. ShellChildren binds to a folder, enumerates it, filters by kind and visibility,
 * and returns sorted entries that each own their ID list. Failures come back as null, empty or -1
 * results, not as exceptions.
 */
#include "suite/controls/shell/ShellItems.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>

#include "platform/win32/Com.h"

namespace {

// The desktop is the root of the shell's namespace and has an empty ID list, so there is nothing
// to bind to: null and empty both give the desktop object itself. A failed binding gives an empty
// pointer.
w32::ComPtr<IShellFolder> BindFolder(PCIDLIST_ABSOLUTE pidl) {
    w32::ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.Put()))) return {};
    if (!pidl || ILIsEmpty(pidl)) return desktop;
    w32::ComPtr<IShellFolder> folder;
    if (FAILED(desktop->BindToObject(pidl, nullptr, IID_IShellFolder, folder.PutVoid()))) return {};
    return folder;
}

std::wstring DisplayName(IShellFolder& folder, PCUITEMID_CHILD child, SHGDNF flags) {
    STRRET ret{};
    if (FAILED(folder.GetDisplayNameOf(child, flags, &ret))) return {};
    wchar_t* text = nullptr;
    // The shell may return a name in several forms; this call turns each into one allocated
    // string, which has to be freed after copying.
    if (FAILED(StrRetToStrW(&ret, child, &text)) || !text) return {};
    std::wstring name = text;
    CoTaskMemFree(text);
    return name;
}

}  // namespace

TPidl ClonePidl(PCIDLIST_ABSOLUTE pidl) { return TPidl(pidl ? ILCloneFull(pidl) : nullptr); }

TPidl PidlOfRoot(const std::wstring& root) {
    // CSIDL_DESKTOP is 0, so "no known name" needs a negative value. Any other text is then tried
    // as a path.
    int csidl = -1;
    if (root == L"rfDesktop") csidl = CSIDL_DESKTOP;
    if (root == L"rfPersonal") csidl = CSIDL_PERSONAL;
    if (root == L"rfMyComputer") csidl = CSIDL_DRIVES;
    if (root == L"rfNetwork") csidl = CSIDL_NETWORK;
    if (csidl < 0) return PidlOfPath(root);
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &pidl))) return nullptr;
    return TPidl(pidl);
}

TPidl PidlOfPath(const std::wstring& path) {
    if (path.empty()) return nullptr;
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &pidl, 0, nullptr))) return nullptr;
    return TPidl(pidl);
}

std::wstring PathOfPidl(PCIDLIST_ABSOLUTE pidl) {
    wchar_t path[MAX_PATH * 2] = L"";
    if (!pidl || !SHGetPathFromIDListEx(pidl, path, static_cast<DWORD>(std::size(path)), GPFIDL_DEFAULT)) return {};
    return path;
}

std::wstring NameOfPidl(PCIDLIST_ABSOLUTE pidl) {
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &info, sizeof(info), SHGFI_PIDL | SHGFI_DISPLAYNAME))
        return {};
    return info.szDisplayName;
}

// Null equals nothing here, not even another null.
bool SamePidl(PCIDLIST_ABSOLUTE a, PCIDLIST_ABSOLUTE b) { return a && b && ILIsEqual(a, b); }

bool PidlContains(PCIDLIST_ABSOLUTE parent, PCIDLIST_ABSOLUTE child) {
    // FALSE accepts an ancestor at any depth, not only the direct parent.
    return parent && child && (ILIsEqual(parent, child) || ILIsParent(parent, child, FALSE));
}

int SmallIconOf(PCIDLIST_ABSOLUTE pidl) {
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &info, sizeof(info),
                        SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
        return -1;
    return info.iIcon;
}

// With these flags the call returns the system's shared image list, into which SmallIconOf gives
// indexes. It belongs to the system and must not be destroyed; the path only serves to ask for it.
HIMAGELIST SmallSystemImages() {
    SHFILEINFOW info{};
    return reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

std::vector<TShellChild> ShellChildren(PCIDLIST_ABSOLUTE folderPidl, const TShellFilter& filter, HWND owner) {
    std::vector<TShellChild> children;
    w32::ComPtr<IShellFolder> folder = BindFolder(folderPidl);
    if (!folder) return children;
    // Both kinds are requested whatever the filter says, since an archive is sorted into folders
    // or files only after its attributes are known.
    SHCONTF flags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS;
    if (filter.hidden) flags |= SHCONTF_INCLUDEHIDDEN;
    w32::ComPtr<IEnumIDList> items;
    if (folder->EnumObjects(owner, flags, items.Put()) != S_OK || !items) return children;
    PITEMID_CHILD child = nullptr;
    while (items->Next(1, &child, nullptr) == S_OK) {
        // Frees the enumerated, folder-relative ID list at the end of each round, also on
        // continue; the entry gets its own absolute copy.
        TPidl own(reinterpret_cast<ITEMIDLIST*>(child));
        SFGAOF attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_LINK | SFGAO_STREAM | SFGAO_HASSUBFOLDER |
                            SFGAO_HIDDEN;
        PCUITEMID_CHILD one = child;
        // The variable names the attributes wanted on input and holds those present on output.
        // After a failure it is cleared, so the item counts as a plain file.
        if (FAILED(folder->GetAttributesOf(1, &one, &attributes))) attributes = 0;
        // Plain files are streams as well; a zip archive is a stream the shell can open as a folder.
        const bool archive = (attributes & SFGAO_STREAM) && (attributes & SFGAO_FOLDER);
        const bool isFolder = archive ? filter.streamsAsFolders : (attributes & SFGAO_FOLDER) != 0;
        if (!filter.hidden && (attributes & SFGAO_HIDDEN)) continue;
        if (isFolder ? !filter.folders : !filter.nonFolders) continue;
        // An archive counted as a file loses its folder bits, so the sort below and the callers
        // treat it as a file too.
        if (!isFolder) attributes &= ~static_cast<SFGAOF>(SFGAO_FOLDER | SFGAO_HASSUBFOLDER);
        TShellChild entry;
        entry.name = DisplayName(*folder.Get(), child, SHGDN_INFOLDER);
        entry.attributes = attributes;
        entry.pidl = TPidl(ILCombine(folderPidl, child));
        if (entry.pidl) children.push_back(std::move(entry));
    }
    // Folders come before files; within each group case is ignored and digits compare as numbers,
    // so "file2" precedes "file10". Names that compare equal keep the shell's order.
    std::stable_sort(children.begin(), children.end(), [](const TShellChild& a, const TShellChild& b) {
        const bool fa = (a.attributes & SFGAO_FOLDER) != 0, fb = (b.attributes & SFGAO_FOLDER) != 0;
        if (fa != fb) return fa;
        return CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE | SORT_DIGITSASNUMBERS, a.name.c_str(), -1,
                               b.name.c_str(), -1, nullptr, nullptr, 0) == CSTR_LESS_THAN;
    });
    return children;
}
