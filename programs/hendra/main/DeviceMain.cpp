/*
 * Builds the main window for backing up a portable device and connects its controls to the THendra
 * object it is given. The constructor makes the controls, restores the window's place, loads the
 * destination history and sets the callbacks through which THendra writes log lines and the
 * current folder. Selecting a device reads its content and builds the folder tree, whose nodes
 * carry object indexes that later find a folder's files. Edits pass through SetEditStatus to mark
 * a named task as changed, and SetRunning locks the settings while running_ holds back the closing
 * of the window.
 */
#include "programs/hendra/main/DeviceMain.h"

#include <cmath>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/threads/Synchronize.h"
#include "programs/hendra/HnHelpers.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/ui/StyleUtils.h"
#include "suite/scheduling/wizard/SchedCombo.h"
#include "suite/core/history/ListUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/controls/buttons/ButtonRow.h"

namespace {

ui::FormParams MainFormParams() {
    ui::FormParams params;
    params.className = TMainForm::kClassName;
    params.caption = L"Backup files from a portable device";
    params.clientWidth = 940;
    params.clientHeight = 620;
    params.border = ui::Border::Single;
    params.minimizeBox = true;
    params.keyPreview = true;
    params.position = ui::Position::ScreenCenter;
    return params;
}

// The item texts of the time-slot list, in the order of the slot kinds.
std::vector<std::wstring> TimeSlotItems() {
    // The change handler of the list casts an item's index straight to TTimeMode, so moving a text
    // here would make it select another kind of slot.
    return {_(L"All"),        _(L"All since"),      _(L"All before"), _(L"Time period"),
            _(L"Today from"), _(L"Not older than"), _(L"Older than")};
}

// The command row at the bottom, then Quit at the right edge.
constexpr int kQuitWidth = 80;
constexpr int kRowEdge = 8;  // from the window's left and right edges
constexpr int kRowGap = 4;
constexpr int kQuitGap = 2;  // at least, between the row and Quit

}  // namespace

TMainForm::TMainForm(THendra& hendra) : ui::Form(MainFormParams()), hendra_(hendra) {
    // Comes before the controls are made, because they look up their pictures by name in these
    // lists and keep the resulting index.
    LoadImages();
    ScaleImageLists(96, Dpi());
    // The Tab key follows the order of creation: the devices' column, the files and the
    // settings below them, the status column, the command row.
    CreateControls();
    CreateSettingControls();
    CreateStatusControls();
    LayoutCommandRow();
    // Read-only fields are Tab stops only for a screen reader.
    SetReadOnlyTabStops(*this, ScreenReaderActive);
    ConnectEvents();
    pHeight_ = paFileProc.Height();
    RestorePosition();
    FormResize();
    // A new DPI changes the pictures, the button widths and the column widths, so each is worked
    // out again, the pictures first.
    OnAfterMonitorDpiChanged = [this](int oldDpi, int newDpi) {
        ScaleImageLists(oldDpi, newDpi);
        FitNoCompColumns();
        LayoutCommandRow();
        FormResize();
    };
    SetDarkStyleName(L"Windows10 Dark");
    if (WantDarkMode(hendra_.CommandLine().DarkMode, CfgFileName)) SetDarkMode(true);
    // A history that cannot be read becomes a line of text, and the window opens all the same.
    try {
        LoadComboHistory(hendra_.IniName(), L"Destination", edDestDir, 15, false);
    } catch (const rtl::Exception& e) {
        hendra_.AddLine(e.Message(), 0);
    }
    // The history helper turns a box of one entry or none into a bare edit field: the
    // destination keeps its drop-down arrow, so its history stays in reach however short.
    edDestDir.SetStyle(ui::ComboStyle::DropDown);
    // After the history: loading it makes the box anew.
    destCaret_.Attach(edDestDir);
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) {
        if (running_) {
            // Closing now would free the device and the window under the running walk.
            closeWhenDone_ = true;
            canClose = false;
            return;
        }
        // Results 0 and 1 let the window close; 2 and above keep it open.
        canClose = AskToSaveTask() < 2;
    };
    OnClose = [this] { FormClose(); };
    // These callbacks capture this form, so THendra may call them only while the form exists.
    hendra_.OnLine = [this](const std::wstring& line, bool replaceLast) { AddMemoLine(line, replaceLast); };
    hendra_.OnClearLines = [this] { meProgress.SetText(L""); };
    hendra_.OnFolder = [this](const std::wstring& text) { edLastDir.SetText(text); };
}

