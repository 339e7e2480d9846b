// The main window when it opens: prerequisites, the profile, the first start; the profile
// commands; error reports and closing.
#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "programs/quilmar/main/QmMain.h"
#include "programs/quilmar/profiles/QmPaths.h"
#include "programs/quilmar/profiles/SelectProfileDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/shell/ShellDirDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/system/WinShell.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/WinUtils.h"

// Brings the window up for one profile and keeps its fields in line with the profile list.
// FormShow checks the prerequisites, settles the profile, derives the task names from it, offers
// an import and asks for a destination if none is stored. When a required step is given up,
// CloseLater ends the program without saving. The flag visible_ is set at the very end; until then
// errors appear centred and with the program's name, afterwards at DialogPos.
void TMainForm::ShowMainError(const std::wstring& text) {
    if (visible_)
        ErrorDialogAt(DialogPos, PlainTextHint(mdtError, text));
    else
        ErrorDialogAt(CenterOnMainFormPos, PlainTextHint(mdtError, VersionInfo.InternalName + L"\r\n" + text));
}

// Relies on FormCreate, which has searched for the profiles and the backup program but left it to
// this method to report what is missing. Only the first problem is shown. The job folder is
// created here if it does not exist yet.
bool TMainForm::CheckPrerequisites() {
    if (!ProfFound) {
        ShowMainError(_(L"No Thunderbird profiles found!"));
        return false;
    }
    if (CvPath.empty()) {
        ShowMainError(SafeFormat(_(L"\"%s\" not found on this system!"), {L"Corvex.exe"}));
        return false;
    }
    if (!ForceDirectories(JobDir)) {
        ShowMainError(SafeFormat(_(L"Error accessing directory: \"%s\""), {JobDir}));
        return false;
    }
    return true;
}

