/*
 * Carries out the single steps of the removal against the file system, the registry and the shell.
 * The functions share no state; the path that FindUninstaller returns is what StartUninstaller is
 * meant to receive.
 */
#include "programs/helpers/ostrop/UninstallSteps.h"

#include <windows.h>
// After windows.h, whose declarations they need.
#include <knownfolders.h>
#include <shellapi.h>

#include "platform/runtime/files/SystemFiles.h"
#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "platform/win32/Handles.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/system/WinShell.h"

namespace {

// "unins000.exe" passes with 5 + 3 + 4 = 12 characters, "unins.exe" with 9 does not. The length is
// tested first, so the offset 8 lies inside the name. Case is ignored.
bool IsUninstallerName(const std::wstring& name) {
    // Exactly three characters between "unins" and ".exe": the system's "?" would also take
    // fewer before the dot.
    return name.size() == 12 && _wcsnicmp(name.c_str(), L"unins", 5) == 0 && _wcsicmp(name.c_str() + 8, L".exe") == 0;
}

}  // namespace

std::wstring FindUninstaller(const std::wstring& folder) {
    WIN32_FIND_DATAW data{};
    w32::FindHandle find(sysfile::FindFirst(folder + L"unins*.exe", data));
    if (!find) return {};
    do {
        // The search pattern is wider than the rule, so each hit is checked again; the first match
        // in the system's listing order wins.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsUninstallerName(data.cFileName))
            return folder + data.cFileName;
    } while (FindNextFileW(find.Get(), &data));
    return {};
}

void RemoveLogonLink() {
    const std::wstring startup = GetKnownFolder(FOLDERID_Startup);
    // Without a known Startup folder the link's path would have no proper base.
    if (startup.empty()) return;
    const std::wstring link = AppendPathDelimiter(startup) + ChangeExt(L"Corvex.exe", L"lnk");
    if (sysfile::Attributes(link) != INVALID_FILE_ATTRIBUTES) sysfile::Delete(link);
}

void DeleteUserSettingsKey() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Corvane6"); }

int StartUninstaller(const std::wstring& path) {
    HWND owner = ui::App().MainForm() ? ui::App().MainForm()->Handle() : nullptr;
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // A shell result of 42 becomes 0, while 2 (file not found) is handed on as 2.
    return result > 32 ? 0 : static_cast<int>(result);
}