// The small buttons show a glyph only; their hints say what they do.
void TMainForm::GlyphButton(ui::Window& parent, TNxButton& b, ui::Bounds bounds, const wchar_t* hint, const wchar_t* glyph) {
    // The picture is found by name, so the order of the icons in the list does not matter here.
    b.Create(parent, {.bounds = bounds, .hint = hint, .layout = blGlyphTop, .images = &imlGlyphs,
                      .imageIndex = imlGlyphs.IndexOf(glyph)});
}

void TMainForm::CreateControls() {
    laDevices.Create(*this, {.bounds = {8, 8, 200, 16}, .caption = L"Connected devices"});
    lbDevices.Create(*this, {.bounds = {8, 26, 220, 82}});
    GlyphButton(*this, bbRefresh, {230, 26, 30, 30}, N_(L"Reload device list"), L"refresh");
    gbDevice.Create(*this, {.bounds = {8, 112, 252, 122}});
    laManu.Create(gbDevice, {.bounds = {8, 18, 206, 16}, .caption = L"Manufacturer:", .wordWrap = false});
    laDesc.Create(gbDevice, {.bounds = {8, 38, 236, 16}, .caption = L"Description:", .wordWrap = false});
    laType.Create(gbDevice, {.bounds = {8, 58, 236, 16}, .caption = L"Type:", .wordWrap = false});
    laPower.Create(gbDevice, {.bounds = {8, 78, 236, 16}, .caption = L"Power source:", .wordWrap = false});
    laFirmware.Create(gbDevice, {.bounds = {8, 98, 236, 16}, .caption = L"Firmware:", .wordWrap = false});
    // Beside the manufacturer's line only: the description's line below is as wide as the box.
    imgBattery.Create(gbDevice, {.bounds = {218, 10, 28, 28}, .visible = false, .images = &imlBattery});
    laTree.Create(*this, {.bounds = {8, 240, 200, 16}, .caption = L"Directories"});
    imgWarning.Create(*this, {.bounds = {234, 234, 26, 26}, .hint = L"Errors occurred when reading the directory structure",
                              .visible = false, .images = &imlIcons, .imageIndex = imlIcons.IndexOf(L"warning")});
    tvObjects.Create(*this, {.bounds = {8, 262, 252, 308}, .hint = L"Select the directories to be backed up"});
    laFiles.Create(*this, {.bounds = {270, 8, 300, 16}, .caption = L"Files"});
    lvFiles.Create(*this, {.bounds = {270, 26, 402, 230},
                           .columns = {{L"Filename", 187}, {L"Date", 120}, {L"Size", 70}}});
    lvFiles.SetImages(imlTypes.Handle());
    lvFiles.SetHeaderImages(imlHeader.Handle());
}

