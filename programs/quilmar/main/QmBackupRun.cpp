// The backup run: the task file, the backup program's command line, the wait and its result;
// the unattended run with its end and suspend actions.
#include "platform/i18n/Translate.h"
#include "programs/quilmar/main/QmMain.h"
#include "programs/quilmar/profiles/QmPaths.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/system/EndActions.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"
#include "suite/scheduling/WinExecute.h"

namespace {

constexpr DWORD kPlannedReason = 0x80000000;

}  // namespace

// An unattended run takes the prompt mode and the seconds from the members StatusPrompt and
// WaitDelay, an interactive one from the controls. The on-top choice is read from its check box in
// both cases.
std::wstring TMainForm::BuildStatusOptions(bool unattended) const {
    int index = unattended ? StatusPrompt : cbxStatus.ItemIndex();
    int seconds = unattended ? WaitDelay : WaitSeconds();
    static const wchar_t* const values[] = {L"wait", L"delay", L"quiet", L"error", L"silent"};
    // The order of the values is that of the items in cbxStatus. An index outside 0 to 4 becomes
    // "delay", but without the wait option, as that is added for index 1 and 3 only; index 1 with
    // 5 seconds gives "delay" and a wait of 5.
    std::wstring s = CmdOptionStr(L"prompt", index >= 0 && index <= 4 ? values[index] : L"delay");
    if (index == 1 || index == 3) s += CmdOptionInt(L"wait", seconds);
    s += CmdOptionStr(L"status", cbStatusOnTop.Checked() ? L"ontop" : L"normal");
    s += CmdOption(L"hide") + CmdOption(L"force");
    return s;
}

void TMainForm::RunBackupTask(const std::wstring& taskName, bool unattended) {
    // BuDir replaces the task's own destination in unattended runs only; when it is empty, RealDir
    // is used there too.
    std::wstring dest = unattended && !BuDir.empty() ? ExpandVolumePath(BuDir, true) : RealDir;
    dest = ReplaceDatePlaceholders(dest, BackupCount);
    if (dest.empty()) {
        ShowMainError(_(L"Destination") + L": " + _(L"No directory specified!"));
        return;
    }
    if (!ForceDirectories(dest)) {
        ShowMainError(SafeFormat(_(L"Could not create directory:\r\n\"%s\""), {dest}));
        return;
    }
    // The command line names this task file, so the backup program is not started unless it was
    // written.
    if (!WriteBackupTask(taskName, unattended)) return;
    WriteProfileIndex(dest);
    std::wstring cmd = MakeQuotedStr(CvPath, L" ") + L" " + MakeQuotedStr(taskName, L" ") +
                       CmdOptionStr(L"startapp", L"quilmar") + BuildStatusOptions(unattended);
    RunBackupProgram(cmd);
}

// Returns 0 on success, the backup program's own code when it reported one, 8 for another exit
// code or a failed wait, and 7 when the program could not be started.
int TMainForm::RunBackupProgram(const std::wstring& cmdLine) {
    int result = 0;
    waiting_ = true;
    SetCommandsEnabled(false);
    try {
        HANDLE process = StartProcess(cmdLine, L"");
        std::int32_t code = WaitForProcess(process, 0, false);
        if (code == 0) {
            result = 0;
        } else if (IsBackupResult(code)) {
            result = static_cast<int>(ChildExitCode(code) & 0xFF);
            ShowMainError(SafeFormat(_(L"Error reported by Corvane: %s"), {GetBackupResultText(result)}));
        } else if (IsChildExitCode(code)) {
            // An exit code beyond the backup program's own (256, a crash code) would read as a
            // wrong result by its low byte alone.
            ShowMainError(SafeFormat(_(L"Error reported by Corvane: %s"),
                                     {GetBackupResultText(static_cast<int>(ChildExitCode(code)))}));
            result = 8;
        } else {
            ShowMainError(SafeFormat(_(L"Error on executing Corvane: %s"), {SystemErrorMessage(code)}));
            result = 8;
        }
    } catch (const EProcessError& e) {
        ShowMainError(SafeFormat(_(L"Error on starting Corvane: %s"), {e.Message()}));
        result = 7;
    }
    // The window is usable again and waiting_ is cleared before the postponed close is sent. It is
    // posted, not sent, so it is handled only after this method has returned.
    SetCommandsEnabled(true);
    waiting_ = false;
    if (closeWhenDone_) PostMessageW(Handle(), WM_CLOSE, 0, 0);
    return result;
}

// The result says that the option force was given, not that the backup succeeded: wWinMain ends
// the program on true. An unknown profile returns at once, without any end or suspend action,
// whereas failed prerequisites skip only the backup.
bool TMainForm::CheckForce() {
    if (!Force) return false;
    if (CheckPrerequisites()) {
        if (!ProfileList.IsInList(MailProfile)) {
            ShowMainError(SafeFormat(_(L"Profile \"%s\" not found!"), {ProfileList.GetProfileName(MailProfile)}));
            return true;
        }
        MailDir = ProfileList.GetFullPath(MailProfile);
        BuTaskName = MakeBackupTaskName(JobDir, MailProfile);
        ReadBackupTask(BuTaskName);
        if (FLockScreen) LockWorkstationNow();
        RunBackupTask(BuTaskName, true);
    }
    if (IsVistaOrLater()) DestroyShutdownBlockReason(Handle());
    // An end action goes before suspending; with both set, only the end action runs.
    if (LogOffMode != TDownMode::dmNone)
        RunEndAction();
    else if (SuspendMode != TSuspendMode::smNone)
        RunSuspendAction();
    return true;
}

// Only dmLogOff goes through ExitWindowsConfirmed. The other modes share one call that tells a
// restart from the rest by its flag, so dmShutdown and dmPowerOff act alike here.
void TMainForm::RunEndAction() {
    bool ok = LogOffMode == TDownMode::dmLogOff
                  ? ExitWindowsConfirmed(L"", EWX_LOGOFF | EWX_FORCEIFHUNG, kPlannedReason)
                  : ShutdownSystemConfirmed(L"", LogOffMode == TDownMode::dmRestart, kPlannedReason);
    if (!ok)
        ErrorDialog(PlainTextHint(mdtError, L"  *** " + SafeFormat(_(L"Error on shutting down or logging off!\r\n%s"),
                                                                  {SystemErrorMessage(static_cast<int>(GetLastError()))})));
}

// Called only with a mode other than smNone, so false for hibernate means standby.
void TMainForm::RunSuspendAction() {
    if (!SuspendSystem(SuspendMode == TSuspendMode::smHibernate, false, false))
        ErrorDialog(PlainTextHint(mdtError, L"  *** " + SafeFormat(_(L"Error on suspending system!\r\n%s"),
                                                                  {SystemErrorMessage(static_cast<int>(GetLastError()))})));
}