void TMainForm::CloseLater() {
    // Nothing of a start that failed is saved.
    saveOnClose_ = false;
    // The message is posted, not sent, so the window closes from the message loop after FormShow
    // has returned and not in the middle of it.
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

void TMainForm::FormShow() {
    // The directory chooser keeps its history in the program's own settings file.
    SetShellDirDialogIni(IniName, L"Directories");
    lblInfo.SetText(GetProgramTitle(3) + L"\r\n" + GetUserNameText());
    if (!CheckPrerequisites()) {
        CloseLater();
        return;
    }
    // The name can come from the command line or from old settings and may belong to a profile
    // that is gone. ChooseProfile changes MailProfile only when it succeeds.
    if (MailProfile.empty() || !ProfileList.IsInList(MailProfile)) {
        if (!ChooseProfile(MailProfile)) {
            CloseLater();
            return;
        }
    }
    // Both names depend on the profile and differ only in their extension. They must be set before
    // the import further down, because RestoreMailData passes ReTaskName to the backup program.
    BuTaskName = MakeBackupTaskName(JobDir, MailProfile);
    ReTaskName = ChangeExt(BuTaskName, L"rsj");
    ShowProfile();
    DialogPos = {-1, 0};
    std::wstring imported;
    // A profile folder without an entry named "mail" is taken to have no accounts. Each step of
    // the chain runs only if the one before was agreed to. The result of the restore is not used,
    // so the window opens even if the import was given up.
    if (sysfile::Attributes(JoinPath(MailDir, L"mail")) == INVALID_FILE_ATTRIBUTES &&
        ConfirmDialog(SafeFormat(_(L"The mail profile \"%s\" does not yet contain any accounts.\r\n"
                                   L"Do you want to import the mail data from a backup"),
                                 {ProfileList.GetProfileName(MailProfile)})) &&
        ChooseDirectory(_(L"Select directory from which to restore files"), true, true, L"", imported))
        RestoreMailData(imported);
    if (DestDir.empty()) {
        // The folder of the import becomes the starting suggestion for the destination. It is
        // empty if nothing was imported.
        DestDir = imported;
        InfoDialog(_(L"The program was started on this computer for the first time.\r\n"
                     L"Please select a directory where the mail data should be backed up?"));
        std::wstring dir = DestDir;
        if (!ChooseDirectory(_(L"Select destination directory"), true, true, GetProfileFolder(), dir)) {
            CloseLater();
            return;
        }
        DestDir = dir;
        RealDir = DestDir;
    }
    leBackupDir.SetText(DestDir);
    DialogPos = GetScreenBottomLeftXY(pnTop, 20, -5);
    ShowFilterList(lbExcludedFiles, ExcludedFiles);
    ShowFilterList(lbExcludedTypes, ExcludedTypes);
    pcOptions.SetActivePage(0);
    ReadBackupTask(BuTaskName);
    visible_ = true;
}

void TMainForm::FormCloseQuery(bool& canClose) {
    if (waiting_) {
        // Closing now would end the program under the running backup; it closes afterwards.
        closeWhenDone_ = true;
        canClose = false;
    }
}

// MailDir keeps the full path for work on files, while the edit shows the path as the profile list
// names it, so the two can differ.
void TMainForm::ShowProfile() {
    MailDir = ProfileList.GetFullPath(MailProfile);
    leMailDir.SetText(ProfileList.GetPathName(MailProfile));
    leProfile.SetText(ProfileList.GetProfileName(MailProfile));
}

// With a single profile there is nothing to choose and the user is only told its name. The
// argument changes only on success, so after a cancel the caller still has its former profile.
bool TMainForm::ChooseProfile(std::wstring& profile) {
    if (ProfileList.Count() == 0) return false;
    std::wstring p = profile.empty() ? ProfileList.DefaultProfile() : profile;
    if (ProfileList.Count() == 1) {
        p = ProfileList.Key(0);
        InfoDialogAt(DialogPos, SafeFormat(_(L"Single Thunderbird profile \"%s\" found!"), {ProfileList.GetProfileName(p)}));
    } else {
        TSelectProfileDialog dialog;
        if (!dialog.Execute(DialogPos, ProfileList, p)) return false;
    }
    // The choice is looked up once more, and the key stored is the one from the list. A name that
    // the list does not know counts as a failure.
    int i = ProfileList.IndexOf(p);
    if (i < 0) return false;
    profile = ProfileList.Key(i);
    return true;
}

// Reads the list again but keeps the selected profile, and fails if that one has disappeared. The
// message then takes the name from the edit, since the list no longer has the profile.
bool TMainForm::ReloadProfiles() {
    if (!ProfileList.ReadUserProfiles(QmApp)) {
        ShowMainError(_(L"No Thunderbird profiles found!"));
        return false;
    }
    if (!ProfileList.IsInList(MailProfile)) {
        ShowMainError(SafeFormat(_(L"Profile \"%s\" not found!"), {leProfile.Text()}));
        return false;
    }
    MailDir = ProfileList.GetFullPath(MailProfile);
    leMailDir.SetText(ProfileList.GetPathName(MailProfile));
    return true;
}

// Under Wine a lock file in the profile folder is the sign, so the answer holds for that folder
// alone. On Windows the process name decides, so a client running with any other profile counts
// too and the folder plays no part.
bool TMainForm::IsMailClientRunning(const std::wstring& profileDir) {
    if (IsRunningOnWine()) return sysfile::Attributes(JoinPath(profileDir, L".parentlock")) != INVALID_FILE_ATTRIBUTES;
    return IsProcessRunning(L"Thunderbird.exe", false);
}

void TMainForm::bbProfileClick() {
    if (!ProfileList.ReadUserProfiles(QmApp)) {
        ShowMainError(_(L"No Thunderbird profiles found!"));
        Close();
        return;
    }
    if (!ChooseProfile(MailProfile)) return;
    ShowProfile();
    // The task names have to follow the new profile before its task is read. Otherwise the window
    // would load, and later write, the task of the former one.
    BuTaskName = MakeBackupTaskName(JobDir, MailProfile);
    ReTaskName = ChangeExt(BuTaskName, L"rsj");
    ReadBackupTask(BuTaskName);
}