void TMainForm::CreateStatusControls() {
    // The status column keeps to the right edge: a window widened for the command row widens it.
    const unsigned wide = ui::akLeft | ui::akTop | ui::akRight;
    laStatus.Create(*this, {.bounds = {682, 8, 200, 16}, .caption = L"Backup status:"});
    edLastDir.Create(*this, {.bounds = {682, 26, 250, 22}, .anchors = wide, .readOnly = true});
    edFileCount.Create(*this, {.bounds = {682, 52, 214, 22}, .anchors = wide, .readOnly = true});
    GlyphButton(*this, bbCopy, {900, 48, 32, 30}, N_(L"Copy to clipboard"), L"clip-copy-l");
    // The button moves with the right edge while the field beside it widens, which keeps the gap
    // between them: the field ends at 682 + 214 = 896 and the button starts at 900.
    bbCopy.SetAnchors(ui::akTop | ui::akRight);
    meProgress.Create(*this, {.bounds = {682, 82, 250, 488}, .anchors = wide, .readOnly = true, .wordWrap = false});
    meProgress.SetFont({L"Courier New", 8, 0});
    // Long runs write many lines: without this the edit control stops at its default 32K.
    SendMessageW(meProgress.Handle(), EM_SETLIMITTEXT, 0, 0);

    // Placed and sized by LayoutCommandRow once their captions are translated.
    auto button = [&](TNxButton& b, const wchar_t* caption, const wchar_t* hint, const wchar_t* icon) {
        b.Create(*this, {.bounds = {0, 578, kQuitWidth, 34}, .hint = hint, .caption = caption, .layout = blGlyphLeft,
                         .margin = 4, .images = &imlIcons, .imageIndex = imlIcons.IndexOf(icon)});
    };
    button(bbReset, N_(L"Reset"), N_(L"Reset to default configuration"), L"app-reset");
    button(bbOpen, N_(L"Open"), N_(L"Open backup task"), L"app-open");
    button(bbSave, N_(L"Save"), N_(L"Save configuration as task"), L"save");
    button(bbSaveAs, N_(L"Save as"), N_(L"Save as new task"), L"save-as");
    button(bbShortcut, N_(L"Shortcut"), N_(L"Create Desktop shortcut"), L"backup-shortcut");
    button(bbStart, N_(L"Start backup"), N_(L"Backup the selected directories"), L"backup-run");
    button(bbCleanup, N_(L"Synchronize"), N_(L"Synchronize the selected directories"), L"compare");
    button(bbMenu, N_(L"Menu"), N_(L"Open menu"), L"menu-green");
    button(bbQuit, N_(L"Quit"), N_(L"Quit program and save settings"), L"switchoff");
}

// Measures the buttons with their present captions, so it has to run again after a change of
// caption or DPI. It may widen the window as a side effect.
void TMainForm::LayoutCommandRow() {
    const int gap = Scale(kRowGap), edge = Scale(kRowEdge);
    // The designed widths (at 96 DPI); a translated caption widens its button, never below them.
    const std::initializer_list<TRowButton> row = {
        {&bbReset, Scale(100)},    {&bbOpen, Scale(70)},   {&bbSave, Scale(92)},     {&bbSaveAs, Scale(118)},
        {&bbShortcut, Scale(100)}, {&bbStart, Scale(122)}, {&bbCleanup, Scale(112)}, {&bbMenu, Scale(60)}};
    const std::initializer_list<TRowButton> quit = {{&bbQuit, Scale(kQuitWidth)}};
    PlaceButtonRow(row, edge, TRowEdge::Left, gap);
    // A row wider than the window widens the window (it never narrows it): nothing overlaps.
    const int needed = edge + ButtonRowWidth(row, gap) + Scale(kQuitGap) + ButtonRowWidth(quit, gap) + edge;
    if (needed > ClientSize().cx) SetClientWidth(needed);
    // Quit is placed last, because its place counts from the right edge and the line above may
    // have moved that edge.
    PlaceButtonRow(quit, ClientSize().cx - edge, TRowEdge::Right, gap);
}

