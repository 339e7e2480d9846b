/*
 * Drives the removal from one window: creation builds the controls and works out the folders,
 * showing looks for the backup program and the setup's uninstaller, and "Uninstall" runs the
 * deletions in a fixed order. State passes through the members: FormCreate fills AppPath,
 * UserPath, JobDir and CvPath, FormShow fills UnInstPath, and the click handler relies on them. So
 * creation, showing and click must keep this order. Except for a backup program that cannot be
 * ended, a failed step does not stop the later ones.
 */
#include "programs/helpers/ostrop/UninstallMain.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "programs/helpers/ostrop/UninstallSteps.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/system/DeleteTree.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"

namespace {

constexpr int kMessageSeconds = 5;

ui::FormParams MainFormParams() {
    ui::FormParams params;
    params.className = L"TMainForm";
    params.caption = L"Uninstall Corvane";
    params.clientWidth = 423;
    params.clientHeight = 165;
    params.position = ui::Position::ScreenCenter;
    return params;
}

// A plain file of that name does not count as a folder, nor does a path whose attributes cannot be
// read.
bool FolderExists(const std::wstring& folder) {
    const DWORD attributes = sysfile::Attributes(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Paths and system texts may hold any character: only the kind's title is split off.
void ShowError(const std::wstring& text) { ErrorDialog(PlainTextHint(mdtError, text)); }

}  // namespace

TMainForm::TMainForm() : ui::Form(MainFormParams()) {
    // The buttons' image indexes below follow this order: 0 is "ok" on "Uninstall", 1 is "cancel"
    // on "Cancel". Reordering the names swaps the pictures.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel"});
    laTitle.Create(*this,
                   {.bounds = {16, 14, 391, 20}, .caption = L"Uninstall Corvane and all associated utility programs"});
    laTitle.SetFont({.style = ui::fsBold});
    cbDelTasks.Create(*this, {.bounds = {24, 46, 383, 21}, .caption = L"Delete all existing Corvane tasks"});
    cbDelSettings.Create(*this, {.bounds = {24, 72, 383, 21}, .caption = L"Delete all Corvane settings and log files"});
    UninstBtn.Create(*this, {.bounds = {150, 114, 130, 36},
                             .caption = L"Uninstall",
                             .layout = blGlyphLeft,
                             .images = &imlGlyphs,
                             .imageIndex = 0});
    UninstBtn.SetFont({.style = ui::fsBold});
    CancelBtn.Create(*this, {.bounds = {290, 114, 117, 36},
                             .caption = L"Cancel",
                             .layout = blGlyphLeft,
                             .images = &imlGlyphs,
                             .imageIndex = 1});
    SetDefaultButton(&UninstBtn);
    SetCancelButton(&CancelBtn);
    UninstBtn.OnClick = [this] { UninstBtnClick(); };
    CancelBtn.OnClick = [this] { CancelBtnClick(); };
    OnShow = [this] { FormShow(); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
    // Comes last because it works on the image list filled above.
    FormCreate();
}

void TMainForm::FormCreate() {
    LoadDefaultZipIcons({&imlGlyphs});
    // Needed only to complete the call; the window does not use this third folder.
    std::wstring programFiles;
    GetBackupProgramFolders(AppPath, UserPath, programFiles);
    InitProgramInfo(L"Ostrop", L" - Vers. 1.5", GetCopyrightText(), 0, 3, ProgVersName, ProgVersDate);
    // With a UserPath of "D:\Data" the tasks folder is "D:\Data\Corvex\".
    JobDir = AppendPathDelimiter(UserPath) + L"Corvex\\";
    CvPath = GetBackupProgramExePath();
    // The change event set in the constructor reports only later changes of the resolution, so the
    // icons are fitted once here to the current one.
    imlGlyphs.Rescale(Dpi());
}

void TMainForm::FormShow() {
    if (CvPath.empty()) {
        ShowError(SafeFormat(_(L"\"%s\" not found on this system!"), {L"Corvex.exe"}));
        Close();
    }
    UnInstPath = FindUninstaller(PrgPath);
    if (UnInstPath.empty()) {
        ShowError(_(L"Uninstaller not found!"));
        Close();
    }
}

// A folder that does not exist counts as done and raises no error. After a partial failure the box
// names only the top folder, and the caller carries on.
void TMainForm::DeleteFolder(const std::wstring& folder) {
    if (!FolderExists(folder) || DeleteDirectoryTreeOk(folder, true)) return;
    ShowError(SafeFormat(_(L"Error deleting directory: \"%s\""), {folder}));
}

void TMainForm::UninstBtnClick() {
    // A backup program that is still running keeps its files; nothing is removed then.
    if (backupProgram_.End(kMessageSeconds) == TBackupProgramEnd::Failed) return;
    // From here on nothing is undone: a later failure leaves the earlier deletions in place.
    RemoveLogonLink();
    if (cbDelTasks.Checked()) DeleteFolder(JobDir);
    if (cbDelSettings.Checked()) DeleteFolder(AppPath);
    // The result is dropped, so leftovers in the temporary folder stay without a message, unlike
    // those of the two folders above.
    DeleteDirectoryTreeOk(GetTempDir() + L"Cv\\", true);
    DeleteUserSettingsKey();
    // The uninstaller is started, not waited for. If the start fails, the window still closes
    // after the error box and the exit code stays 0.
    if (int result = StartUninstaller(UnInstPath); result != 0)
        ShowError(SafeFormat(_(L"Starting Uninstaller failed (%s)!"), {SystemErrorMessage(result)}));
    Close();
}

void TMainForm::CancelBtnClick() {
    // Set before closing, since wWinMain reads it through ExitCode once the message loop has
    // ended.
    exitCode_ = 1;
    Close();
}
