/*
 * Finds the mail client's data folder for the system at hand and lets the user pick a folder
 * through the shell.
 */
#include "programs/quilmar/QmPaths.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>

#include "suite/core/InitProg.h"
#include "suite/core/PathUtils.h"
#include "suite/core/WinApiUtils.h"

std::wstring MailClientAppFolder() {
#ifdef SUITE_TEST_SEAMS
    if (const wchar_t* dir = _wgetenv(L"SUITE_QM_MAILCLIENT_DIR"); dir && *dir) return AppendPathDelimiter(dir);
#endif
    if (IsRunningOnWine()) return L"Z:\\home\\" + GetCurrentUserName() + L"\\.thunderbird\\";
    return AppendPathDelimiter(AppendPathDelimiter(GetAppDataFolder()) + L"Thunderbird");
}

bool SelectFolderPlain(void* owner, const std::wstring& title, std::wstring& dir) {
    BROWSEINFOW info{};
    info.hwndOwner = static_cast<HWND>(owner);
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (!list) return false;
    wchar_t path[MAX_PATH]{};
    bool ok = SHGetPathFromIDListW(list, path) != FALSE;
    // The shell allocates the item list and leaves it to the caller to free, also when it yields
    // no path.
    CoTaskMemFree(list);
    // A cancelled or failed choice leaves dir as it was.
    if (ok) dir = path;
    return ok;
}