void TMainForm::CreateSettingControls() {
    laDest.Create(*this, {.bounds = {270, 264, 300, 16}, .caption = L"Destination directory:"});
    edDestDir.Create(*this, {.bounds = {270, 282, 340, 24}, .style = ui::ComboStyle::DropDown, .dropDownCount = 15});
    GlyphButton(*this, bbPhDir, {612, 280, 30, 28}, N_(L"Insert placeholder"), L"placeholder");
    GlyphButton(*this, bbDestDir, {643, 280, 30, 28}, N_(L"Select backup directory"), L"dir-sel");

    // The list of types takes the group's whole width, so that six columns hold the usual types;
    // its button stands beside its caption, which may take two lines (a translation needs both).
    paFileProc.Create(*this, {.bounds = {270, 312, 220, 150}, .caption = L"File processing"});
    cbComp.Create(paFileProc, {.bounds = {8, 18, 130, 20}, .caption = L"Compress files"});
    cbZipComp.Create(paFileProc, {.bounds = {150, 18, 62, 20}, .caption = L"as zip"});
    lbComp.Create(paFileProc, {.bounds = {8, 40, 170, 28}, .caption = L"No compression for these types:"});
    GlyphButton(paFileProc, bbNoComp, {182, 38, 30, 30}, N_(L"Select file types not to be compressed"), L"app-edit");
    NoCompList.Create(paFileProc, {.bounds = {8, 70, 204, 74}, .hint = L"File types not to compress", .columns = 6});

    gbTimeSlot.Create(*this, {.bounds = {494, 312, 178, 110}, .caption = L"Time slot"});
    cbTimeSlot.Create(gbTimeSlot, {.bounds = {8, 18, 160, 24}, .style = ui::ComboStyle::OwnerDrawFixed,
                                   .items = TimeSlotItems(), .itemIndex = 0});
    UseBlankPrefixedItems(cbTimeSlot);
    lbFrom.Create(gbTimeSlot, {.bounds = {8, 50, 36, 16}, .visible = false, .caption = L"from:"});
    lbTo.Create(gbTimeSlot, {.bounds = {8, 76, 36, 16}, .visible = false, .caption = L"to:"});
    FromDate.Create(gbTimeSlot, {.bounds = {46, 47, 122, 22}, .visible = false});
    ToDate.Create(gbTimeSlot, {.bounds = {46, 73, 122, 22}, .visible = false});
    // The number of days stands at the same spot as the "from" date (46, 47), so the two must
    // never be visible together. All fields of the slot start hidden, which suits the first item,
    // "All".
    reDays.Create(gbTimeSlot, {.bounds = {46, 47, 60, 22}, .visible = false, .text = L"7", .maxLength = 4});
    lbDays.Create(gbTimeSlot, {.bounds = {112, 50, 50, 16}, .visible = false, .caption = L"days"});

    // The regular-expression note and the button each take a row: side by side their German
    // texts do not fit the group's width.
    gbFilter.Create(*this, {.bounds = {270, 468, 220, 100}, .caption = L"Filter"});
    edFilterMask.Create(gbFilter, {.bounds = {8, 18, 204, 22}, .hint = L"Filter for filenames", .readOnly = true});
    lbRegular.Create(gbFilter, {.bounds = {8, 44, 204, 16}, .visible = false, .caption = L"As regular expression"});
    FilterBtn.Create(gbFilter, {.bounds = {102, 64, 112, 28}, .hint = L"Edit filename filter", .caption = L"Settings",
                                .layout = blGlyphLeft, .margin = 2, .images = &imlGlyphs,
                                .imageIndex = imlGlyphs.IndexOf(L"filter-blue")});

    rgOverwrite.Create(*this, {.bounds = {494, 426, 178, 86}, .caption = L"Overwrite",
                               .items = {N_(L"existing files when older"), N_(L"all existing files"), N_(L"no existing files")},
                               .itemIndex = 0});
    cbArchive.Create(*this, {.bounds = {500, 516, 172, 20}, .caption = L"Set archive bit"});
}

