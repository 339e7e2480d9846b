// The main window's runs: the shown group at once, a task file in the backup program's editor
// under the group's account, desktop shortcuts and scheduled tasks for unattended runs; and
// the logs and the program's information.
#include "platform/i18n/Translate.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/win32/Com.h"
#include "programs/lunsett/main/LsMainForm.h"
#include "programs/lunsett/run/LsRun.h"
#include "programs/lunsett/run/LsTaskLog.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/passwords/PwdDlg.h"
#include "suite/controls/viewer/ShowMemo.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/system/WinShell.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"
#include "suite/scheduling/tasks/TaskQueries.h"

namespace lunsett {
namespace {

// The empty test comes first because an empty name means no path at all. Folders count as present
// too, so bbShowCvLogClick can use this both for a log file and for the folder it was in.
bool FileOrFolderExists(const std::wstring& path) {
    return !path.empty() && sysfile::Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

std::wstring LogFilter() { return SafeFormat(_(L"Log files|*.%s|all|*.*"), {L"log"}); }

}  // namespace

// Gives the dialogs the names of the groups as one list: groups A and B become A,B. Blank, comma
// and quote are handed to MakeQuotedStr as its special characters, since a bare comma inside a
// description would read as two groups.
std::wstring TMainForm::GroupCommaText() const {
    std::wstring text;
    for (const TTaskProperties& g : starter_.Settings.groups)
        text += (text.empty() ? L"" : L",") + MakeQuotedStr(g.Desc, L" ,\"");
    return text;
}

// The base of the command line for shortcuts and scheduled tasks. The settings folder is added
// only when this session has one, so that the later start reads the same settings; the log mode is
// added in either case.
std::wstring TMainForm::UnattendedOptions() const {
    std::wstring options;
    if (!starter_.AIniPath.empty()) options = CmdOptionStr(L"ini", starter_.AIniPath);
    return options + CmdOptionInt(L"logmode", 1);
}

void TMainForm::bbStartClick() {
    // The run below handles window messages while it waits, so another click can arrive here
    // before it ends; running_ turns that away. A negative TaskIndex means that no group is shown.
    if (running_ || TaskIndex < 0) return;
    StoreGroup();
    SaveStarterSettings();
    // LogList, ErrCount and Pause stay unset: an interactive run reports through ShowError and
    // pauses with a plain Sleep.
    TGroupRun run;
    run.CvPath = starter_.CvPath;
    run.AIniPath = starter_.AIniPath;
    run.ShowError = [](const std::wstring& text) { ErrorDialog(text); };
    // Called when the group is set to prompt or has no stored password. A cancelled dialog returns
    // false, and RunTaskGroup then ends before it starts a process.
    run.AskPassword = [this](const TTaskProperties& g, std::wstring& pwd) {
        TPasswordDialog dialog;
        int enc = 0;
        return dialog.Execute(CenterOnMainFormPos, Text(),
                              SafeFormat(_(L"Enter the password for user \"%s\"\r\nto start the the backups of group \"%s\""),
                                         {g.User, g.Desc}),
                              false, false, pwd, enc) == IDOK;
    };
    SetRunning(true);
    // The run works on its own copy of the group, so nothing done in the window meanwhile can
    // touch its task list or its processes.
    run.RunTaskGroup(CurrentGroup(), true);
    SetRunning(false);
    // A close asked for during the run was put off until now. It is posted, not sent, so this
    // handler has returned before the window handles it.
    if (closeWhenDone_) PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

void TMainForm::lbTasksDblClick() {
    if (running_ || TaskIndex < 0) return;
    StoreGroup();
    // A copy, because the password dialog and the wait below both let other window events in; the
    // task and account used here stay as they were at the double click.
    const TTaskProperties group = CurrentGroup();
    if (group.Tasks.empty()) {
        ErrorDialog(_(L"No backup tasks specified!"));
        return;
    }
    int index = lbTasks.ItemIndex();
    // With no row selected the first task is opened; the check for an empty list above makes index
    // 0 valid. The rows of lbTasks must stand in the same order as group.Tasks, as the row number
    // is used directly as the index.
    if (index < 0) index = 0;
    const std::wstring task = group.Tasks[static_cast<size_t>(index)].file;
    // Built here and not with BuildBackupCommandLine, whose options for prompting, waiting and
    // forcing belong to a backup run, not to the editor.
    std::wstring cmd = MakeQuotedStr(starter_.CvPath, L" ") + CmdOptionStr(L"startapp", L"lunsett");
    if (!group.AltLogDir.empty()) cmd += CmdOptionStr(L"logdir", group.AltLogDir);
    cmd += L" " + MakeQuotedStr(task, L" ") + L" /edit";
    std::wstring password = group.Pwd;
    if (password.empty()) {
        TPasswordDialog dialog;
        int enc = 0;
        const std::wstring prompt = SafeFormat(_(L"Enter the password for user \"%s\"\r\nto start the backup task \"%s\""),
                                               {group.User, rtl::ExtractFileName(task)});
        if (dialog.Execute(CenterOnMainFormPos, Text(), prompt, false, false, password, enc) != IDOK) return;
    }
    TGroupRun run;
    run.CvPath = starter_.CvPath;
    std::wstring errMsg;
    // The editor may stay open for long: the window must not change or close the group under it.
    SetRunning(true);
    // The call returns when the editor has ended. Unlike in RunTaskGroup, no result code is
    // filtered out: whatever is not 0 shows its message, including 7 for a failed start.
    const int result = run.RunBackupAsUser(group.User, password, cmd, errMsg);
    SetRunning(false);
    if (result != 0) ErrorDialog(errMsg);
    if (closeWhenDone_) PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

void TMainForm::bbNewWinTaskClick() {
    if (!TaskScheduleDialog.IsAvailable()) {
        // TaskSchedStatus supplies the reason for the message; it is E_FAIL until something else
        // is stored in it.
        ErrorDialog(GetTaskSchedErrorMessage(static_cast<std::int32_t>(TaskSchedStatus)));
        return;
    }
    StoreGroup();
    // cmdLine goes into the dialog with the base options, and both strings are used afterwards as
    // the dialog leaves them.
    std::wstring name, cmdLine = UnattendedOptions();
    if (!ShortcutDialog.Execute(_(L"Create Windows Scheduled Task"), _(L"Name of task:"), false, GroupCommaText(), name,
                                cmdLine, _(L"Next")))
        return;
    // Result 4 opens the dialog again with the same name and command line; another result ends the
    // loop. The work is done in the condition, so the body stays empty.
    while (TaskScheduleDialog.Execute(-1, TCvAction::paStarter, JobDir, name, cmdLine, false) == 4) {
    }
}

void TMainForm::bbEditWinTaskClick() {
    if (!TaskScheduleDialog.IsAvailable()) {
        ErrorDialog(GetTaskSchedErrorMessage(static_cast<std::int32_t>(TaskSchedStatus)));
        return;
    }
    int result;
    // Here the list of group names takes the place of the command line and the task name is empty.
    // The result is kept, since the value that ends the loop decides what follows.
    while ((result = TaskScheduleDialog.Execute(0, TCvAction::paStarter, JobDir, L"", GroupCommaText(), false)) == 4) {
    }
    // This 7 is a result of the schedule dialog, not the "not started" code of TGroupRun. If the
    // user agrees, the normal path for a new task runs, with its own check and StoreGroup.
    if (result == 7 &&
        ConfirmDialog(SafeFormat(_(L"No scheduled tasks using %s found!") + L"\r\n" + _(L"Create new task?"), {L"Lunsett"})))
        bbNewWinTaskClick();
}

void TMainForm::bbDesktopClick() {
    StoreGroup();
    std::wstring name, cmdLine = UnattendedOptions();
    if (!ShortcutDialog.Execute(_(L"Create Desktop shortcut"), _(L"Name of shortcut:"), true, GroupCommaText(), name,
                                cmdLine, _(L"OK")))
        return;
    // The name "Nightly" gives Nightly.lnk in the desktop folder. An existing link of that name is
    // replaced only after the user confirms.
    const std::wstring link = JoinPath(GetDesktopFolder(), name + L".lnk");
    if (FileOrFolderExists(link) &&
        !ConfirmDialog(SafeFormat(_(L"Replace existing desktop shortcut \"%s\"?"), {name})))
        return;
    // COM has to stay initialised while the shell link is made, so this object must be declared
    // before the call and outlive it.
    w32::ComInit com;
    const HRESULT hr = CreateShellLink(link, RunningProgramPath(), cmdLine, PrgPath, name, false);
    if (FAILED(hr)) {
        ErrorDialog(_(L"Error creating desktop shortcut!") + L"\r\n" + SystemErrorMessage(static_cast<std::int32_t>(hr)));
        return;
    }
    RefreshDesktop();
}

void TMainForm::bbShowCvLogClick() {
    const int index = lbTasks.ItemIndex();
    if (index < 0) return;
    // Takes the log folder from the edit field as it reads now, so a folder just typed counts even
    // before the group is stored.
    std::wstring log = ReadTaskLogName(lbTasks.Item(index), starter_.CvPath, edLogDir.Text());
    if (log.empty()) {
        ErrorDialogAt(GetScreenTopLeft(bbShowCvLog), _(L"Log not available"));
        return;
    }
    // The recorded log may have been moved or deleted. The user can then pick one, starting in the
    // recorded folder or, if that is gone as well, in the program's own; cancelling shows nothing.
    if (!FileOrFolderExists(log)) {
        const std::wstring folder = rtl::ExtractFilePath(log);
        const TOpenFileRequest request{_(L"Select log file"), FileOrFolderExists(folder) ? folder : starter_.AppPath,
                                       LogFilter(), false};
        std::vector<std::wstring> files;
        if (!OpenFiles || !OpenFiles(Handle(), request, files) || files.empty()) return;
        log = files.front();
    }
    ShowTextFileEx(starter_.ProgVersName, log, _(L"Previous section"), _(L"Next section"), L"Corvane -",
                   _(L"Previous error"), _(L"Next error"), L"  *** ", LogFilter(), CenterOnMainFormPos, 0, stModal,
                   ShowButtons({sbOpen, sbPrint, sbSearch, sbSection, sbError, sbFont, sbCodepage}),
                   SuiteSettings.PrinterSettings, 0);
}

void TMainForm::bbShowLogClick() {
    if (!FileOrFolderExists(starter_.LogName)) {
        ErrorDialogAt(GetScreenTopLeft(rgStatus), _(L"Log file not found: ") + starter_.LogName);
        return;
    }
    // The mark "  *** " is the one TGroupRun::Report puts before an error line, so the two must
    // change together or the jump to the next error finds nothing. This viewer is opened with
    // stShow, the one for task logs with stModal.
    ShowTextFileEx(Text(), starter_.LogName, _(L"Previous section"), _(L"Next section"), L"Lunsett", _(L"Previous error"),
                   _(L"Next error"), L"  *** ", LogFilter(), CenterOnMainFormPos, 0, stShow,
                   ShowButtons({sbOpen, sbPrint, sbSearch, sbSection, sbError, sbCodepage}), SuiteSettings.PrinterSettings,
                   0);
}

void TMainForm::bbInfoClick() {
    InfoDialogAt(GetScreenTopLeft(rgStatus), GetProgramInfoText(starter_.CvPath, starter_.ProgVersDate, 3));
}

}  // namespace lunsett
