/*
 * Builds the window that edits backup schedules and turns them into Windows scheduled tasks or
 * desktop shortcuts. The constructor has Planner read the settings and the command line, then
 * creates the controls and wires the events; the scheduler service is reached later, when the
 * window is shown. List rows and Planner.Schedules keep the same order, so a row number is also
 * the index of its schedule. Selecting a row copies its schedule into the fields, and Add or
 * Replace validates the fields and copies them back. These edits stay in memory until FormClose
 * writes them to the settings file.
 */
#include "programs/kalvo/KalvoMain.h"

#include <commdlg.h>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/ui/controls/PathField.h"
#include "platform/ui/look/Scale.h"
#include "platform/win32/Com.h"
#include "suite/controls/messages/FieldDescription.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/shortcut/DesktopIconDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/system/WinShell.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/StyleUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"
#include "suite/scheduling/WinExecute.h"
#include "suite/scheduling/tasks/TaskQueries.h"
#include "suite/scheduling/wizard/SchedCombo.h"

namespace {

ui::FormParams MainFormParams() {
    ui::FormParams p;
    p.className = THauptForm::kClassName;
    p.caption = L"Configure backup schedules";
    p.clientWidth = 640;
    p.clientHeight = 470;
    p.position = ui::Position::ScreenCenter;
    // The form sees keys before the focused control does, which FormKeyDown needs for F1 and F11.
    p.keyPreview = true;
    return p;
}

// Applied to both sides of a comparison, so that schedule names match regardless of case.
std::wstring Lower(std::wstring s) {
    if (!s.empty()) CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// Accepts the text if wcstol uses it up completely, else gives 0: "12" gives 12, while "12x" and
// an empty field give 0. As 0 lies below the ranges in ValidateSchedule, unreadable input is
// refused there without a check of its own. A minus sign is accepted, so callers must test the
// lower bound.
int NumberOf(const std::wstring& text) {
    wchar_t* end = nullptr;
    long n = std::wcstol(text.c_str(), &end, 10);
    return text.empty() || *end ? 0 : static_cast<int>(n);
}

// A folder does not count as a task file, and an empty path gives false whatever the attribute
// query returned.
bool TaskFileExists(const std::wstring& path) {
    const DWORD attr = sysfile::Attributes(path);
    return !path.empty() && attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// The values index imlGlyphs, so their order must follow the names passed to AddBuiltinIcons in
// the constructor.
enum Glyph { glDesktop, glInfo };

}  // namespace

// Planner.Init must precede the lines that place the window and choose dark mode, as they use what
// it read. The icons are loaded before CreateControls hands their list to the buttons. The window
// is not shown here, so that CheckSchedule can still decide against it.
THauptForm::THauptForm(const std::vector<std::wstring>& words) : ui::Form(MainFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"desktop", L"info-blue"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    InitProgramInfo(L"Kalvo", L" - Vers. 3.11", GetCopyrightText(), 0, 3, ProgVersName, ProgVersDate);
    Planner.Init(words);
    CreateControls();
    SetReadOnlyTabStops(*this, ScreenReaderActive);
    // ReadSettings leaves CW_USEDEFAULT in a coordinate the file lacks; the centred position from
    // MainFormParams then stands.
    if (Planner.Top != CW_USEDEFAULT && Planner.Left != CW_USEDEFAULT) {
        SetPosition(ui::Position::Designed);
        SetLeftTop(Planner.Left, Planner.Top);
        // A place saved on another monitor arrangement would put the window out of reach.
        if (GetSystemMetrics(SM_CMONITORS) == 1) {
            RECT r{};
            GetWindowRect(Handle(), &r);
            const POINT at = KeepRectOnMonitor(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), r);
            SetLeftTop(at.x, at.y);
        }
    }
    SetDarkStyleName(L"Windows10 Dark");
    if (WantDarkMode(Planner.UseDarkMode, CfgFileName)) SetDarkMode(true);
    // Three version fields, worded as the suite's other programs word their version line.
    SetCaption(_(L"Configure backup schedules") + GetBitnessSuffix() + L" (" + GetProgramVersionText(3, L"0.0.0.0") + L")");
    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
    OnKeyDown = [this](WORD key, bool& handled) { FormKeyDown(key, handled); };
    OnAfterMonitorDpiChanged = [this](int oldDpi, int newDpi) {
        imlGlyphs.Rescale(newDpi);
        ScaleComboItemHeights(*this, oldDpi, newDpi);
    };
}

THauptForm::~THauptForm() = default;

// The group box is created before the controls inside it. The handlers are set after the controls
// exist, because they reach across them: a change in edSteps, for instance, alters cbxStart.
void THauptForm::CreateControls() {
    lvSchedules.Create(*this, {.bounds = {8, 8, 624, 170},
                               .columns = {{L"Name", 150}, {L"Task", 170}, {L"", 24}, {L"Cycles", 60},
                                           {L"Steps", 60}, {L"Start", 70}, {L"Type", 60}}});
    gbSchedule.Create(*this, {.bounds = {8, 186, 624, 230}, .caption = L"Schedule settings"});
    laName.Create(gbSchedule, {.bounds = {10, 24, 110, 18}, .caption = L"Name:"});
    edName.Create(gbSchedule, {.bounds = {125, 20, 300, 22}});
    laTask.Create(gbSchedule, {.bounds = {10, 54, 110, 18}, .caption = L"Backup task:"});
    edTask.Create(gbSchedule, {.bounds = {125, 50, 144, 22}});
    btSelectTask.Create(gbSchedule, {.bounds = {274, 49, 168, 25}, .caption = L"Select backup task"});
    btEditTask.Create(gbSchedule, {.bounds = {446, 49, 168, 25}, .caption = L"Edit backup task"});
    laCycles.Create(gbSchedule, {.bounds = {10, 84, 110, 18}, .caption = L"Number of cycles:"});
    edCycles.Create(gbSchedule, {.bounds = {125, 80, 60, 22}, .text = L"2", .maxLength = 3});
    laSteps.Create(gbSchedule, {.bounds = {200, 84, 110, 18}, .caption = L"Steps per cycle:"});
    edSteps.Create(gbSchedule, {.bounds = {315, 80, 60, 22}, .text = L"7", .maxLength = 3});
    laStart.Create(gbSchedule, {.bounds = {10, 114, 110, 18}, .caption = L"Start on:"});
    // The item index doubles as the weekday number stored in FirstDay: 1 is Monday, 7 is Sunday,
    // and the blank item 0 stands for no fixed day. Reordering the items would change the meaning
    // of stored schedules.
    cbxStart.Create(gbSchedule, {.bounds = {125, 110, 160, 24}, .style = ui::ComboStyle::OwnerDrawFixed,
                                 .items = {L"", _(L"Monday"), _(L"Tuesday"), _(L"Wednesday"), _(L"Thursday"), _(L"Friday"),
                                           _(L"Saturday"), _(L"Sunday")},
                                 .itemIndex = 1});
    UseBlankPrefixedItems(cbxStart);
    // ShowScheduleFields and ScheduleOfFields rely on this order: index 0 is differential (Diff is
    // true), index 1 incremental.
    rgMode.Create(gbSchedule, {.bounds = {300, 104, 314, 44}, .caption = L"Full backup and",
                               .items = {N_(L"differential"), N_(L"incremental")}, .itemIndex = 1, .columns = 2});
    cbSilent.Create(gbSchedule, {.bounds = {10, 150, 250, 20}, .caption = L"Silent operation"});
    btRemove.Create(gbSchedule, {.bounds = {125, 190, 100, 27}, .caption = L"Remove"});
    btAdd.Create(gbSchedule, {.bounds = {230, 190, 100, 27}, .caption = L"Add"});
    btReplace.Create(gbSchedule, {.bounds = {335, 190, 100, 27}, .caption = L"Replace"});
    btNew.Create(gbSchedule, {.bounds = {440, 190, 100, 27}, .caption = L"New"});
    // This button and the next start disabled; FormShow enables them once the scheduler dialog
    // reports that it is available.
    btCreateTask.Create(*this, {.bounds = {8, 428, 215, 30}, .enabled = false, .caption = L"Create Windows Scheduled Task"});
    btEditSchedTask.Create(*this, {.bounds = {227, 428, 215, 30}, .enabled = false, .caption = L"Edit Windows scheduled task"});
    btShortcut.Create(*this, {.bounds = {446, 428, 36, 30}, .hint = L"Create desktop shortcut for alternating backup",
                              .images = &imlGlyphs, .imageIndex = glDesktop});
    btInfo.Create(*this, {.bounds = {486, 428, 36, 30}, .hint = L"Program information", .images = &imlGlyphs,
                          .imageIndex = glInfo});
    btHelp.Create(*this, {.bounds = {526, 428, 44, 30}, .caption = L"Help"});
    btQuit.Create(*this, {.bounds = {574, 428, 58, 30}, .caption = L"Quit"});

    lvSchedules.OnChange = [this] {
        const int row = lvSchedules.ItemIndex();
        if (row >= 0) ShowScheduleFields(row);
    };
    lvSchedules.OnDblClick = [this] { EditTaskClick(); };
    edSteps.OnChange = [this] { StepsChanged(); };
    cbxStart.OnChange = [this] {
        // Picking the blank item selects Monday instead, since a schedule of seven steps needs a
        // start day. LastWd keeps the choice for StepsChanged.
        if (cbxStart.ItemIndex() == 0) cbxStart.SetItemIndex(1);
        if (cbxStart.ItemIndex() > 0) Planner.LastWd = cbxStart.ItemIndex();
    };
    btNew.OnClick = [this] { ClearScheduleFields(); };
    btAdd.OnClick = [this] { AddClick(); };
    btReplace.OnClick = [this] { ReplaceClick(); };
    btRemove.OnClick = [this] { RemoveClick(); };
    btSelectTask.OnClick = [this] { SelectTaskClick(); };
    btEditTask.OnClick = [this] { EditTaskClick(); };
    btCreateTask.OnClick = [this] { CreateTaskClick(); };
    btEditSchedTask.OnClick = [this] { EditSchedTaskClick(); };
    btShortcut.OnClick = [this] { ShortcutClick(); };
    btInfo.OnClick = [this] { InfoClick(); };
    btHelp.OnClick = [] { ShowHelpTopic(L"cv-planer.html"); };
    btQuit.OnClick = [this] { Close(); };
}

// Connects to the Task Scheduler, finds out which schedules have a Windows task, and fills the
// list. The order matters: the list's "A" column shows the Active flags, so UpdateActive has to
// run before ShowScheduleList.
void THauptForm::FormShow() {
    TaskSchedStatus = CreateWinTaskScheduler(TaskScheduler);
    if (FAILED(TaskSchedStatus)) {
        ErrorDialog(PlainTextHint(mdtError, GetProgramTitle(3) + L"\r\n" + GetTaskSchedErrorMessage(TaskSchedStatus)));
        // The close message is posted, not sent, so it is handled after this handler has returned.
        PostMessageW(Handle(), WM_CLOSE, 0, 0);
        return;
    }
    // The dialog gets a plain pointer; TaskScheduler keeps ownership. It is declared before
    // TaskScheduleDialog in the class, so the dialog is destroyed first.
    TaskScheduleDialog.InitTaskScheduler(TaskScheduler.get());
    btCreateTask.SetEnabled(TaskScheduleDialog.IsAvailable());
    btEditSchedTask.SetEnabled(TaskScheduleDialog.IsAvailable());
    TTaskQueries queries({});
    queries.InitTaskScheduler(TaskScheduler.get());
    rtl::StringList<int> tasks;
    queries.GetActiveTasks(RunningProgramPath(), tasks);
    ActiveTasks.clear();
    for (std::size_t i = 0; i < tasks.Count(); ++i) {
        std::wstring name = tasks[i];
        // The nine characters of "Schedule-" and anything before them are cut off:
        // "Schedule-Daily" becomes "Daily", which UpdateActive can compare with SName. A task name
        // without that text is kept whole.
        const std::size_t at = name.find(L"Schedule-");
        if (at != std::wstring::npos) name = name.substr(at + 9);
        ActiveTasks.push_back(name);
    }
    UpdateActive();
    ShowScheduleList(0);
}

// Writes the window position, the job folder and the schedules back to the file named by
// Planner.IniName, which may be the one given on the command line. A failed write is reported in a
// box, so the exception does not leave the handler.
void THauptForm::FormClose() {
    RECT r{};
    GetWindowRect(Handle(), &r);
    try {
        WritePlannerSettings(Planner.IniName, {.Top = r.top, .Left = r.left, .JobDir = Planner.JobDir},
                             Planner.Schedules, L"Kalvo", L"3.11");
    } catch (const rtl::Exception& e) {
        ErrorDialog(PlainTextHint(mdtError, e.Message()));
    }
}

// Clears each flag before matching, so a schedule that was renamed loses its mark. ActiveTasks is
// filled in FormShow; a Windows task created afterwards does not appear in it until the window's
// OnShow runs again.
void THauptForm::UpdateActive() {
    for (TSchedTask& s : Planner.Schedules) {
        s.Active = false;
        for (const std::wstring& name : ActiveTasks)
            if (Lower(name) == Lower(s.SName)) s.Active = true;
    }
}

// Restores the values CreateControls starts with: 2 cycles of 7 steps from Monday, incremental.
// The list selection is left alone, so Replace still acts on the selected row after New.
void THauptForm::ClearScheduleFields() {
    edName.SetText(L"");
    edTask.SetText(L"");
    edCycles.SetText(L"2");
    edSteps.SetText(L"7");
    Planner.LastWd = 1;
    cbxStart.SetEnabled(true);
    cbxStart.SetItemIndex(1);
    cbSilent.SetChecked(false);
    rgMode.SetItemIndex(1);
    edName.SetFocus();
}

// The index must be that of an existing schedule; callers pass a row of the filled list.
void THauptForm::ShowScheduleFields(int index) {
    const TSchedTask& s = Planner.Schedules[index];
    edName.SetText(s.SName);
    ui::SetPathText(edTask, s.Task);
    edCycles.SetText(std::to_wstring(s.Cycles));
    rgMode.SetItemIndex(s.Diff ? 0 : 1);
    // LastWd has to be set before the step count, because StepsChanged takes the start day from
    // it. A schedule that is not weekly leaves the remembered day as it was.
    if (s.Weekly()) Planner.LastWd = s.FirstDay;
    edSteps.SetText(std::to_wstring(s.Steps));
    // Called directly so that the start day is right even if setting the text raised no change.
    StepsChanged();
    cbSilent.SetChecked(s.Silent);
    edName.SetFocus();
}

// A start day applies to exactly seven steps; any other count blanks and disables the box. LastWd
// is not touched, so with Wednesday chosen, changing 7 to 14 and back to 7 brings Wednesday back.
void THauptForm::StepsChanged() {
    const bool weekly = NumberOf(edSteps.Text()) == 7;
    cbxStart.SetEnabled(weekly);
    cbxStart.SetItemIndex(weekly ? Planner.LastWd : 0);
}

// The cells must follow the column order set in CreateControls, and the name must stay in cell 0,
// where FindScheduleItem and the confirmation texts read it.
int THauptForm::AddScheduleItem(int index) {
    const TSchedTask& s = Planner.Schedules[index];
    return lvSchedules.Add({s.SName, rtl::ExtractFileName(s.Task), s.Active ? L"A" : L"", std::to_wstring(s.Cycles),
                            std::to_wstring(s.Steps), s.FirstDay == 0 ? L"" : GetDayName(s.FirstDay, false),
                            s.Diff ? _(L"Diff") : _(L"Incr")},
                           index);
}

// Rebuilds the list from Planner.Schedules and selects the row asked for, or the last one if the
// list has become shorter. With no schedules left, the fields go back to their defaults.
void THauptForm::ShowScheduleList(int index) {
    lvSchedules.Clear();
    for (std::size_t i = 0; i < Planner.Schedules.size(); ++i) AddScheduleItem(static_cast<int>(i));
    if (Planner.Schedules.empty()) {
        ClearScheduleFields();
        return;
    }
    // After the last of three schedules is removed, index is 2 and Count() is 2, so row 1 is
    // selected.
    const int row = std::min(index, lvSchedules.Count() - 1);
    lvSchedules.SetItemIndex(row);
    ShowScheduleFields(row);
}

// Compares without regard to case and returns the first matching row, or -1 if the name is not in
// the list.
int THauptForm::FindScheduleItem(const std::wstring& name) const {
    for (int row = 0; row < lvSchedules.Count(); ++row)
        if (Lower(lvSchedules.Cell(row, 0)) == Lower(name)) return row;
    return -1;
}

// ownRow is the row being replaced, whose own name may stay, or -1 for a new schedule, when any
// equal name is a duplicate. The checks stop at the first failure, and its number tells
// FocusFailure which field to go to.
int THauptForm::ValidateSchedule(int ownRow) {
    const std::wstring name = edName.Text();
    if (name.empty()) {
        ErrorDialog(PlainTextHint(mdtError, _(L"Please specify a name for this schedule!")));
        return 1;
    }
    const int found = FindScheduleItem(name);
    if (found >= 0 && found != ownRow) {
        ErrorDialog(PlainTextHint(mdtError, _(L"Please select a unique name for this schedule!")));
        return 1;
    }
    if (!TaskFileExists(edTask.Text())) {
        ErrorDialog(PlainTextHint(mdtError, _(L"Please select a valid backup task!")));
        return 2;
    }
    const int cycles = NumberOf(edCycles.Text()), steps = NumberOf(edSteps.Text());
    // 693 is 99 times 7: 99 weekly cycles pass, while 100 make 700 steps and are refused. With 10
    // steps, 99 cycles make 990 and pass, but 100 make 1000 and exceed 999.
    const int maximum = steps == 7 ? 693 : 999;
    // The fields' own ranges hold too: a schedule outside them could never run.
    if (cycles < 1 || cycles > 499) {
        ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"The total number of steps exceeds the maximum of %u!"), {maximum})));
        return 3;
    }
    // The product is computed after both factors have passed their ranges, so it cannot overflow.
    if (steps < 2 || steps > 999 || cycles * steps > maximum) {
        ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"The total number of steps exceeds the maximum of %u!"), {maximum})));
        // With seven steps the cycles are what must shrink, so the focus goes there; otherwise it
        // goes to the steps.
        return steps == 7 ? 3 : 4;
    }
    return 0;
}