void TMainForm::ConnectEvents() {
    bbRefresh.OnClick = [this] { ReloadDeviceList(L""); };
    lbDevices.OnClick = [this] {
        // A click on an empty part of the list can leave no item selected, which gives a negative
        // index. The true asks for the device's top folders to be selected as well.
        if (lbDevices.ItemIndex() >= 0) SelectDevice(lbDevices.ItemIndex(), true);
    };
    tvObjects.OnClick = [this] {
        // The node's data is the object index stored by BuildFolderTree, and ListFolderFiles looks
        // the folder up by it.
        if (HTREEITEM node = tvObjects.FocusedItem()) ListFolderFiles(static_cast<int>(tvObjects.ItemData(node)));
        SetEditStatus(esChanged);
    };
    tvObjects.OnSpace = [this] {
        if (HTREEITEM node = tvObjects.FocusedItem()) ListFolderFiles(static_cast<int>(tvObjects.ItemData(node)));
    };
    cbComp.OnClick = [this] {
        ShowCompressionControls();
        SetEditStatus(esChanged);
    };
    // Copies the handler as it is now, so it has to stand after the assignment to cbComp.OnClick.
    cbZipComp.OnClick = cbComp.OnClick;
    cbArchive.OnClick = [this] { SetEditStatus(esChanged); };
    rgOverwrite.OnClick = [this] { SetEditStatus(esChanged); };
    edDestDir.OnChange = [this] { SetEditStatus(esChanged); };
    reDays.OnChange = [this] { SetEditStatus(esChanged); };
    cbTimeSlot.OnChange = [this] {
        int mode = cbTimeSlot.ItemIndex();
        // An index outside the known kinds, such as -1 for no selection, is treated as "All".
        if (mode < 0 || mode > tmPrevDays) mode = tmAll;
        TTimePeriod& p = hendra_.Options().TmPeriod;
        // Picking the kind that is already set skips the reading and the layout of the fields, but
        // still counts as an edit.
        if (mode != p.Mode) {
            p.Mode = static_cast<TTimeMode>(mode);
            ReadTimeSlot();
            ShowTimeSlotControls();
        }
        SetEditStatus(esChanged);
    };
    FromDate.OnChange = [this] {
        if (hendra_.Options().TmPeriod.Mode == tmToday) {
            // For "Today from" the field holds a time of day, so only that part is stored and the
            // two dates are not compared.
            hendra_.Options().TmPeriod.DayTime = rtl::TimeOf(FromDate.DateTime());
        } else if (FromDate.Date() > ToDate.Date()) {
            // The end is pushed to the day after the new start: with the end on the 5th, a start
            // on the 10th moves the end to the 11th.
            ToDate.SetDate(FromDate.Date() + 1);
        }
        SetEditStatus(esChanged);
    };
    ToDate.OnChange = [this] {
        // The opposite case pulls the start back to the same day: with the start on the 10th, an
        // end on the 5th moves the start to the 5th. Today's slot is left out, since its field
        // holds a time.
        if (FromDate.Date() > ToDate.Date() && hendra_.Options().TmPeriod.Mode != tmToday) FromDate.SetDate(ToDate.Date());
        SetEditStatus(esChanged);
    };
    FilterBtn.OnClick = [this] {
        // The texts are refreshed and the task marked only when the dialog reports a change
        // accepted with OK.
        if (ExecuteFilterDialogFor(hendra_.Filter())) {
            ShowFilterText();
            SetEditStatus(esChanged);
        }
    };
    bbNoComp.OnClick = [this] { SelectNoCompTypes(); };
    bbPhDir.OnClick = [this] { InsertPlaceholder(); };
    bbDestDir.OnClick = [this] { ChooseDestination(); };
    bbReset.OnClick = [this] { ResetClick(); };
    bbOpen.OnClick = [this] { OpenClick(); };
    bbSave.OnClick = [this] {
        // A configuration that has no task name yet cannot be saved in place, so Save then acts
        // like "Save as".
        if (hendra_.TaskName().empty()) SaveDeviceTaskAs();
        else SaveDeviceTask(hendra_.TaskName());
    };
    bbSaveAs.OnClick = [this] { SaveDeviceTaskAs(); };
    bbShortcut.OnClick = [this] { ShortcutClick(); };
    bbStart.OnClick = [this] { StartClick(); };
    bbCleanup.OnClick = [this] { CleanupClick(); };
    bbCopy.OnClick = [this] { CopyClick(); };
    bbQuit.OnClick = [this] { Close(); };
    pmSettings.Add({.caption = L"Help", .onClick = [] { ShowHelpTopic(L"cv-device.html"); }});
    pmSettings.Add({.caption = L"Version info", .onClick = [this] { ShowVersionInfo(); }});
    pmSettings.Add({.caption = L"-"});
    pmSettings.Add({.caption = L"Cancel"});
    bbMenu.OnClick = [this] {
        RECT r;
        // The rectangle is in screen coordinates, and its lower left corner makes the menu open
        // right below the button.
        GetWindowRect(bbMenu.Handle(), &r);
        pmSettings.Popup(Handle(), r.left, r.bottom);
    };
    tmStart.OnTimer = [this] { StartTimer(); };
}

