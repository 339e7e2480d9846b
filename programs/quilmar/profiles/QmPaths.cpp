/*
 * Builds the mail client's and the documents folder from the system, where a test build lets a
 * non-empty environment variable win, and trims closing backslashes from a path.
 */
#include "programs/quilmar/profiles/QmPaths.h"

#include <windows.h>

#include <cstdlib>

#include "suite/core/paths/PathUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/system/WinApiUtils.h"

std::wstring MailClientAppFolder() {
#ifdef SUITE_TEST_SEAMS
    if (const wchar_t* dir = _wgetenv(L"SUITE_QM_MAILCLIENT_DIR"); dir && *dir) return AppendPathDelimiter(dir);
#endif
    if (IsRunningOnWine()) return L"Z:\\home\\" + GetCurrentUserName() + L"\\.thunderbird\\";
    return AppendPathDelimiter(AppendPathDelimiter(GetAppDataFolder()) + L"Thunderbird");
}

std::wstring DocumentsFolder(const std::wstring& system) {
#ifdef SUITE_TEST_SEAMS
    if (const wchar_t* dir = _wgetenv(L"SUITE_QM_DOCUMENTS_DIR"); dir && *dir) return AppendPathDelimiter(dir);
#endif
    return system;
}

// Trimming stops at three characters, the length of a root: "C:\Mail\" becomes "C:\Mail", but
// "C:\" stays.
std::wstring WithoutTrailingBackslash(std::wstring dir) {
    while (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
    return dir;
}