void THauptForm::FocusFailure(int failure) {
    switch (failure) {
        case 1: edName.SetFocus(); break;
        // A missing task file opens the file chooser at once instead of just moving the focus.
        case 2: SelectTaskClick(); break;
        case 3: edCycles.SetFocus(); break;
        default: edSteps.SetFocus(); break;
    }
}

// Starts from a fresh TSchedTask, so whatever the fields do not cover gets its initial value.
// Replace therefore resets a schedule, as its question says.
TSchedTask THauptForm::ScheduleOfFields() const {
    TSchedTask s;
    s.SName = edName.Text();
    s.Task = edTask.Text();
    s.Cycles = NumberOf(edCycles.Text());
    s.Steps = NumberOf(edSteps.Text());
    // The box index is the weekday number; a count other than seven stores 0, meaning no fixed
    // day. The next line turns the -1 of an empty selection into 0 as well.
    s.FirstDay = s.Steps == 7 ? cbxStart.ItemIndex() : 0;
    if (s.FirstDay < 0) s.FirstDay = 0;
    s.Diff = rgMode.ItemIndex() == 0;
    s.Silent = cbSilent.Checked();
    s.Edited = true;
    return s;
}

// The new schedule goes to the end of both Planner.Schedules and the list, which keeps row and
// index equal. UpdateActive runs before the row is built, so a name that already has a Windows
// task is marked at once.
void THauptForm::AddClick() {
    if (Planner.Schedules.size() >= static_cast<std::size_t>(kMaxSchedules)) {
        ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"No more than %u schedules can be kept!"), {kMaxSchedules})));
        return;
    }
    if (int failure = ValidateSchedule(-1)) {
        FocusFailure(failure);
        return;
    }
    Planner.Schedules.push_back(ScheduleOfFields());
    UpdateActive();
    const int row = AddScheduleItem(static_cast<int>(Planner.Schedules.size()) - 1);
    lvSchedules.SetItemIndex(row);
}