// Fills the controls from the options and then sets the starting state, in this order, so that
// change events raised by the filling do not count as edits.
void TMainForm::FormShow() {
    ShowOptions();
    if (edDestDir.Count() > 0) edDestDir.SetItemIndex(0);
    tmStart.SetEnabled(true);
    bbSave.SetEnabled(false);
    bbShortcut.SetEnabled(false);
    // Assigned directly, because SetEditStatus does nothing as long as there is no task name.
    editStatus_ = esNew;
}

void TMainForm::RestorePosition() {
    // Without a stored place in either direction the window stays centred on the screen, as its
    // parameters ask.
    if (hendra_.WindowTop() == CW_USEDEFAULT || hendra_.WindowLeft() == CW_USEDEFAULT) return;
    // Switches the automatic centring off, which would otherwise compete with the stored place.
    SetPosition(ui::Position::Designed);
    SetLeftTop(hendra_.WindowLeft(), hendra_.WindowTop());
    // A place saved with another monitor arrangement would put the window out of reach.
    RECT r{};
    GetWindowRect(Handle(), &r);
    const POINT at = KeepRectOnMonitor(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), r);
    SetLeftTop(at.x, at.y);
}

// The name column takes what the others leave. The 215 are 120 for the date, 70 for the size and
// 25 to spare, so at 96 DPI a list of 402 gives 187, the width the column was created with.
void TMainForm::FormResize() {
    HWND list = lvFiles.Handle();
    ListView_SetColumnWidth(list, 0, lvFiles.Width() - Scale(215));
    ListView_SetColumnWidth(list, 1, Scale(120));
    ListView_SetColumnWidth(list, 2, Scale(70));
}

