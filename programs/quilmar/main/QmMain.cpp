// The main window's controls and the handlers of its task options.
#include "programs/quilmar/main/QmMain.h"

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "suite/controls/buttons/ButtonRow.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/ui/WinUtils.h"
#include "platform/ui/Application.h"
#include "suite/scheduling/wizard/SchedCombo.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"

namespace {

// The client size is in the same design units as the bounds in CreateControls: gbBackup, for
// example, starts at 8 and is 544 wide, which leaves 8 of the 560 at the right.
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

// The order matters. The images come first because each button looks up its image index by name
// when it is created, and FormCreate comes last so that it finds the controls and the form's
// handlers in place.
TMainForm::TMainForm() : ui::Form(MainFormParams()) {
    LoadImages();
    CreateControls();
    // The controls are made at the window's DPI already; the pictures are drawn for it here.
    ScaleForDpi(Dpi(), Dpi());
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    OnClose = [this] { FormClose(); };
    OnAfterMonitorDpiChanged = [this](int oldDpi, int newDpi) { ScaleForDpi(oldDpi, newDpi); };
    FormCreate();
}

// Defined here and not in the header because the header only forward-declares TTaskScheduleDialog,
// and the unique_ptr to it needs the complete type to delete it.
TMainForm::~TMainForm() = default;

// Creates the controls from parent to child, fits the button rows, connects the handlers and then
// brings the dependent controls into their starting state. A child's bounds are left, top, width
// and height within its parent, so a parent must exist before its children.
void TMainForm::CreateControls() {
    // Small buttons: a glyph, with their caption when they have one; command buttons: an icon
    // left of the caption.
    auto glyphButton = [&](ui::Window& parent, TNxButton& b, ui::Bounds bounds, const wchar_t* hint, const wchar_t* caption,
                           const wchar_t* glyph) {
        // A button with an empty caption, such as btDest, gets the margin -1 in place of the 4
        // that sets the glyph off from the left edge.
        b.Create(parent, {.bounds = bounds, .hint = hint, .caption = caption, .layout = blGlyphLeft, .margin = *caption ? 4 : -1,
                          .images = &imlGlyphs, .imageIndex = imlGlyphs.IndexOf(glyph)});
    };
    auto commandButton = [&](ui::Window& parent, TNxButton& b, ui::Bounds bounds, const wchar_t* hint, const wchar_t* caption,
                             const wchar_t* icon) {
        b.Create(parent, {.bounds = bounds, .hint = hint, .caption = caption, .layout = blGlyphLeft, .margin = 4,
                          .images = &imlIcons, .imageIndex = imlIcons.IndexOf(icon)});
    };
    pnTop.Create(*this, {.bounds = {0, 0, 560, 100}});
    lblProfile.Create(pnTop, {.bounds = {10, 8, 300, 16}, .caption = L"Mail profile"});
    leProfile.Create(pnTop, {.bounds = {10, 25, 430, 22}, .readOnly = true});
    glyphButton(pnTop, bbProfile, {450, 24, 100, 25}, N_(L"Select Thunderbird profile"), N_(L"Profile"), L"contact");
    lblMailDir.Create(pnTop, {.bounds = {10, 52, 300, 16}, .caption = L"Mail directory"});
    leMailDir.Create(pnTop, {.bounds = {10, 69, 430, 22}, .readOnly = true});
    glyphButton(pnTop, bbShowFiles, {450, 68, 100, 25}, N_(L"Show files"), N_(L"Files"), L"documents");

    gbBackup.Create(*this, {.bounds = {8, 104, 544, 300}, .caption = L"Backup mail data"});
    lblBackupDir.Create(gbBackup, {.bounds = {10, 20, 300, 16}, .caption = L"Backup directory"});
    leBackupDir.Create(gbBackup, {.bounds = {10, 37, 400, 22}});
    glyphButton(gbBackup, btDest, {414, 36, 36, 25}, N_(L"Select backup directory"), L"", L"dir-sel");
    glyphButton(gbBackup, btnVolume, {454, 36, 36, 25}, N_(L"Use volume name instead of drive letter"), L"", L"drive");
    glyphButton(gbBackup, btnPlaceholder, {494, 36, 36, 25}, N_(L"Insert placeholder"), L"", L"placeholder");

    // The page numbers used below follow the order of these captions, so a page inserted here
    // shifts the indexes passed to Page.
    pcOptions.Create(gbBackup, {.bounds = {10, 66, 524, 180}, .pages = {L"Settings", L"Options", L"Status window", L"Selections"}});
    ui::Panel& settings = pcOptions.Page(0);
    cbCalendar.Create(settings, {.bounds = {10, 10, 300, 20}, .caption = L"Include calendar data", .checked = true});
    rgLog.Create(settings, {.bounds = {10, 36, 200, 60}, .caption = L"Log file", .items = {N_(L"Short"), N_(L"Long")}, .itemIndex = 0, .columns = 2});
    cbNoComp.Create(settings, {.bounds = {230, 36, 260, 20}, .caption = L"No compression"});
    cbMail.Create(settings, {.bounds = {10, 106, 260, 20}, .caption = L"Send mail after backup"});
    glyphButton(settings, MailBtn, {280, 103, 90, 25}, N_(L"Settings for automatic E-Mail delivery after backup"), N_(L"Edit"), L"mail");

    ui::Panel& options = pcOptions.Page(1);
    gbEncrypt.Create(options, {.bounds = {10, 10, 240, 20}, .caption = L"Encrypt files"});
    cbFixPwd.Create(options, {.bounds = {30, 36, 200, 20}, .caption = L"Use fixed password"});
    glyphButton(options, btnCryptPassword, {240, 33, 36, 25}, N_(L"Enter fixed password for this task"), L"", L"key");
    cbSync.Create(options, {.bounds = {10, 76, 300, 20}, .caption = L"Synchronize backup directory"});
    cbSyncRecycle.Create(options, {.bounds = {30, 100, 280, 20}, .caption = L"Use Recycle Bin"});

    ui::Panel& status = pcOptions.Page(2);
    // The position of an item is its meaning: BuildStatusOptions maps it to the prompt value and
    // UpdateWaitVisibility tests for 1 and 3. Reordering the items means changing both.
    cbxStatus.Create(status, {.bounds = {10, 10, 260, 24},
                              .style = ui::ComboStyle::OwnerDrawFixed,
                              .items = {_(L"Wait for prompt"), _(L"Close automatically"), _(L"Not visible"), _(L"Wait only on error"),
                                        _(L"Not visible except on errors")},
                              .itemIndex = 1,
                              .itemHeight = 18});
    lblWait.Create(status, {.bounds = {10, 46, 140, 16}, .caption = L"Status display time:"});
    // The starting value 5 equals the default of WaitDelay, which unattended runs use instead of
    // this field.
    reWait.Create(status, {.bounds = {155, 43, 40, 22}, .hint = L"Number of seconds", .value = 5, .minValue = 1, .maxValue = 99});
    udWait.Create(status, {.bounds = {195, 43, 16, 22}});
    udWait.SetAssociate(&reWait);
    lblWaitUnit.Create(status, {.bounds = {216, 46, 20, 16}, .caption = L"s"});
    cbStatusOnTop.Create(status, {.bounds = {10, 76, 260, 20}, .caption = L"Show always on top"});

    ui::Panel& selections = pcOptions.Page(3);
    lblExcludedFiles.Create(selections, {.bounds = {10, 6, 200, 16}, .caption = L"Excluded files"});
    lbExcludedFiles.Create(selections, {.bounds = {10, 24, 200, 120}});
    // The button ends at 119 + 25 = 144, just where the list ends with 24 + 120. ScaleForDpi
    // restores this common lower edge after a change of DPI.
    glyphButton(selections, bbEditFiles, {214, 119, 36, 25}, N_(L"Edit list of files to be excluded"), L"", L"app-edit");
    lblExcludedTypes.Create(selections, {.bounds = {264, 6, 200, 16}, .caption = L"Excluded file types"});
    lbExcludedTypes.Create(selections, {.bounds = {264, 24, 200, 120}});
    glyphButton(selections, bbEditTypes, {468, 119, 36, 25}, N_(L"Edit list of file types to be excluded"), L"", L"app-edit");

    // The widths in this row and its gaps of 6 are repeated in FitButtonRows, which places the
    // buttons again; a change made only here is lost.
    commandButton(gbBackup, bbBackup, {10, 254, 130, 34}, N_(L"Start backup"), N_(L"Start backup"), L"backup-run");
    commandButton(gbBackup, bbShowLog, {146, 254, 124, 34}, N_(L"Show backup log file"), N_(L"Show log"), L"doc-view");
    commandButton(gbBackup, bbWinTask, {276, 254, 130, 34}, N_(L"Create Windows Scheduled Task"), N_(L"Scheduled task"), L"calendar");
    commandButton(gbBackup, bbBackupShortcut, {412, 254, 122, 34}, N_(L"Create Desktop shortcut to start backup"), N_(L"Shortcut"),
                  L"backup-shortcut");

    gbRestore.Create(*this, {.bounds = {8, 410, 268, 60}, .caption = L"Restore mail data"});
    commandButton(gbRestore, bbRestore, {10, 19, 170, 34}, N_(L"Start restore"), N_(L"Start restore"), L"arrow-rev-green");
    gbTools.Create(*this, {.bounds = {284, 410, 268, 60}, .caption = L"Tools"});
    commandButton(gbTools, bbMove, {10, 19, 170, 34}, N_(L"Move mail data to a different location"), N_(L"Move mail data"), L"folder-up");

    // The text is shown as it is given: it is not translated, and an ampersand in it does not mark
    // an access key.
    lblInfo.Create(*this, {.bounds = {10, 478, 300, 40}, .showAccelChar = false, .translate = false});
    commandButton(*this, bbInfo, {316, 482, 72, 34}, N_(L"Info about the program"), N_(L"Info"), L"info-blue");
    commandButton(*this, bbHelp, {392, 482, 74, 34}, N_(L"Program help"), N_(L"Help"), L"query-green");
    commandButton(*this, bbQuit, {470, 482, 82, 34}, N_(L"Quit program and save settings"), N_(L"Quit"), L"switchoff");

    FitButtonRows();

    bbProfile.OnClick = [this] { bbProfileClick(); };
    // The interactive run passes false, so the destination is RealDir and the status options come
    // from the window.
    bbBackup.OnClick = [this] { RunBackupTask(BuTaskName, false); };
    bbQuit.OnClick = [this] { bbQuitClick(); };
    bbRestore.OnClick = [this] { RestoreMailData(RealDir); };
    bbInfo.OnClick = [this] { bbInfoClick(); };
    bbHelp.OnClick = [] { ShowHelpTopic(L"cv-qmbu.html"); };
    leBackupDir.OnChange = [this] {
        // Text set by code while visible_ is false is no edit by the user: it must neither replace
        // DestDir and RealDir nor mark the task as changed.
        if (!visible_) return;
        DestDir = leBackupDir.Text();
        // DestDir keeps the text as typed, while RealDir holds the expanded path that the backup
        // and the restore work with.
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
        // The recycle option depends on synchronizing, so its tick is removed before
        // UpdateControlStates disables the box; otherwise it would stay ticked where the user
        // cannot clear it.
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
    // No handler has run yet, so the controls that depend on others are set once here from the
    // values given at creation.
    UpdateWaitVisibility();
    UpdateControlStates();
}

// Widens the window where the captions need it and then places the rows. The anchors must be set
// before the first SetClientWidth, as they are what makes the groups and the right-hand buttons
// follow the new width.
void TMainForm::FitButtonRows() {
    // What ends at the window's right edge follows it when a row widens the window.
    for (ui::Window* w : std::initializer_list<ui::Window*>{&pnTop, &leProfile, &leMailDir, &gbBackup, &leBackupDir, &pcOptions, &gbTools})
        w->SetAnchors(ui::akLeft | ui::akTop | ui::akRight);
    for (ui::Window* w : std::initializer_list<ui::Window*>{&bbProfile, &bbShowFiles, &btDest, &btnVolume, &btnPlaceholder, &bbInfo, &bbHelp, &bbQuit})
        w->SetAnchors(ui::akTop | ui::akRight);

    const std::initializer_list<TRowButton> backup{
        {&bbBackup, Scale(130)}, {&bbShowLog, Scale(124)}, {&bbWinTask, Scale(130)}, {&bbBackupShortcut, Scale(122)}};
    // With the designed widths, 130 + 124 + 130 + 122 and three gaps of 6 make 524, exactly the
    // room in the group: 544 less 10 at each side. A row that needs 20 more therefore widens the
    // window by 20, and gbBackup grows with it through its anchors.
    const int need = ButtonRowWidth(backup, Scale(6));
    const int room = gbBackup.Width() - 2 * Scale(10);
    if (need > room) SetClientWidth(ClientSize().cx + need - room);
    PlaceButtonRow(backup, Scale(10), TRowEdge::Left, Scale(6));
    PlaceButtonRow({{&bbRestore, Scale(170)}}, Scale(10), TRowEdge::Left, 0);
    PlaceButtonRow({{&bbMove, Scale(170)}}, Scale(10), TRowEdge::Left, 0);

    // The closing row grows to the left, up to the designed gap beside the program's info.
    const std::initializer_list<TRowButton> closing{{&bbInfo, Scale(72)}, {&bbHelp, Scale(74)}, {&bbQuit, Scale(82)}};
    // The client size is read again, so width gained for the backup row counts here too. By design
    // the room is 560 - 8 - (10 + 300 + 6) = 236, and the row needs 72 + 74 + 82 and two gaps of
    // 4, also 236.
    const int closingRoom = ClientSize().cx - Scale(8) - (lblInfo.Left() + lblInfo.Width() + Scale(6));
    const int closingNeed = ButtonRowWidth(closing, Scale(4));
    // lblInfo has no right anchor set here and keeps its place, so all the added width goes to the
    // closing row.
    if (closingNeed > closingRoom) SetClientWidth(ClientSize().cx + closingNeed - closingRoom);
    // Placed last because its right edge is measured from the final client width.
    PlaceButtonRow(closing, ClientSize().cx - Scale(8), TRowEdge::Right, Scale(4));
}

// Derives the enabled state of dependent controls from the check boxes alone, so it can be called
// at any time. The password button needs both encryption and the fixed password to be ticked.
void TMainForm::UpdateControlStates() {
    cbSyncRecycle.SetEnabled(cbSync.Checked());
    cbFixPwd.SetEnabled(gbEncrypt.Checked());
    btnCryptPassword.SetEnabled(gbEncrypt.Checked() && cbFixPwd.Checked());
}

// The seconds are shown just for the modes in which BuildStatusOptions passes them on, 1 (close
// automatically) and 3 (wait only on error); the two conditions must stay the same.
void TMainForm::UpdateWaitVisibility() {
    int i = cbxStatus.ItemIndex();
    bool show = i == 1 || i == 3;
    for (ui::Window* w : std::initializer_list<ui::Window*>{&lblWait, &reWait, &udWait, &lblWaitUnit}) w->SetVisible(show);
}

void TMainForm::bbInfoClick() {
    RECT r{};
    // Gives screen coordinates, from which the dialog is placed 30 pixels to the right of the
    // button's left edge.
    GetWindowRect(bbInfo.Handle(), &r);
    InfoDialogAt({r.left + 30, r.top}, GetProgramInfoText(CvPath, ProgVersDate, 3));
}

void TMainForm::bbQuitClick() {
    // The task is saved before the close, while the controls still hold the values to be written.
    if (Changed) WriteBackupTask(BuTaskName, false);
    Close();
}

// Calls must come in pairs, false and then true. A second call with false would record the
// controls as already disabled, and the next call with true would then leave them so.
void TMainForm::SetCommandsEnabled(bool enabled) {
    if (!enabled) {
        disabledDuringWait_.clear();
        // Disabling a container also keeps input from the controls inside it, so the groups stand
        // for their children, whose own enabled states are left alone.
        for (ui::Window* w : std::initializer_list<ui::Window*>{&pnTop, &gbBackup, &gbRestore, &gbTools, &bbInfo, &bbHelp, &bbQuit}) {
            disabledDuringWait_.push_back({w, w->Enabled()});
            w->SetEnabled(false);
        }
        return;
    }
    // Each control gets back the state it had before, so one that was already disabled does not
    // become usable through the wait.
    for (auto& [w, wasEnabled] : disabledDuringWait_) w->SetEnabled(wasEnabled);
    disabledDuringWait_.clear();
}
