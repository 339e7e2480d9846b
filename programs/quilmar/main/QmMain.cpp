// The main window's controls and the handlers of its task options.
#include "programs/quilmar/main/QmMain.h"

#include "platform/i18n/Translate.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/ui/WinUtils.h"
#include "platform/ui/Application.h"
#include "suite/scheduling/wizard/SchedCombo.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"

namespace {

ui::FormParams MainFormParams() {
    ui::FormParams params;
    params.className = TMainForm::kClassName;
    params.caption = L"Backup and restore Thunderbird mail data";
    params.clientWidth = 560;
    params.clientHeight = 530;
    params.border = ui::Border::Single;
    params.minimizeBox = true;
    params.keyPreview = true;
    params.position = ui::Position::ScreenCenter;
    return params;
}

}  // namespace

TMainForm::TMainForm() : ui::Form(MainFormParams()) {
    CreateControls();
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    OnClose = [this] { FormClose(); };
    OnAfterMonitorDpiChanged = [this](int oldDpi, int newDpi) { ScaleComboItemHeights(*this, oldDpi, newDpi); };
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateControls() {
    pnTop.Create(*this, {.bounds = {0, 0, 560, 100}});
    lblProfile.Create(pnTop, {.bounds = {10, 8, 300, 16}, .caption = L"Mail profile"});
    leProfile.Create(pnTop, {.bounds = {10, 25, 430, 22}, .readOnly = true});
    bbProfile.Create(pnTop, {.bounds = {450, 24, 100, 25}, .hint = L"Select Thunderbird profile", .caption = L"Profile"});
    lblMailDir.Create(pnTop, {.bounds = {10, 52, 300, 16}, .caption = L"Mail directory"});
    leMailDir.Create(pnTop, {.bounds = {10, 69, 430, 22}, .readOnly = true});
    bbShowFiles.Create(pnTop, {.bounds = {450, 68, 100, 25}, .hint = L"Show files", .caption = L"Files"});

    gbBackup.Create(*this, {.bounds = {8, 104, 544, 300}, .caption = L"Backup mail data"});
    lblBackupDir.Create(gbBackup, {.bounds = {10, 20, 300, 16}, .caption = L"Backup directory"});
    leBackupDir.Create(gbBackup, {.bounds = {10, 37, 400, 22}});
    btDest.Create(gbBackup, {.bounds = {414, 36, 30, 24}, .hint = L"Select backup directory", .caption = L"..."});
    btnVolume.Create(gbBackup, {.bounds = {448, 36, 40, 24}, .hint = L"Use volume name instead of drive letter", .caption = L"Vol"});
    btnPlaceholder.Create(gbBackup, {.bounds = {492, 36, 40, 24}, .hint = L"Insert placeholder", .caption = L"%"});

    pcOptions.Create(gbBackup, {.bounds = {10, 66, 524, 180}, .pages = {L"Settings", L"Options", L"Status window", L"Selections"}});
    ui::Panel& settings = pcOptions.Page(0);
    cbCalendar.Create(settings, {.bounds = {10, 10, 300, 20}, .caption = L"Include calendar data", .checked = true});
    rgLog.Create(settings, {.bounds = {10, 36, 200, 60}, .caption = L"Log file", .items = {L"Short", L"Long"}, .itemIndex = 0, .columns = 2});
    cbNoComp.Create(settings, {.bounds = {230, 36, 260, 20}, .caption = L"No compression"});
    cbMail.Create(settings, {.bounds = {10, 106, 260, 20}, .caption = L"Send mail after backup"});
    MailBtn.Create(settings, {.bounds = {280, 103, 90, 25}, .hint = L"Settings for automatic E-Mail delivery after backup", .caption = L"Edit"});

    ui::Panel& options = pcOptions.Page(1);
    gbEncrypt.Create(options, {.bounds = {10, 10, 240, 20}, .caption = L"Encrypt files"});
    cbFixPwd.Create(options, {.bounds = {30, 36, 200, 20}, .caption = L"Use fixed password"});
    btnCryptPassword.Create(options, {.bounds = {240, 33, 90, 25}, .hint = L"Enter fixed password for this task", .caption = L"Password"});
    cbSync.Create(options, {.bounds = {10, 76, 300, 20}, .caption = L"Synchronize backup directory"});
    cbSyncRecycle.Create(options, {.bounds = {30, 100, 280, 20}, .caption = L"Use Recycle Bin"});

    ui::Panel& status = pcOptions.Page(2);
    cbxStatus.Create(status, {.bounds = {10, 10, 260, 24},
                              .style = ui::ComboStyle::OwnerDrawFixed,
                              .items = {L"Wait for prompt", L"Close automatically", L"Not visible", L"Wait only on error",
                                        L"Not visible except on errors"},
                              .itemIndex = 1,
                              .itemHeight = 18});
    lblWait.Create(status, {.bounds = {10, 46, 140, 16}, .caption = L"Status display time:"});
    reWait.Create(status, {.bounds = {155, 43, 40, 22}, .hint = L"Number of seconds", .value = 5, .minValue = 1, .maxValue = 99});
    udWait.Create(status, {.bounds = {195, 43, 16, 22}});
    udWait.SetAssociate(&reWait);
    lblWaitUnit.Create(status, {.bounds = {216, 46, 20, 16}, .caption = L"s"});
    cbStatusOnTop.Create(status, {.bounds = {10, 76, 260, 20}, .caption = L"Show always on top"});

    ui::Panel& selections = pcOptions.Page(3);
    lblExcludedFiles.Create(selections, {.bounds = {10, 6, 200, 16}, .caption = L"Excluded files"});
    lbExcludedFiles.Create(selections, {.bounds = {10, 24, 200, 120}});
    bbEditFiles.Create(selections, {.bounds = {214, 24, 40, 25}, .hint = L"Edit list of files to be excluded", .caption = L"..."});
    lblExcludedTypes.Create(selections, {.bounds = {264, 6, 200, 16}, .caption = L"Excluded file types"});
    lbExcludedTypes.Create(selections, {.bounds = {264, 24, 200, 120}});
    bbEditTypes.Create(selections, {.bounds = {468, 24, 40, 25}, .hint = L"Edit list of file types to be excluded", .caption = L"..."});

    bbBackup.Create(gbBackup, {.bounds = {10, 256, 130, 30}, .hint = L"Start backup", .caption = L"Start backup"});
    bbShowLog.Create(gbBackup, {.bounds = {150, 256, 120, 30}, .hint = L"Show backup log file", .caption = L"Show log"});
    bbWinTask.Create(gbBackup, {.bounds = {280, 256, 120, 30}, .hint = L"Create Windows Scheduled Task", .caption = L"Scheduled task"});
    bbBackupShortcut.Create(gbBackup, {.bounds = {410, 256, 124, 30}, .hint = L"Create Desktop shortcut to start backup", .caption = L"Shortcut"});

    gbRestore.Create(*this, {.bounds = {8, 410, 268, 60}, .caption = L"Restore mail data"});
    bbRestore.Create(gbRestore, {.bounds = {10, 20, 140, 30}, .hint = L"Start restore", .caption = L"Start restore"});
    gbTools.Create(*this, {.bounds = {284, 410, 268, 60}, .caption = L"Tools"});
    bbMove.Create(gbTools, {.bounds = {10, 20, 140, 30}, .hint = L"Move mail data to a different location", .caption = L"Move mail data"});

    lblInfo.Create(*this, {.bounds = {10, 478, 300, 40}, .showAccelChar = false, .translate = false});
    bbInfo.Create(*this, {.bounds = {320, 484, 70, 30}, .hint = L"Info about the program", .caption = L"Info"});
    bbHelp.Create(*this, {.bounds = {396, 484, 70, 30}, .hint = L"Program help", .caption = L"Help"});
    bbQuit.Create(*this, {.bounds = {472, 484, 80, 30}, .hint = L"Quit program and save settings", .caption = L"Quit"});

    bbProfile.OnClick = [this] { bbProfileClick(); };
    bbBackup.OnClick = [this] { RunBackupTask(BuTaskName, false); };
    bbQuit.OnClick = [this] { bbQuitClick(); };
    bbRestore.OnClick = [this] { RestoreMailData(RealDir); };
    bbInfo.OnClick = [this] { bbInfoClick(); };
    bbHelp.OnClick = [] { ShowHelpTopic(L"cv-qmbu.html"); };
    leBackupDir.OnChange = [this] {
        if (!visible_) return;
        DestDir = leBackupDir.Text();
        RealDir = ExpandVolumePath(DestDir, true);
        SetChanged();
    };
    cbCalendar.OnClick = [this] { SetChanged(); };
    rgLog.OnClick = [this] { SetChanged(); };
    cbNoComp.OnClick = [this] { SetChanged(); };
    cbMail.OnClick = [this] { cbMailClick(); };
    MailBtn.OnClick = [this] { MailBtnClick(); };
    gbEncrypt.OnClick = [this] { gbEncryptClick(); };
    cbFixPwd.OnClick = [this] { cbFixPwdClick(); };
    btnCryptPassword.OnClick = [this] { btnCryptPasswordClick(); };
    bbBackupShortcut.OnClick = [this] { bbBackupShortcutClick(); };
    bbWinTask.OnClick = [this] { bbWinTaskClick(); };
    bbMove.OnClick = [this] { bbMoveClick(); };
    btDest.OnClick = [this] { btDestClick(); };
    btnVolume.OnClick = [this] { btnVolumeClick(); };
    btnPlaceholder.OnClick = [this] { btnPlaceholderClick(); };
    bbShowFiles.OnClick = [this] { bbShowFilesClick(); };
    bbShowLog.OnClick = [this] { bbShowLogClick(); };
    bbEditFiles.OnClick = [this] { bbEditFilesClick(); };
    bbEditTypes.OnClick = [this] { bbEditTypesClick(); };
    cbSync.OnClick = [this] {
        SyncMode = cbSync.Checked() ? 1 : 0;
        if (!cbSync.Checked()) cbSyncRecycle.SetChecked(false);
        UpdateControlStates();
        SetChanged();
    };
    cbSyncRecycle.OnClick = [this] { SetChanged(); };
    cbxStatus.OnChange = [this] {
        UpdateWaitVisibility();
        SetChanged();
    };
    reWait.OnChange = [this] {
        if (visible_) SetChanged();
    };
    // Each status item is drawn in the style's colours with a blank before its text.
    UseBlankPrefixedItems(cbxStatus);
    UpdateWaitVisibility();
    UpdateControlStates();
}

void TMainForm::UpdateControlStates() {
    cbSyncRecycle.SetEnabled(cbSync.Checked());
    cbFixPwd.SetEnabled(gbEncrypt.Checked());
    btnCryptPassword.SetEnabled(gbEncrypt.Checked() && cbFixPwd.Checked());
}

void TMainForm::UpdateWaitVisibility() {
    int i = cbxStatus.ItemIndex();
    bool show = i == 1 || i == 3;
    for (ui::Window* w : std::initializer_list<ui::Window*>{&lblWait, &reWait, &udWait, &lblWaitUnit}) w->SetVisible(show);
}

void TMainForm::bbInfoClick() {
    RECT r{};
    GetWindowRect(bbInfo.Handle(), &r);
    InfoDialogAt({r.left + 30, r.top}, GetProgramInfoText(CvPath, ProgVersDate, 3));
}

void TMainForm::bbQuitClick() {
    if (Changed) WriteBackupTask(BuTaskName, false);
    Close();
}

void TMainForm::SetCommandsEnabled(bool enabled) {
    if (!enabled) {
        disabledDuringWait_.clear();
        for (ui::Window* w : std::initializer_list<ui::Window*>{&pnTop, &gbBackup, &gbRestore, &gbTools, &bbInfo, &bbHelp, &bbQuit}) {
            disabledDuringWait_.push_back({w, w->Enabled()});
            w->SetEnabled(false);
        }
        return;
    }
    for (auto& [w, wasEnabled] : disabledDuringWait_) w->SetEnabled(wasEnabled);
    disabledDuringWait_.clear();
}
