// The main window's commands that set up unattended backups (desktop shortcut, scheduled task),
// the fixed encryption password and the move of the profile into another folder.
#include "platform/i18n/Translate.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/StringList.h"
#include "platform/win32/Com.h"
#include "programs/quilmar/tasks/QmCommands.h"
#include "programs/quilmar/main/QmMain.h"
#include "programs/quilmar/profiles/QmPaths.h"
#include "suite/controls/shortcut/DesktopIconDlg.h"
#include "suite/mail/MailDlg.h"
#include "suite/controls/messages/SelectDlg.h"
#include "suite/controls/shell/ShellDirDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/system/WinShell.h"
#include "suite/fileengine/ExtSysUtils.h"
#include "suite/fileengine/FileUtils.h"
#include "suite/scheduling/tasks/TaskQueries.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"

namespace {

// Lets the user start backups without the window, fix an encryption password and relocate the
// profile folder. Both backup commands take one path: PrepareUnattendedTask checks the settings,
// CreateDestinationAndTask creates the folder and the task file, and then the shortcut or
// scheduled task is set up. The password handlers keep the check box and CryptPwd in step. The
// move changes the disk first and the profile list second, and MailDir follows only when both have
// succeeded. A failing step reports through ShowMainError and ends the command.
bool DirectoryExists(const std::wstring& dir) {
    DWORD a = sysfile::Attributes(dir);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// Checks only and writes nothing, so both commands call it before asking the user anything. A
// missing task name returns false without a message, while the other two refusals explain
// themselves.
bool TMainForm::PrepareUnattendedTask() {
    if (BuTaskName.empty()) return false;
    if (RealDir.empty()) {
        ShowMainError(_(L"Destination") + L": " + _(L"No directory specified!"));
        return false;
    }
    // A key read as an option would start something else than this profile's backup.
    if (!IsUnattendedProfileKey(MailProfile)) {
        ShowMainError(SafeFormat(_(L"The profile name \"%s\" cannot be used for an unattended backup!"), {MailProfile}));
        return false;
    }
    return true;
}

// The folder comes before the task file, and a failure in either stops the caller before it
// creates a shortcut or schedule entry.
bool TMainForm::CreateDestinationAndTask() {
    // RealDir may hold date placeholders, so the folder is created under the name they give right
    // now.
    std::wstring dest = ReplaceDatePlaceholders(RealDir, BackupCount);
    if (!ForceDirectories(dest)) {
        ShowMainError(SafeFormat(_(L"Could not create directory:\r\n\"%s\""), {dest}));
        return false;
    }
    return WriteBackupTask(BuTaskName, false);
}

// The dialog and the replace question both come before CreateDestinationAndTask, so cancelling
// either leaves no new folder or task file behind.
void TMainForm::bbBackupShortcutClick() {
    if (!PrepareUnattendedTask()) return;
    std::wstring display = ProfileList.GetProfileName(MailProfile);
    std::wstring description = _(L"Thunderbird mail backup") + L": " + display;
    std::wstring name = rtl::ExtractFileName(BuTaskName);
    // Only the last extension is cut: a file name "Work.x.ini" gives "Backup Work.x". Without a
    // dot, rfind returns npos and substr keeps the whole name.
    name = L"Backup " + name.substr(0, name.rfind(L'.'));
    std::wstring options = BuildStatusOptions(false);
    if (!EditDesktopShortcutBasic(_(L"Backup mail data"), display, name, description, options)) return;
    std::wstring link = JoinPath(GetDesktopFolder(), name + L".lnk");
    if (sysfile::Attributes(link) != INVALID_FILE_ATTRIBUTES &&
        !ConfirmDialog(SafeFormat(_(L"Replace existing desktop shortcut \"%s\"?"), {name})))
        return;
    if (!CreateDestinationAndTask()) return;
    // Shell links are COM objects, so this has to stand before CreateShellLink. The object lives
    // until the handler returns and so covers the call.
    w32::ComInit com;
    HRESULT hr = CreateShellLink(link, RunningProgramPath(), UnattendedArguments(MailProfile, options), JobDir,
                                 description, false);
    if (FAILED(hr)) {
        ShowMainError(_(L"Error creating desktop shortcut!") + L"\r\n" + SystemErrorMessage(static_cast<std::int32_t>(hr)));
        return;
    }
    RefreshDesktop();
}

void TMainForm::bbWinTaskClick() {
    if (!PrepareUnattendedTask()) return;
    // The scheduler is created on the first click and kept for later ones. After a failure the
    // pointer is reset, so the next click tries again instead of using a half-made object.
    if (!scheduler_) {
        HRESULT hr = CreateWinTaskScheduler(scheduler_);
        if (FAILED(hr) || !scheduler_) {
            scheduler_.reset();
            ShowMainError(GetTaskSchedErrorMessage(static_cast<std::int32_t>(hr)));
            return;
        }
    }
    if (!CreateDestinationAndTask()) return;
    // The queries object is local and gets the scheduler as a plain pointer; scheduler_ keeps the
    // ownership and outlives it.
    TTaskQueries queries({.showError = [this](const std::wstring& text) { ShowMainError(text); }, .askPassword = {}});
    queries.InitTaskScheduler(scheduler_.get());
    int index = queries.GetUserTask(TCvAction::paQmBackup, MailProfile);
    // Positions from GetUserTask count from 1, and 0 or less means that this profile has no task.
    // The task folder counts from 0, so a result of 3 is GetTask(2) further down.
    if (index > 0) {
        int choice = ShowSelectDialogAt(DialogPos, _(L"Scheduled task for mail profile: ") + MailProfile,
                                        queries.GetStatus(index), mtConfirmation, 0, {_(L"Run"), _(L"Edit"), _(L"Remove")},
                                        L"", 0, -1, L"");
        // The result is the position in the button list: 0 is Run, 1 is Edit and 2 is Remove.
        if (choice == 0) {
            try {
                queries.RunTask(index);
            } catch (const rtl::Exception& e) {
                ShowMainError(e.Message());
            }
            return;
        }
        if (choice == 2) {
            queries.DeleteTask(index);
            return;
        }
        // A dialog closed without a button also ends here. Only Edit, or a profile without a task,
        // goes on to the schedule dialog.
        if (choice != 1) return;
        // A task written before profile keys were quoted starts another profile's run.
        TWinTask& definition = scheduler_->TaskFolder()->GetTask(index - 1)->Definition();
        // A negative index means that the task has no exec action, and then its definition stays
        // as it is. Otherwise only the first such action gets new arguments, before the dialog
        // opens on the task.
        if (int exec = definition.IndexOfNextExecAction(0); exec >= 0) {
            TWinTaskAction* action = definition.GetAction(exec);
            action->SetExecArguments(RequoteTaskArguments(action->ExecArguments(), MailProfile));
        }
    } else {
        // The schedule dialog is given -1 when there is no existing task to edit.
        index = -1;
    }
    if (!taskDialog_) taskDialog_ = std::make_unique<TTaskScheduleDialog>();
    taskDialog_->InitTaskScheduler(scheduler_.get());
    std::wstring arguments = UnattendedArguments(MailProfile, BuildStatusOptions(false));
    // A result of 4 opens the dialog again with the same arguments, and any other result ends the
    // command. The work is done in the condition, so the body is empty.
    while (taskDialog_->Execute(index, TCvAction::paQmBackup, L"", MailProfile, arguments, false) == 4) {
    }
}

// The dialog fills a local string, and CryptPwd changes only after it was accepted. Cancelling
// therefore keeps a password that was set earlier.
bool TMainForm::AskFixedPassword() {
    std::wstring pwd;
    if (!AskStorablePassword(DialogPos, _(L"File encryption"), true, 8, pwd)) return false;
    CryptPwd = pwd;
    return true;
}

void TMainForm::gbEncryptClick() {
    // Ticking the box needs a mode other than 0, so 0 becomes 1, while a mode chosen earlier is
    // kept. Unticking leaves CryptMode alone.
    if (gbEncrypt.Checked() && CryptMode == 0) CryptMode = 1;
    UpdateControlStates();
    SetChanged();
}

void TMainForm::cbFixPwdClick() {
    // Every tick asks, whether by mouse or keyboard: a fixed password must never stay empty.
    if (cbFixPwd.Checked() && (!btnCryptPassword.Enabled() || CryptPwd.empty())) {
        if (!AskFixedPassword()) cbFixPwd.SetChecked(false);
    }
    // This is also reached after a cancelled prompt, which has just unticked the box: without the
    // tick no fixed password stays in memory.
    if (!cbFixPwd.Checked()) CryptPwd.clear();
    UpdateControlStates();
    SetChanged();
}

void TMainForm::btnCryptPasswordClick() {
    if (AskFixedPassword()) SetChanged();
}

void TMainForm::bbMoveClick() {
    if (!ConfirmDialogAt(DialogPos, _(L"Move mail data of the selected profile to a different location?"))) return;
    if (!MailClientClosed(MailDir, _(L"to move mail data!"), _(L"cannot move mail data!"))) return;
    std::wstring target = UserPath + L"Mail";
    // The suggestion must differ from the present folder. If the profile already lies in the Mail
    // folder below UserPath, the chooser starts at UserPath itself.
    if (rtl::SameText(WithoutTrailingBackslash(target), WithoutTrailingBackslash(MailDir))) target = UserPath;
    // Remembers a folder made only to give the chooser a starting point. It stays empty if the
    // folder existed before, so a cancel never removes a folder that was already there.
    std::wstring created;
    if (!DirectoryExists(target)) {
        if (ForceDirectories(target))
            created = target;
        else
            target = UserPath;
    }
    // Only a folder that is not empty brings the chooser back. Cancelling, a folder that cannot be
    // created and the present profile folder all end the command.
    for (;;) {
        if (!ChooseDirectory(_(L"Select new mail folder"), true, true, QmApp + L"Profiles", target)) {
            if (!created.empty() && IsDirectoryEmpty(created)) sysfile::RemoveDir(created);
            return;
        }
        if (!ForceDirectories(target)) {
            ShowMainError(SafeFormat(_(L"Could not create directory:\r\n\"%s\""), {target}));
            return;
        }
        target = WithoutTrailingBackslash(target);
        // This comes before the test for emptiness, which would report the filled profile folder
        // merely as not empty.
        if (rtl::SameText(target, WithoutTrailingBackslash(MailDir))) {
            ShowMainError(_(L"The source directory is the same as the destination directory") + L":\r\n" + target);
            return;
        }
        // Files of the same name there would be replaced and the profile merged into them.
        if (IsDirectoryEmpty(target)) break;
        ShowMainError(SafeFormat(_(L"The selected directory \"%s\" is not empty!"), {target}));
    }
    std::wstring source = WithoutTrailingBackslash(MailDir);
    // Built once because both failures below, the move itself and the update of the profile list,
    // begin their message with it.
    const std::wstring failed = SafeFormat(_(L"Error moving mail data from \"%s\"\r\nto \"%s\""), {source, target}) + L"\r\n";
    HRESULT hr = MoveProfileFolder(Handle(), source, target);
    if (FAILED(hr)) {
        ShowMainError(failed + SystemErrorMessage(static_cast<std::int32_t>(hr)));
        return;
    }
    bool written = false;
    std::wstring failedFile;
    std::wstring shown = ProfileList.AdjustUserProfiles(QmApp, target, MailProfile, &written, &failedFile);
    if (!written) {
        // The mail client would find an empty profile where its data was: the data goes back.
        MoveProfileFolder(Handle(), target, source);
        ShowMainError(failed + SafeFormat(_(L"The Thunderbird profile list \"%s\" could not be updated!"), {failedFile}));
        return;
    }
    // The window takes over the new folder only now, with the files moved and the list written.
    // MailDir gets the real path, while the edit shows the text that AdjustUserProfiles returned.
    MailDir = target;
    Changed = true;
    leMailDir.SetText(shown);
    InfoDialogAt(DialogPos, SafeFormat(_(L"Mail data successfully moved to:\r\n\"%s\""), {leMailDir.Text()}));
}
