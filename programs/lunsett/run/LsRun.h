#pragma once
// The run of one group: the backup program started under the group's account, once with all
// enabled task files (sequential) or once per task file (parallel), waited for with window
// messages processed, its exit codes turned into messages: error boxes in an interactive run,
// log lines and an error count in an unattended one.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "programs/lunsett/settings/LsGroups.h"

namespace lunsett {

class TGroupRun {
public:
    std::wstring CvPath;    // full name of "Corvex.exe"
    std::wstring AIniPath;  // settings folder passed on with /ini; empty when none
    std::vector<std::wstring>* LogList = nullptr;
    int* ErrCount = nullptr;
    // Asks for the account's password; false when cancelled.
    std::function<bool(const TTaskProperties&, std::wstring&)> AskPassword;
    // Shows an error of an interactive run.
    std::function<void(const std::wstring&)> ShowError;
    // Sleeps between parallel starts (500 ms) with messages processed; replaceable in tests.
    std::function<void(DWORD)> Pause;

    // False only when the password prompt was cancelled. Works on a copy of the group, so a
    // change of the window's groups while it waits cannot touch the run.
    bool RunTaskGroup(TTaskProperties group, bool interactive);
    std::wstring BuildBackupCommandLine(const TTaskProperties& group) const;

    // Result codes: -1 still running, 0 success, 1-255 the backup program's result, 7 not
    // started, 8 exit code unreadable or beyond the backup program's codes.
    bool StartBackupAsUser(const std::wstring& account, const std::wstring& password, const std::wstring& cmdLine,
                           std::wstring& errMsg, HANDLE& handle) const;
    int PollBackupProcess(HANDLE& handle, std::wstring& errMsg) const;
    int RunBackupAsUser(const std::wstring& account, const std::wstring& password, const std::wstring& cmdLine,
                        std::wstring& errMsg) const;

private:
    void Report(bool interactive, const std::wstring& text);
};

// Splits "DOMAIN\user" at the first backslash.
void SplitAccount(const std::wstring& account, std::wstring& user, std::wstring& domain);
// The text of a start failure ("<system text> (0x<code>)").
std::wstring LogonErrorText(DWORD error);
// A WaitForProcess result as a result code and message.
int WaitResultToCode(std::int32_t value, std::wstring& errMsg);

}  // namespace lunsett