void THauptForm::ReplaceClick() {
    const int row = lvSchedules.ItemIndex();
    if (row < 0) return;
    // Passing the row lets the schedule keep its own name without being taken for a duplicate.
    if (int failure = ValidateSchedule(row)) {
        FocusFailure(failure);
        return;
    }
    if (!ConfirmDialog(PlainTextHint(mdtConfirm, SafeFormat(_(L"Replace and reset selected backup schedule \"%s\"?"),
                                                           {lvSchedules.Cell(row, 0)}))))
        return;
    Planner.Schedules[row] = ScheduleOfFields();
    UpdateActive();
    ShowScheduleList(row);
}

// Takes the schedule out of the planner's list; a Windows scheduled task of that name is not
// touched here.
void THauptForm::RemoveClick() {
    const int row = lvSchedules.ItemIndex();
    if (row < 0) return;
    if (!ConfirmDialog(PlainTextHint(mdtConfirm, SafeFormat(_(L"Remove selected backup schedule \"%s\" from list?"),
                                                           {lvSchedules.Cell(row, 0)}))))
        return;
    Planner.Schedules.erase(Planner.Schedules.begin() + row);
    ShowScheduleList(row);
}

// Opens in the folder of the current task, or in the job folder if none is set, and proposes the
// current file name. Cancelling leaves the field unchanged.
void THauptForm::SelectTaskClick() {
    wchar_t file[MAX_PATH]{};
    const std::wstring current = edTask.Text();
    lstrcpynW(file, rtl::ExtractFileName(current).c_str(), MAX_PATH);
    std::wstring dir = current.empty() ? Planner.JobDir : rtl::ExtractFilePath(current);
    const std::wstring title = _(L"Select backup task");
    // Windows expects pairs of strings, each ended by a null, with one more null at the end.
    // "Backup tasks|*.buj|all|*.*|" becomes four such strings, and the string's own terminator
    // supplies the final null, which is why the extra bar is appended.
    std::wstring filter = SafeFormat(_(L"Backup tasks|*.%s|all|*.*"), {L"buj"}) + L"|";
    for (wchar_t& c : filter)
        if (c == L'|') c = L'\0';
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = Handle();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = dir.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = L"buj";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileNameW(&ofn)) ui::SetPathText(edTask, file);
}