// Appends a line to the log or overwrites its last line, which suits progress that counts up in
// place. Both ways select a range and replace it, so the rest of the text is not rewritten.
void TMainForm::AddMemoLine(const std::wstring& line, bool replaceLast) {
    HWND memo = meProgress.Handle();
    int length = GetWindowTextLengthW(memo);
    if (replaceLast) {
        // An edit control reports one line even when empty, so the index is at least 0 and a
        // replacement in an empty log simply writes the first line.
        int last = static_cast<int>(SendMessageW(memo, EM_GETLINECOUNT, 0, 0)) - 1;
        int start = static_cast<int>(SendMessageW(memo, EM_LINEINDEX, last, 0));
        // In "a", line break, "b" the last line starts at 3 and the length is 4, so just the "b"
        // is replaced.
        SendMessageW(memo, EM_SETSEL, start, length);
        SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    } else {
        // The line break goes in front of the new line, never behind it. The log thus has no empty
        // line at its end, and the last line stays the one that a replacement hits.
        std::wstring text = (length > 0 ? L"\r\n" : L"") + line;
        SendMessageW(memo, EM_SETSEL, length, length);
        SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The caret at the end of a long line would scroll the log sideways, hiding every line's
    // start: it goes to the start of the last line, which keeps the log scrolled to its end.
    const int last = static_cast<int>(SendMessageW(memo, EM_GETLINECOUNT, 0, 0)) - 1;
    const int start = static_cast<int>(SendMessageW(memo, EM_LINEINDEX, last, 0));
    SendMessageW(memo, EM_SETSEL, start, start);
    SendMessageW(memo, EM_SCROLLCARET, 0, 0);
}

int TMainForm::ReloadDeviceList(const std::wstring& header) {
    imgWarning.SetVisible(false);
    // The reload closes the device shown: nothing of it may stay in the window.
    tvObjects.ClearAll();
    lvFiles.Clear();
    laFiles.SetText(_(L"Files"));
    int count = hendra_.ReloadDeviceList(header);
    lbDevices.Clear();
    // Added in the manager's order, because SelectDevice passes the position in this list on as
    // the device index.
    for (const TDeviceEntry& device : hendra_.Manager()->Devices()) lbDevices.Add(device.FriendlyName);
    ShowDeviceData();
    return count;
}

// Empties the views of the former device, then switches. THendra has to select the device before
// the two calls below it, since both ask it for the current one.
void TMainForm::SelectDevice(int index, bool all) {
    lbDevices.SetItemIndex(index);
    tvObjects.ClearAll();
    lvFiles.Clear();
    imgWarning.SetVisible(false);
    hendra_.SelectDevice(index);
    ShowDeviceData();
    ReadDeviceContent(true);
    if (all) {
        // Selects the folders directly below the device's root node, not the deeper ones. With an
        // empty tree there is no root node and the loop does not run.
        HTREEITEM top = tvObjects.FirstChild(TVI_ROOT);
        for (HTREEITEM child = top ? tvObjects.FirstChild(top) : nullptr; child; child = tvObjects.NextSibling(child))
            tvObjects.AddToSelection(child);
    }
}

void TMainForm::ShowDeviceData() {
    TPortableDevice* device = hendra_.Device();
    // Without a device the labels and the battery picture are cleared, so nothing of the former
    // one stays visible.
    if (!device) {
        gbDevice.SetText(L"");
        for (ui::Label* l : {&laManu, &laDesc, &laType, &laPower, &laFirmware}) l->SetText(L"");
        imgBattery.SetVisible(false);
        return;
    }
    // Only a device that runs on its battery shows how full it is.
    imgBattery.SetImage(&imlBattery, BatteryImageIndex(static_cast<int>(device->PowerLevel())));
    imgBattery.SetVisible(device->PowerSource() == 0);
    gbDevice.SetText(device->DeviceName());
    laManu.SetText(_(L"Manufacturer:") + L" " + device->Manufacturer());
    laDesc.SetText(_(L"Description:") + L" " + device->Description());
    laType.SetText(_(L"Type:") + L" " + DeviceTypeText(device->DeviceType()));
    laPower.SetText(_(L"Power source:") + L" " + PowerSourceText(device->PowerSource()) + L" (" +
                    std::to_wstring(device->PowerLevel()) + L"%)");
    laFirmware.SetText(_(L"Firmware:") + L" " + device->Firmware());
}

// Builds the tree anew from the device's object list, after reading that list when `read` is true;
// with false the present list is shown again.
void TMainForm::ReadDeviceContent(bool read) {
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    tvObjects.ClearAll();
    // Drawing is off while the nodes are added, so a large tree does not repaint for each one. It
    // has to be switched on again below, so no early return may come in between.
    SendMessageW(tvObjects.Handle(), WM_SETREDRAW, FALSE, 0);
    // A failed reading only shows the warning: the tree is still built from the objects that are
    // there.
    if (read && hendra_.Device() && !hendra_.ReadDeviceContent()) imgWarning.SetVisible(true);
    if (TPortableDevice* device = hendra_.Device(); device && device->Content().ObjectCount() > 0) {
        // Object 0 is the top of the list, so its node gets 0 as data and the recursion starts
        // from the same index.
        TPortableDeviceObject* top = device->Content().GetObject(0);
        HTREEITEM node = tvObjects.Add(TVI_ROOT, top->DisplayName(), 0);
        BuildFolderTree(node, 0);
        tvObjects.Expand(node);
    }
    SendMessageW(tvObjects.Handle(), WM_SETREDRAW, TRUE, 0);
    SetCursor(old);
}

// Adds the folders below one object and calls itself for each, so the depth of the calls follows
// the depth of the folders on the device.
void TMainForm::BuildFolderTree(HTREEITEM node, int index) {
    TPortableDeviceObject* object = hendra_.Device()->Content().GetObject(index);
    if (!object) return;
    for (int i = 0; i < object->ChildCount(); ++i) {
        TPortableDeviceObject* child = object->GetChild(i);
        // Files are left out of the tree; ListFolderFiles shows them when their folder is chosen.
        if (!child || (child->ObjectType() != otRoot && child->ObjectType() != otFolder)) continue;
        HTREEITEM item = tvObjects.Add(node, child->DisplayName(), child->Index());
        BuildFolderTree(item, child->Index());
    }
    // Sorted once all nodes of this level are in; deeper levels were sorted by their own calls. A
    // node keeps its object index as data, so its new position does not matter.
    tvObjects.SortChildren(node);
}

void TMainForm::ListFolderFiles(int index) {
    lvFiles.Clear();
    TPortableDevice* device = hendra_.Device();
    // With no device or an unknown index the object is null, the loop does not run, and the
    // caption reads "Files (0)".
    TPortableDeviceObject* object = device ? device->Content().GetObject(index) : nullptr;
    int rows = 0;
    for (int i = 0; object && i < object->ChildCount(); ++i) {
        TPortableDeviceObject* child = object->GetChild(i);
        if (!child || child->ObjectType() != otFile) continue;
        lvFiles.AddRow({child->DisplayName(), rtl::DateTimeToStr(child->LastWriteTime()), FormatFileSize(child->Size(), false)},
                       child->Index(), ContentTypeImageIndex(child->ContentType()));
        ++rows;
    }
    lvFiles.Sort();
    laFiles.SetText(_(L"Files") + L" (" + std::to_wstring(rows) + L")");
}

void TMainForm::SetEditStatus(TEditStatus status) {
    // Changes count only for a configuration that has a task name; without one, the status and the
    // Save button stay as they are.
    if (hendra_.TaskName().empty()) return;
    editStatus_ = status;
    // During a run the button stays off even after a change. The status is still recorded, and
    // SetRunning uses it to set the button when the run ends.
    bbSave.SetEnabled(status == esChanged && !running_);
}

// Called with true when a run starts and with false when it ends. The start button is not in the
// list, because it has to stay usable as the cancel button.
void TMainForm::SetRunning(bool running) {
    running_ = running;
    for (ui::Window* w : std::initializer_list<ui::Window*>{
             &lbDevices, &bbRefresh, &tvObjects, &bbReset, &bbOpen, &bbSave, &bbSaveAs, &bbShortcut, &bbCleanup,
             &edDestDir, &bbPhDir, &bbDestDir, &paFileProc, &gbTimeSlot, &gbFilter, &rgOverwrite, &cbArchive})
        w->SetEnabled(!running);
    if (!running) {
        // The loop has just enabled every control, so these two are set again by their own
        // conditions: Save needs a changed task with a name, the shortcut needs a name.
        bbSave.SetEnabled(editStatus_ == esChanged && !hendra_.TaskName().empty());
        bbShortcut.SetEnabled(!hendra_.TaskName().empty());
    }
    // While a run works, the start button stops it.
    bbStart.SetText(running ? _(L"Cancel") : _(L"Start backup"));
    // The new caption can change the width of the start button, which moves the buttons after it.
    LayoutCommandRow();
    // Cleared at both ends of a run, so a request from an earlier run cannot stop the next one.
    cancelRequested_ = false;
}
