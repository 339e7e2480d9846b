/*
 * Composes and repairs the argument line of an unattended backup, and moves a profile folder on
 * disk. The two functions for argument lines quote the key with the same call, so
 * RequoteTaskArguments recognises what UnattendedArguments wrote and leaves it alone.
 */
#include "programs/quilmar/tasks/QmCommands.h"

#include <windows.h>

#include "platform/runtime/files/SystemFiles.h"
#include "suite/controls/passwords/PwdDlg.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/system/WinShell.h"
#include "suite/fileengine/FileUtils.h"

std::wstring UnattendedArguments(const std::wstring& profile, const std::wstring& options) {
    return MakeQuotedStr(profile, L" \"") + options;
}

namespace {

// The word has to end at a blank or at the end of the line: "work" matches "work /force" but not
// "work2 /force".
bool StartsWithWord(const std::wstring& line, const std::wstring& word) {
    return line.rfind(word, 0) == 0 && (line.size() == word.size() || line[word.size()] == L' ');
}

}  // namespace

std::wstring RequoteTaskArguments(const std::wstring& line, const std::wstring& profile) {
    const std::wstring quoted = MakeQuotedStr(profile, L" \"");
    if (StartsWithWord(line, quoted) || !StartsWithWord(line, profile)) return line;
    return quoted + line.substr(profile.size());
}

bool IsUnattendedProfileKey(const std::wstring& profile) {
    return !profile.empty() && profile[0] != L'/' && profile[0] != L'-';
}

long MoveProfileFolder(void* owner, const std::wstring& source, const std::wstring& target) {
    if (!IsDirectoryEmpty(target)) return HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY);
    // The empty target gives way so that the profile folder takes its name, not a place inside it.
    if (!sysfile::RemoveDir(target)) return HRESULT_FROM_WIN32(GetLastError());
    HRESULT hr = FileOperationMove(static_cast<HWND>(owner), source, target, true);
    if (FAILED(hr)) {
        // The target was removed before the move, so it is made again only when the failed move
        // left nothing under its name.
        if (sysfile::Attributes(target) == INVALID_FILE_ATTRIBUTES) sysfile::CreateDir(target);
        return hr;
    }
    sysfile::CreateDir(source);
    return S_OK;
}