// Opens the task stored in the selected schedule, not the one in edTask, which may hold a change
// not yet taken over.
void THauptForm::EditTaskClick() {
    const int row = lvSchedules.ItemIndex();
    if (row < 0) return;
    const std::wstring commandLine = MakeQuotedStr(Planner.CvPath, L" ") + L" " +
                                     MakeQuotedStr(Planner.Schedules[row].Task, L" ") + L" /startapp:kalvo /edit";
    try {
        // Nothing waits for the started program, so its handle is closed right away; the program
        // runs on.
        CloseHandle(StartProcess(commandLine, L""));
    } catch (const rtl::Exception& e) {
        ErrorDialog(PlainTextHint(mdtError, e.Message()));
    }
}

// Shows the error box itself, so callers simply return on false.
bool THauptForm::NameIsFileName(const std::wstring& name) {
    if (IsValidFileName(name)) return true;
    ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"\"%s\" contains invalid characters (%s)!"),
                                                   {name, L"* ? < > : \" / \\ |"})));
    return false;
}

// Uses the name in the field, which need not belong to a schedule in the list yet.
void THauptForm::CreateTaskClick() {
    const std::wstring name = edName.Text();
    if (!NameIsFileName(name)) return;
    TaskScheduleDialog.Execute(-1, TCvAction::paSchedule, Planner.JobDir, name, Planner.DefOptions, false);
}

