/*
 * Builds the main window and moves one backup group at a time between the starter's settings and
 * the controls. TaskIndex names the group on show: ShowGroup fills the controls from it and
 * StoreGroup writes them back, so picking another group in the list stores the old one before the
 * new one appears. While running_ is set, the inputs for groups and tasks are disabled, a list
 * change is undone and closing is put off. Closing stores the shown group and then saves all
 * settings to the ini file.
 */
#include "programs/lunsett/main/LsMainForm.h"

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/ui/look/Palette.h"
#include "platform/win32/Handles.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/ui/StyleUtils.h"
#include "suite/core/ui/WinUtils.h"

namespace lunsett {
namespace {

ui::FormParams MainFormParams() {
    ui::FormParams params;
    params.className = TMainForm::kClassName;
    params.caption = L"Start Corvane under different user account";
    params.clientWidth = 600;
    params.clientHeight = 560;
    params.border = ui::Border::Single;
    params.minimizeBox = true;
    params.keyPreview = true;
    params.position = ui::Position::ScreenCenter;
    return params;
}

// Takes a number only if the whole text was read: "12" gives 12, while "12x", "7 " and empty text
// give `def`. Text beyond the range of long is capped by wcstol at its limit.
int IntOf(const ui::Edit& edit, int def) {
    const std::wstring text = edit.Text();
    wchar_t* end = nullptr;
    long n = std::wcstol(text.c_str(), &end, 10);
    return text.empty() || *end ? def : static_cast<int>(n);
}

// An empty name counts as missing and is not looked up at all. A plain file of that name does not
// count as a directory either.
bool DirectoryExists(const std::wstring& dir) {
    const DWORD attr = dir.empty() ? INVALID_FILE_ATTRIBUTES : sysfile::Attributes(dir);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TMainForm::TMainForm(TStarter& starter) : ui::Form(MainFormParams()), starter_(starter) {
    // The controls have to exist before the handlers are connected and before anything below
    // touches the window.
    CreateControls();
    ConnectHandlers();
    JobDir = AppendPathDelimiter(starter_.UserPath) + L"Corvex\\";
    TaskSchedStatus = CreateWinTaskScheduler(TaskScheduler);
    // After a failure the pointer is empty, which FormShow tests before it hands the scheduler to
    // the dialog; TaskSchedStatus keeps the reason.
    if (FAILED(TaskSchedStatus)) TaskScheduler.reset();
    // The wizard edits one of Lunsett's tasks through the same group dialog.
    TaskScheduleDialog.SetGroupDialog([this](const std::wstring& title, const std::wstring& caption, bool showLock,
                                             const std::wstring& groups, std::wstring& name, std::wstring& cmdLine,
                                             const std::wstring& okCaption) {
        return ShortcutDialog.Execute(title, caption, showLock, groups, name, cmdLine, okCaption);
    });
    SetDarkStyleName(L"Windows10 Dark");
    // The start option forces dark mode. Without it the DarkMode entry of the configuration only
    // lets the window follow the system's mode.
    if (starter_.Options.UseDarkMode)
        SetDarkMode(true);
    else if (ReadIniFileBool(CfgFileName, L"Config", L"DarkMode", false))
        ApplySystemDarkMode();
    RestorePosition();
    OnShow = [this] { FormShow(); };
    OnKeyDown = [this](WORD key, bool& handled) { FormKeyDown(key, handled); };
    OnCloseQuery = [this](bool& canClose) {
        if (running_) {
            // Closing now would destroy the window under the waiting run; it closes afterwards.
            closeWhenDone_ = true;
            canClose = false;
        }
    };
    OnClose = [this] {
        // The controls of the shown group go into the settings first; saved in the other order,
        // the last edits would be missing from the file.
        StoreGroup();
        SaveStarterSettings();
    };
    OnAfterMonitorDpiChanged = [this](int oldDpi, int newDpi) { ScaleComboItemHeights(*this, oldDpi, newDpi); };
}

TMainForm::~TMainForm() = default;

void TMainForm::RestorePosition() {
    const TStarterSettings& s = starter_.Settings;
    // CW_USEDEFAULT in either coordinate stands for no saved place; the window then stays centred
    // on the screen as the form parameters say.
    if (s.top == CW_USEDEFAULT || s.left == CW_USEDEFAULT) return;
    // The centring has to be switched off, or it would compete with the coordinates set next.
    SetPosition(ui::Position::Designed);
    SetLeftTop(s.left, s.top);
    // A place saved with another monitor arrangement would put the window out of reach.
    RECT r{};
    GetWindowRect(Handle(), &r);
    // The rectangle is read back after the move, so its real size counts when it is fitted to the
    // nearest monitor.
    const POINT at = KeepRectOnMonitor(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), r);
    SetLeftTop(at.x, at.y);
}

void TMainForm::RememberPosition() {
    TStarterSettings& s = starter_.Settings;
    // A minimised window has no place of its own: the last one is kept.
    if (!IsIconic(Handle())) {
        RECT r{};
        GetWindowRect(Handle(), &r);
        s.top = r.top;
        s.left = r.left;
    }
    const SIZE client = ClientSize();
    s.height = client.cy;
    s.width = client.cx;
}

// Creates the controls with bounds in design pixels. Creation order is also the Tab order, so a
// control has to be inserted where the keyboard should reach it, not just where it looks right.
void TMainForm::CreateControls() {
    laGroups.Create(*this, {.bounds = {10, 10, 200, 16}, .caption = L"Group name:"});
    cbTasks.Create(*this, {.bounds = {10, 28, 250, 24}, .hint = L"Group name", .style = ui::ComboStyle::OwnerDrawFixed,
                           .itemHeight = 18, .dropDownCount = 15});
    bbNewGroup.Create(*this, {.bounds = {266, 27, 30, 25}, .hint = L"Add new group", .caption = L"+"});
    bbEditGroups.Create(*this, {.bounds = {300, 27, 30, 25}, .hint = L"Edit group list", .caption = L"..."});

    laTasks.Create(*this, {.bounds = {10, 60, 200, 16}, .caption = L"Backup tasks:"});
    lbTasks.Create(*this, {.bounds = {10, 78, 240, 150}, .hint = L"Selected backup tasks"});
    lbTasks.SelectedText = RGB(0, 0, 0x80);       // navy
    // A COLORREF holds blue, green and red from high to low: F0, CA and A6 are RGB(166, 202, 240).
    lbTasks.SelectedBack = 0x00F0CAA6;            // light blue
    bbAddTask.Create(*this, {.bounds = {256, 78, 74, 24}, .hint = L"Add backup task to list", .caption = L"Add"});
    bbRemTask.Create(*this, {.bounds = {256, 104, 74, 24}, .hint = L"Remove backup task from list", .caption = L"Remove"});
    UpBtn.Create(*this, {.bounds = {256, 130, 74, 24}, .hint = L"Move backup task one up", .caption = L"Up"});
    DownBtn.Create(*this, {.bounds = {256, 156, 74, 24}, .hint = L"Move backup task one down", .caption = L"Down"});
    bbEditTask.Create(*this, {.bounds = {256, 182, 74, 24}, .hint = L"Edit backup task", .caption = L"Edit"});
    bbShowCvLog.Create(*this, {.bounds = {256, 208, 74, 24}, .hint = L"Show backup log file", .caption = L"Log"});

    laAccount.Create(*this, {.bounds = {345, 10, 240, 16}, .caption = L"User account:"});
    edAccount.Create(*this, {.bounds = {345, 28, 245, 22}, .hint = L"User account"});
    gbPassword.Create(*this, {.bounds = {345, 58, 245, 70}, .caption = L"Password"});
    // The group box is the parent of the two buttons and of btnUserPwd: their bounds count from
    // its corner, and disabling the box in SetRunning keeps input from them too.
    rbPwdPrompt.Create(gbPassword, {.bounds = {10, 20, 190, 20}, .caption = L"Prompt for password", .checked = true});
    rbPwdFixed.Create(gbPassword, {.bounds = {10, 44, 190, 20}, .caption = L"Use fixed password"});
    btnUserPwd.Create(gbPassword, {.bounds = {205, 40, 32, 25}, .hint = L"Enter fixed password for user account",
                                   .caption = L"..."});
    cbRunAs.Create(*this, {.bounds = {345, 136, 245, 20}, .caption = L"Run as administrator"});

    // The position of an item is the number stored in the group's Status, and rgStatusClick tests
    // 1 and 3. Items may be renamed but not reordered.
    rgStatus.Create(*this, {.bounds = {10, 240, 320, 130}, .caption = L"Status window",
                            .items = {N_(L"None"), N_(L"Close automatically"), N_(L"Always wait for prompt"),
                                      N_(L"Wait for prompt only on errors"), N_(L"Show only on errors")},
                            .itemIndex = 1});
    laWait.Create(*this, {.bounds = {10, 380, 140, 16}, .caption = L"Status display time:"});
    reWait.Create(*this, {.bounds = {155, 377, 40, 22}, .hint = L"Number of seconds", .value = 5, .minValue = 1,
                          .maxValue = 99});
    udWait.Create(*this, {.bounds = {195, 377, 16, 22}});
    udWait.SetAssociate(&reWait);
    laWaitUnit.Create(*this, {.bounds = {216, 380, 20, 16}, .caption = L"s"});

    cbSplash.Create(*this, {.bounds = {345, 166, 245, 20}, .caption = L"No splash screen"});
    cbSound.Create(*this, {.bounds = {345, 190, 245, 20}, .caption = L"Play sound"});
    cbParallel.Create(*this, {.bounds = {345, 214, 245, 20}, .caption = L"Parallel processing of tasks"});
    cbDelay.Create(*this, {.bounds = {345, 240, 160, 20}, .caption = L"Delay between tasks"});
    // The minimum of 0 means no delay; UpdateDelayControls reads the tick of cbDelay from it.
    reDelay.Create(*this, {.bounds = {510, 238, 50, 22}, .hint = L"Number of seconds", .minValue = 0, .maxValue = 3600});
    udDelay.Create(*this, {.bounds = {560, 238, 16, 22}, .increment = 5});
    udDelay.SetAssociate(&reDelay);
    laDelayUnit.Create(*this, {.bounds = {580, 241, 10, 16}, .caption = L"s"});
    laLogDir.Create(*this, {.bounds = {345, 270, 245, 16}, .caption = L"Directory for log files:"});
    edLogDir.Create(*this, {.bounds = {345, 288, 205, 22}});
    bbLogDir.Create(*this, {.bounds = {556, 287, 34, 24}, .hint = L"Select log directory", .caption = L"..."});
    cbMail.Create(*this, {.bounds = {345, 320, 245, 20}, .caption = L"Send mail on errors"});
    CreateDialogControls();  // under the mail box: Tab comes to them before the rows below

    btnStart.Create(*this, {.bounds = {10, 420, 140, 30}, .hint = L"Start backup group immediately", .caption = L"Start backup"});
    bbNewWinTask.Create(*this, {.bounds = {160, 420, 140, 30}, .hint = L"Create Windows Scheduled Task",
                                .caption = L"Scheduled task"});
    bbEditWinTask.Create(*this, {.bounds = {310, 420, 140, 30}, .hint = L"Edit Windows scheduled task",
                                 .caption = L"Edit scheduled task"});
    bbDesktop.Create(*this, {.bounds = {460, 420, 130, 30}, .hint = L"Create Desktop shortcut to start backups",
                             .caption = L"Shortcut"});
    bbShowLog.Create(*this, {.bounds = {10, 460, 140, 30}, .hint = L"Show Lunsett log file", .caption = L"Show log"});
    bbInfo.Create(*this, {.bounds = {310, 460, 80, 30}, .hint = L"Info about the program", .caption = L"Info"});
    bbHelp.Create(*this, {.bounds = {400, 460, 80, 30}, .hint = L"Program help", .caption = L"Help"});
    btnQuit.Create(*this, {.bounds = {490, 460, 100, 30}, .hint = L"Quit program and save settings", .caption = L"Quit"});
    laVersion.Create(*this, {.bounds = {10, 530, 580, 16}, .showAccelChar = false, .translate = false});
}

void TMainForm::ConnectHandlers() {
    // At this point the list already has the new index while TaskIndex still has the old one.
    // StoreGroup therefore writes the controls to the group being left, and only then does
    // ShowGroup overwrite them.
    cbTasks.OnChange = [this] {
        // A change that reaches the list during a run (a posted message) is undone.
        if (running_) {
            cbTasks.SetItemIndex(TaskIndex);
            return;
        }
        StoreGroup();
        ShowGroup(cbTasks.ItemIndex());
    };
    cbTasks.OnDrawItem = [this](const DRAWITEMSTRUCT& item) { DrawGroupItem(item); };
    bbNewGroup.OnClick = [this] { bbNewGroupClick(); };
    bbEditGroups.OnClick = [this] { bbEditGroupsClick(); };
    bbAddTask.OnClick = [this] { bbAddTaskClick(); };
    bbRemTask.OnClick = [this] { bbRemTaskClick(); };
    UpBtn.OnClick = [this] { UpBtnClick(); };
    DownBtn.OnClick = [this] { DownBtnClick(); };
    lbTasks.OnDblClick = [this] { lbTasksDblClick(); };
    bbEditTask.OnClick = [this] { lbTasksDblClick(); };
    bbShowCvLog.OnClick = [this] { bbShowCvLogClick(); };
    btnUserPwd.OnClick = [this] { btnUserPwdClick(); };
    // Acts only when the button ends up checked, so being switched off by the other choice does
    // not ask for a password.
    rbPwdFixed.OnClick = [this] {
        if (rbPwdFixed.Checked()) rbPwdFixedClick();
    };
    rbPwdPrompt.OnClick = [this] {
        // Choosing the prompt forgets the fixed password; StoreGroup will then write an empty one
        // to the group.
        if (rbPwdPrompt.Checked()) UserPwd.clear();
    };
    rgStatus.OnClick = [this] { rgStatusClick(); };
    cbParallel.OnClick = [this] { UpdateDelayControls(); };
    cbDelay.OnClick = [this] { cbDelayClick(); };
    bbLogDir.OnClick = [this] { bbLogDirClick(); };
    btnStart.OnClick = [this] { bbStartClick(); };
    bbNewWinTask.OnClick = [this] { bbNewWinTaskClick(); };
    bbEditWinTask.OnClick = [this] { bbEditWinTaskClick(); };
    bbDesktop.OnClick = [this] { bbDesktopClick(); };
    bbShowLog.OnClick = [this] { bbShowLogClick(); };
    bbInfo.OnClick = [this] { bbInfoClick(); };
    bbHelp.OnClick = [] { ShowHelpTopic(L"cv-starter.html"); };
    // Quitting takes the normal closing path, so it is put off during a run and saves the settings
    // like any other close.
    btnQuit.OnClick = [this] { Close(); };
}

// Fills the window when it is shown: version line, scheduler, dialogs, group list and finally the
// group to start with. There is at least one group afterwards, which ShowGroup needs.
void TMainForm::FormShow() {
    laVersion.SetText(VersionInfo.InternalName + GetBitnessSuffix() + L" (" + GetProgramVersionText(3, L"") + L")");
    if (TaskScheduler) TaskScheduleDialog.InitTaskScheduler(TaskScheduler.get());
    ShowDialogs();
    auto& groups = starter_.Settings.groups;
    // Without saved groups an empty one is made, since the controls always edit some existing
    // group.
    if (groups.empty()) {
        TTaskProperties group(L"");
        group.Desc = _(L"New group");
        groups.push_back(group);
    }
    cbTasks.Clear();
    for (const TTaskProperties& g : groups) cbTasks.Add(g.Desc);
    // A group named in the start options goes before the one saved last. This may be a reference
    // to Settings.lastTask, which ShowGroup rewrites, so the search has to come first.
    const std::wstring& first = starter_.Options.LastTask.empty() ? starter_.Settings.lastTask : starter_.Options.LastTask;
    int index = FindGroup(groups, first);
    cbMail.SetChecked(starter_.Settings.mail.Enabled);
    // A name that no longer exists gives a negative index, and the first group is shown instead.
    ShowGroup(index < 0 ? 0 : index);
}

// The access is range-checked: a TaskIndex of -1 becomes a huge size_t and throws instead of
// reading outside the vector.
TTaskProperties& TMainForm::CurrentGroup() { return starter_.Settings.groups.at(static_cast<size_t>(TaskIndex)); }

// Makes the group at `index` current and copies its properties to the controls. What the controls
// held before is overwritten, so edits that matter have to be stored earlier. A negative index,
// such as an empty selection in the list, changes nothing.
void TMainForm::ShowGroup(int index) {
    if (index < 0) return;
    TaskIndex = index;
    TTaskProperties& g = CurrentGroup();
    starter_.Settings.lastTask = g.Desc;
    cbTasks.SetItemIndex(index);
    edLogDir.SetText(g.AltLogDir);
    // The backup log can be opened only if the group's own log directory exists and no run is
    // active.
    bbShowCvLog.SetEnabled(DirectoryExists(g.AltLogDir) && !running_);
    edAccount.SetText(g.User);
    UserPwd = g.Pwd;
    // Without a password only the prompt is possible. The group itself is corrected here, not just
    // the display.
    if (g.Pwd.empty()) g.PwdPrompt = true;
    rbPwdPrompt.SetChecked(g.PwdPrompt);
    rbPwdFixed.SetChecked(!g.PwdPrompt);
    rgStatus.SetItemIndex(g.Status);
    cbSplash.SetChecked(g.NoSplash);
    cbSound.SetChecked(g.PlaySoundW);
    cbParallel.SetChecked(g.ParProc);
    cbRunAs.SetChecked(g.RunAs);
    reDelay.SetValue(g.StartDelay);
    reWait.SetValue(g.Delay);
    lbTasks.Clear();
    for (const auto& t : g.Tasks) lbTasks.AddChecked(t.file, t.enabled);
    // Selecting the first task lets the task buttons work at once; an empty list stays without a
    // selection.
    if (!g.Tasks.empty()) lbTasks.SetItemIndex(0);
    // Both calls derive visibility, enabling and the delay tick from the values set above, so they
    // have to come last.
    rgStatusClick();
    UpdateDelayControls();
}

// Copies the controls back to the current group, the reverse of ShowGroup. It changes only the
// settings in memory; SaveStarterSettings writes them to the file.
void TMainForm::StoreGroup() {
    if (TaskIndex < 0) return;
    TTaskProperties& g = CurrentGroup();
    starter_.Settings.lastTask = g.Desc;
    g.AltLogDir = edLogDir.Text();
    g.User = edAccount.Text();
    g.Pwd = UserPwd;
    // An empty password forces the prompt even if the fixed choice is checked, the same rule
    // ShowGroup applies when loading.
    g.PwdPrompt = rbPwdPrompt.Checked() || g.Pwd.empty();
    g.Status = rgStatus.ItemIndex();
    g.NoSplash = cbSplash.Checked();
    g.PlaySoundW = cbSound.Checked();
    g.ParProc = cbParallel.Checked();
    g.RunAs = cbRunAs.Checked();
    // The tick decides: with the box cleared, 0 is stored even if the field still says 20.
    // Unreadable text also counts as 0.
    g.StartDelay = cbDelay.Checked() ? IntOf(reDelay, 0) : 0;
    // Unreadable text gives 5 seconds, the value the field was created with.
    g.Delay = IntOf(reWait, 5);
    // The task list is rebuilt as a whole, so order, ticks and removals all come over from
    // lbTasks; without clearing, each call would append the tasks again.
    g.ClearTasks();
    for (int i = 0; i < lbTasks.Count(); ++i) g.AddTask(lbTasks.Item(i), lbTasks.IsChecked(i));
    // Mail belongs to the settings as a whole, not to the group, so this tick is the same
    // whichever group is shown.
    starter_.Settings.mail.Enabled = cbMail.Checked();
}

// A delay is offered only with parallel processing and outside a run. The tick is derived from the
// field, never the reverse: 20 ticks the box, 0 or unreadable text clears it.
void TMainForm::UpdateDelayControls() {
    cbDelay.SetEnabled(cbParallel.Checked() && !running_);
    reDelay.SetEnabled(cbParallel.Checked() && !running_);
    udDelay.SetEnabled(reDelay.Enabled());
    cbDelay.SetChecked(IntOf(reDelay, 0) > 0);
}

void TMainForm::SaveStarterSettings() {
    try {
        // The place of the window has to be in the settings before WriteStarterSettings writes
        // them.
        RememberPosition();
        auto ini = TUnicodeIniFile::CreateForWrite(starter_.IniName, false);
        ini->WriteProgramInfo(L"Program", VersionInfo.InternalName);
        ini->WriteProgramInfo(L"Version", VersionInfo.Version);
        WriteStarterSettings(*ini, starter_.Settings);
        // The changes reach the file only here, so an error in any step before leaves the former
        // file as it was.
        ini->Commit();
    } catch (const rtl::Exception& e) {
        // Nothing of the file is written, whatever failed: not only a password, every change of
        // groups, tasks and options since the last save is missing from it.
        const std::wstring text = SafeFormat(
            _(L"The settings (groups, tasks and options) were not saved to \"%s\":\r\n%s"), {starter_.IniName, e.Message()});
        ErrorDialog(PlainTextHint(mdtError, text));
    }
}

// Sets the flag and disables what could change the groups or start a second run.
// UpdateDelayControls, ShowGroup, the handler of cbTasks and the close query read the same flag,
// so they keep to it without being listed here.
void TMainForm::SetRunning(bool running) {
    running_ = running;
    for (ui::Window* w : std::initializer_list<ui::Window*>{
             &cbTasks, &bbNewGroup, &bbEditGroups, &lbTasks, &bbAddTask, &bbRemTask, &UpBtn, &DownBtn, &bbEditTask,
             &btnStart, &edAccount, &gbPassword, &bbNewWinTask, &bbEditWinTask, &bbDesktop})
        w->SetEnabled(!running);
}

// Paints one entry of cbTasks in the colours of the current palette, which gives the owner-drawn
// list the same look in light and dark mode.
void TMainForm::DrawGroupItem(const DRAWITEMSTRUCT& item) {
    const ui::Palette& palette = ui::CurrentPalette();
    // The closed field of the combo box is drawn through here as well; it never gets the
    // highlight, only entries of the opened list do.
    const bool edit = (item.itemState & ODS_COMBOBOXEDIT) != 0;
    const bool selected = !edit && (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const w32::Brush brush(CreateSolidBrush(selected ? palette.highlight : palette.window));
    FillRect(item.hDC, &item.rcItem, brush.Get());
    // With no entry selected itemID is (UINT)-1, negative after the cast. The background is
    // painted by then, so just the text is skipped.
    if (static_cast<int>(item.itemID) < 0) return;
    SetBkMode(item.hDC, TRANSPARENT);
    // Disabled goes before selected, so a disabled entry is grey even on the highlight.
    SetTextColor(item.hDC, disabled ? palette.grayText : selected ? palette.highlightText : palette.windowText);
    const std::wstring text = L" " + cbTasks.Item(static_cast<int>(item.itemID));
    RECT r = item.rcItem;
    // DT_NOPREFIX shows an ampersand in a group name instead of underlining the character after
    // it.
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// F1 opens the help and F11 shows the description of the focused control. F11 counts as handled
// even if there is no description; other keys are passed on untouched.
void TMainForm::FormKeyDown(WORD key, bool& handled) {
    if (key == VK_F1) {
        ShowHelpTopic(L"cv-starter.html");
        handled = true;
    } else if (key == VK_F11) {
        const std::wstring text = ControlDescription(GetFocus());
        if (!text.empty()) ShowMessageDialog(text, mdtCustom);
        handled = true;
    }
}

// Finds the text that F11 shows for a window handle, or an empty string if there is none. The
// status group is tested first because the focus sits on one of its child buttons, and its answer
// is the caption of the whole group.
std::wstring TMainForm::ControlDescription(HWND control) {
    if (!control) return L"";
    if (IsChild(rgStatus.Handle(), control)) return rgStatus.Text();
    ui::Window* w = ui::Window::FromHandle(control);
    // The focus may be on a window that has no ui::Window object, and there is no hint to read
    // then.
    if (!w) return L"";
    // A labelled field: its hint, else its label's caption.
    const std::pair<ui::Edit*, ui::Label*> labelled[] = {{&edAccount, &laAccount}, {&edLogDir, &laLogDir}};
    for (const auto& [edit, label] : labelled)
        if (w == edit) return edit->Hint().empty() ? label->Text() : edit->Hint();
    return w->Hint();
}

}  // namespace lunsett
