/*
 * Starts the backup program under a group's account, waits for it and turns the outcome into a
 * code and a message. RunTaskGroup settles the password and builds the shared options once, then
 * either runs one process through RunBackupAsUser or starts several with StartBackupAsUser and
 * loops over PollBackupProcess. Both ways start through LogonLauncher and read the wait through
 * WaitResultToCode. Errors end in Report, which shows them or adds them to the log and the count.
 */
#include "programs/lunsett/run/LsRun.h"

#include <cstdio>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "programs/lunsett/run/LsLauncher.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"
#include "suite/scheduling/WinExecute.h"

namespace lunsett {
namespace {

// The longest wait for one process in a polling round. Messages are handled between rounds, so
// three running processes can hold them up for about 300 ms.
constexpr DWORD kPollSliceMs = 100;
constexpr DWORD kStartGapMs = 500;

bool FileExists(const std::wstring& path) {
    DWORD attr = sysfile::Attributes(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

void ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageW has taken WM_QUIT off the queue, so it is posted again for the main loop.
        // The return is needed: going on would fetch the same message again without end.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring TaskText(const std::wstring& file) { return _(L"Backup task") + L": " + file; }

const wchar_t* StatusWord(int status) {
    switch (status) {
        case 0: return L"quiet";
        case 2: return L"wait";
        case 3: return L"error";
        case 4: return L"silent";
        // Status 1, and a value outside 0 to 4, ends up here.
        default: return L"delay";
    }
}

}  // namespace

// "OFFICE\backup" gives domain OFFICE and user backup. A name without a backslash leaves the
// domain empty, and "A\B\c" gives user "B\c".
void SplitAccount(const std::wstring& account, std::wstring& user, std::wstring& domain) {
    size_t slash = account.find(L'\\');
    domain = slash == std::wstring::npos ? L"" : account.substr(0, slash);
    user = slash == std::wstring::npos ? account : account.substr(slash + 1);
}

std::wstring LogonErrorText(DWORD error) {
    wchar_t hex[16];
    // Eight hex digits and the end mark fit the buffer; error 1326 becomes 0000052E.
    std::swprintf(hex, 16, L"%08X", static_cast<unsigned>(error));
    return SystemErrorMessage(static_cast<std::int32_t>(error)) + L" (0x" + hex + L")";
}

int WaitResultToCode(std::int32_t value, std::wstring& errMsg) {
    errMsg.clear();
    // Still running is told by -1 with an empty message, and this must be tested before the error
    // cases below.
    if (value == WaitTimedOut) return -1;
    if (value == 0) return 0;
    if (IsChildExitCode(value)) {
        std::uint32_t code = ChildExitCode(value);
        // A code beyond 255 (256, a crash code) must not pass as success by its low byte.
        int result = IsBackupResult(value) ? static_cast<int>(code) : 8;
        errMsg = SafeFormat(_(L"Error reported by Corvane: %s"),
                            {GetBackupResultText(IsBackupResult(value) ? static_cast<int>(code) : 0x7FFFFFFF)});
        return result;
    }
    errMsg = SafeFormat(_(L"Error on executing Corvane: %s"), {SystemErrorMessage(value)});
    return 8;
}

// Gives the part that all processes of a group share; RunTaskGroup appends the task files. With
// Status 3 and Delay 20, prompt is "error" and wait is 20; with Status 2 no wait is added.
std::wstring TGroupRun::BuildBackupCommandLine(const TTaskProperties& g) const {
    std::wstring s = MakeQuotedStr(CvPath, L" ") + CmdOptionStr(L"startapp", L"lunsett") +
                     CmdOptionStr(L"prompt", StatusWord(g.Status));
    if (!AIniPath.empty()) s += CmdOptionStr(L"ini", AIniPath);
    if (!g.AltLogDir.empty()) s += CmdOptionStr(L"logdir", g.AltLogDir);
    if (g.NoSplash) s += CmdOption(L"hide");
    if (!g.PlaySound) s += CmdOption(L"nosound");
    if (g.RunAs) s += CmdOption(L"elevate");
    if (g.Status == 1 || g.Status == 3) s += CmdOptionInt(L"wait", g.Delay);
    return s + CmdOption(L"force") + CmdOption(L"noaction");
}

bool TGroupRun::StartBackupAsUser(const std::wstring& account, const std::wstring& password,
                                  const std::wstring& cmdLine, std::wstring& errMsg, HANDLE& handle) const {
    errMsg.clear();
    handle = nullptr;
    DWORD error = 0;
    // Checked before each start: the program may have been removed since Lunsett started.
    if (CvPath.empty() || !FileExists(CvPath)) {
        error = ERROR_FILE_NOT_FOUND;
    } else {
        std::wstring user, domain;
        SplitAccount(account, user, domain);
        // No program name is passed, so Windows takes it from cmdLine. The check above looks at
        // CvPath, so cmdLine must begin with that same path in quotes.
        handle = LogonLauncher().Start(user, domain, password, L"", cmdLine, L"", error);
    }
    if (handle) return true;
    errMsg = SafeFormat(_(L"Error on starting Corvane: %s"), {LogonErrorText(error)});
    return false;
}

int TGroupRun::PollBackupProcess(HANDLE& handle, std::wstring& errMsg) const {
    int result = WaitResultToCode(WaitForProcess(handle, static_cast<std::int32_t>(kPollSliceMs), false), errMsg);
    // Null is also the mark by which RunTaskGroup skips a finished process; without it the next
    // round would wait on a closed handle.
    if (result != -1) handle = nullptr;  // closed by the wait
    return result;
}

int TGroupRun::RunBackupAsUser(const std::wstring& account, const std::wstring& password,
                               const std::wstring& cmdLine, std::wstring& errMsg) const {
    HANDLE handle = nullptr;
    if (!StartBackupAsUser(account, password, cmdLine, errMsg, handle)) return 7;
    // There is no loop here, so this one wait has to last until the program ends. It passes 0
    // where PollBackupProcess passes its slice.
    return WaitResultToCode(WaitForProcess(handle, 0, false), errMsg);
}

void TGroupRun::Report(bool interactive, const std::wstring& text) {
    if (interactive) {
        if (ShowError) ShowError(text);
        return;
    }
    if (LogList) LogList->push_back(L"  *** " + text);
    // Interactive errors are not counted. Both pointers may be null, and then the error leaves no
    // trace.
    if (ErrCount) ++*ErrCount;
}

bool TGroupRun::RunTaskGroup(TTaskProperties g, bool interactive) {
    // Reported before the test for an empty list, so that missing files are logged and counted
    // even when no task is left.
    if (!interactive)
        for (const std::wstring& file : g.Missing) Report(false, _(L"Task not found!") + L" - " + TaskText(file));
    if (g.Tasks.empty()) {
        Report(interactive, _(L"No backup tasks specified!"));
        // True although nothing ran, because false is kept for a cancelled prompt.
        return true;
    }
    std::wstring password;
    if (!g.PwdPrompt && !g.Pwd.empty())
        password = g.Pwd;
    else if (!AskPassword || !AskPassword(g, password))
        return false;
    const std::wstring cmd = BuildBackupCommandLine(g);
    // Result 4 brings no error box in an interactive run with Status 2 or higher. With Status 0 or
    // 1, or in an unattended run, it is reported like other errors.
    auto suppressed = [&](int result) { return interactive && result == 4 && g.Status >= 2; };
    auto log = [&](const std::wstring& file) {
        if (LogList) LogList->push_back(L"      " + TaskText(file));
    };
    if (!g.ParProc) {
        std::wstring line = cmd;
        for (const auto& t : g.Tasks)
            if (t.enabled) {
                line += L" " + MakeQuotedStr(t.file, L" ");
                log(t.file);
            }
        std::wstring errMsg;
        int result = RunBackupAsUser(g.User, password, line, errMsg);
        if (result != 0 && !suppressed(result)) Report(interactive, errMsg);
        return true;
    }
    // Same index as g.Tasks. Null stands for a task that is disabled, failed to start or has
    // ended, so the loop below needs no other state.
    std::vector<HANDLE> handles(g.Tasks.size(), nullptr);
    for (size_t i = 0; i < g.Tasks.size(); ++i) {
        if (!g.Tasks[i].enabled) continue;
        log(g.Tasks[i].file);
        std::wstring line = cmd;
        // The delay follows the position in the list: with StartDelay 10 the third task gets 20,
        // even if the second is disabled. The first gets none. The xinst number is the position
        // counted from 1, so it differs for each process.
        if (g.StartDelay > 0 && i > 0) line += CmdOptionInt(L"delay", static_cast<int>(i) * g.StartDelay);
        line += CmdOptionInt(L"xinst", static_cast<int>(i) + 1) + L" " + MakeQuotedStr(g.Tasks[i].file, L" ");
        std::wstring errMsg;
        // A failed start is reported and leaves a null handle; the remaining tasks are still
        // started.
        if (!StartBackupAsUser(g.User, password, line, errMsg, handles[i])) Report(interactive, errMsg);
        if (Pause) Pause(kStartGapMs);
        else Sleep(kStartGapMs);
        ProcessMessages();
    }
    // Ends after a round that finds no process running. If no start succeeded, that is the first
    // round.
    for (bool running = true; running;) {
        running = false;
        for (size_t i = 0; i < handles.size(); ++i) {
            if (!handles[i]) continue;
            std::wstring errMsg;
            int result = PollBackupProcess(handles[i], errMsg);
            if (result == -1) {
                running = true;
            } else if (result > 0 && !suppressed(result)) {
                // The file name is added because several processes report here and the message
                // alone does not tell which task failed.
                Report(interactive, errMsg + L" - " + TaskText(g.Tasks[i].file));
            }
        }
        ProcessMessages();
    }
    return true;
}

}  // namespace lunsett