void THauptForm::EditSchedTaskClick() {
    const std::wstring name = edName.Text();
    // The dialog is opened again as long as it returns 4; the name was read once, so each round
    // works on the same one.
    while (TaskScheduleDialog.Execute(0, TCvAction::paSchedule, Planner.JobDir, name, Planner.DefOptions, true) == 4) {
    }
}

void THauptForm::FormKeyDown(WORD key, bool& handled) {
    if (key == VK_F1) {
        ShowHelpTopic(L"cv-planer.html");
        handled = true;
    } else if (key == VK_F11) {
        ShowFocusedFieldDescription({{&edName, &laName}, {&edTask, &laTask}, {&edCycles, &laCycles}, {&edSteps, &laSteps}});
        handled = true;
    }
}

// The group's rectangle is in screen coordinates, and the box is placed relative to its upper left
// corner.
void THauptForm::InfoClick() {
    RECT r{};
    GetWindowRect(rgMode.Handle(), &r);
    InfoDialogAt({r.left + 30, r.top}, GetProgramInfoText(Planner.CvPath, ProgVersDate, 3));
}

void THauptForm::ShortcutClick() {
    const std::wstring name = edName.Text();
    // The name becomes part of a file name and, quoted, of the shortcut's command line: a name
    // that could end the quotes is refused like for a scheduled task.
    if (name.empty() || !NameIsFileName(name)) return;
    // A schedule "Daily" gives the proposed name "CvSched-Daily", used for the description too
    // until the dialog changes either.
    std::wstring shortcut = L"CvSched-" + RemoveExt(rtl::ExtractFileName(name));
    std::wstring description = shortcut, options = Planner.DefOptions;
    int runAs = 0, autoTask = -1;
    if (!EditDesktopShortcut(_(L"Create desktop shortcut for alternating backup"), name, L"", shortcut, description,
                             options, runAs, autoTask))
        return;
    const std::wstring link = AppendPathDelimiter(GetDesktopFolder()) + shortcut + L".lnk";
    if (sysfile::Attributes(link) != INVALID_FILE_ATTRIBUTES &&
        !ConfirmDialog(PlainTextHint(mdtConfirm, SafeFormat(_(L"Replace existing desktop shortcut: %s?"), {shortcut}))))
        return;
    // For "Daily" with the default options and no alternative settings file, the result is "Daily"
    // in quotes, then /hide /logmode:1 /interactive. ParseKalvoOptions later takes the quoted word
    // as the schedule name.
    std::wstring arguments = L"\"" + name + L"\"";
    // The default options begin with a blank, but edited ones may not; without this they would run
    // into the closing quote.
    if (!options.empty() && options.front() != L' ') arguments += L' ';
    arguments += options + L" /interactive";
    // COM has to be initialised on this thread while the link is created; the object ends it when
    // the function returns.
    w32::ComInit com;
    const HRESULT hr = CreateShellLink(link, RunningProgramPath(), arguments, Planner.JobDir, description, runAs == 1);
    if (FAILED(hr)) {
        ErrorDialog(PlainTextHint(mdtError, _(L"Error creating desktop shortcut!") + L"\r\n" +
                                                SystemErrorMessage(static_cast<std::int32_t>(hr))));
        return;
    }
    RefreshDesktop();
}
