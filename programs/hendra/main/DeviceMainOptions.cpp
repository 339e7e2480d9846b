// The backup settings of the main window: compression, the types never compressed, the
// overwrite policy, the archive bit, the name filter, the time slot and the destination.
#include <algorithm>
#include <cmath>

#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/ui/look/Font.h"
#include "programs/hendra/dialogs/FilterDlg.h"
#include "programs/hendra/main/DeviceMain.h"

#include "platform/ui/look/Font.h"
#include "suite/controls/inputs/PhDlg.h"
#include "suite/controls/lists/SelectFromListDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/shell/ShellDirDlg.h"
#include "suite/core/history/ListUtils.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/ui/WinUtils.h"

// Gives the lower left corner of the button in screen coordinates, so that a dialog opened there
// appears just below it.
POINT TMainForm::NearButton(const ui::Window& button) const {
    RECT r;
    GetWindowRect(button.Handle(), &r);
    return {r.left, r.bottom};
}

void TMainForm::ShowOptions() {
    const THendraOptions& o = hendra_.Options();
    // A stored value outside 0 to 2 selects the last choice: -1 or 7 both show as 2.
    rgOverwrite.SetItemIndex(o.Overwrite >= 0 && o.Overwrite <= 2 ? o.Overwrite : 2);
    cbArchive.SetChecked(o.ArchBit);
    cbComp.SetChecked(o.Compress);
    cbZipComp.SetChecked(o.Compress && o.CompressAsZip);
    ShowNoCompList();
    ShowTimeSlot();
    ShowFilterText();
    // Comes after the check boxes are set, because it goes by cbComp and not by the stored option.
    ShowCompressionControls();
}

// The name filter and the types not compressed are not read here: their dialogs work on the data
// in hendra_ directly. The mode of the time slot is not taken from its combo box here either.
void TMainForm::ReadOptions() {
    THendraOptions& o = hendra_.Options();
    o.Overwrite = rgOverwrite.ItemIndex();
    o.ArchBit = cbArchive.Checked();
    o.Compress = cbComp.Checked();
    // Zip counts only together with compression, the same rule ShowOptions applies when it fills
    // the boxes.
    o.CompressAsZip = o.Compress && cbZipComp.Checked();
    ReadTimeSlot();
    hendra_.Destination() = edDestDir.Text();
    hendra_.Selected() = SelectedIndexes();
}

void TMainForm::ShowNoCompList() {
    NoCompList.Clear();
    for (const std::wstring& item : hendra_.Options().NoComp.items) NoCompList.Add(item);
    FitNoCompColumns();
}

// Six columns of a sixth of the list each; a type wider than a sixth (one the user added)
// widens them all, so that none is cut, and the list scrolls sideways to the ones beyond.
void TMainForm::FitNoCompColumns() {
    // The font the list draws with, which is not always the one its form gave it.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(NoCompList.Handle(), WM_GETFONT, 0, 0));
    int widest = 0;
    for (const std::wstring& item : hendra_.Options().NoComp.items)
        widest = std::max<int>(widest, ui::MeasureText(font ? font : NoCompList.FontHandle(), item).cx);
    // With a client width of 600 a sixth is 100. If the widest type measures 110 and the scaled
    // margin is 6, the columns become 116 wide; with a widest type of 80 they stay at 100.
    const int width = std::max(static_cast<int>(NoCompList.ClientSize().cx / 6), widest + Scale(6));
    SendMessageW(NoCompList.Handle(), LB_SETCOLUMNWIDTH, static_cast<WPARAM>(width), 0);
}

void TMainForm::ShowFilterText() {
    TTextFilter& filter = hendra_.Filter();
    lbRegular.SetVisible(filter.Regular());
    switch (filter.Mode()) {
        case fmInclude: edFilterMask.SetText(SafeFormat(_(L"only %s"), {filter.Filter()})); break;
        case fmExclude: edFilterMask.SetText(SafeFormat(_(L"all except %s"), {filter.Filter()})); break;
        default: edFilterMask.SetText(_(L"All files")); break;
    }
}

bool TMainForm::ExecuteFilterDialogFor(TTextFilter& filter) {
    return ExecuteFilterDialog(_(L"Filter for filenames"), _(L"Backup files"), true, true, filter);
}

void TMainForm::ShowTimeSlot() {
    const TTimePeriod& p = hendra_.Options().TmPeriod;
    // DateOf drops a time that Dat1 may carry, so that DayTime is not added on top of it. The one
    // picker thus holds both the day and the time, and ReadTimeSlot takes them apart again.
    FromDate.SetDateTime(rtl::DateOf(p.Dat1) + p.DayTime);
    ToDate.SetDateTime(rtl::DateOf(p.Dat2));
    reDays.SetText(std::to_wstring(p.Days));
    // A mode beyond the last known one is shown as tmAll; the stored mode itself is not changed.
    cbTimeSlot.SetItemIndex(p.Mode <= tmPrevDays ? p.Mode : tmAll);
    ShowTimeSlotControls();
}

void TMainForm::ReadTimeSlot() {
    TTimePeriod& p = hendra_.Options().TmPeriod;
    p.Dat1 = FromDate.Date();
    p.Dat2 = ToDate.Date();
    p.DayTime = FromDate.Time();
    const std::wstring days = reDays.Text();
    wchar_t* end = nullptr;
    long n = std::wcstol(days.c_str(), &end, 10);
    // The number is taken only if the whole text was read: an empty box or "12x" leaves the
    // previous Days as it was. What is read is held between 1 and 9999, so "0" becomes 1 and
    // "20000" becomes 9999.
    if (!days.empty() && !*end) p.Days = static_cast<int>(std::clamp(n, 1L, 9999L));
}

void TMainForm::ShowTimeSlotControls() {
    // Everything is hidden first, so each mode below has to place only what it needs, and nothing
    // of the mode shown before remains.
    for (ui::Window* w : std::initializer_list<ui::Window*>{&FromDate, &ToDate, &reDays, &lbFrom, &lbTo, &lbDays})
        w->SetVisible(false);
    TTimeMode mode = hendra_.Options().TmPeriod.Mode;
    // For tmToday only the time of day matters, so the picker shows hours and minutes.
    FromDate.SetFormat(mode == tmToday ? L"HH:mm" : L"");
    const int y = Scale(47), x = Scale(46), x0 = Scale(8);
    // Moves a control without changing its size and shows it. Both positions must already be
    // scaled.
    auto place = [&](ui::Window& w, int left, int top) {
        w.SetBounds(left, top, w.Width(), w.Height());
        w.SetVisible(true);
    };
    switch (mode) {
        case tmNewer:
        case tmToday: place(FromDate, x0, y); break;
        case tmOlder: place(ToDate, x0, y); break;
        // Two rows, 26 units apart. The labels stand 3 units lower than their pickers, hence 29
        // for the second one.
        case tmSpan:
            place(lbFrom, x0, y + Scale(3));
            place(lbTo, x0, y + Scale(29));
            place(FromDate, x, y);
            place(ToDate, x, y + Scale(26));
            break;
        case tmLastDays:
        case tmPrevDays:
            place(reDays, x0, y);
            place(lbDays, x0 + reDays.Width() + Scale(5), y + Scale(3));
            break;
        default: break;
    }
}

void TMainForm::ShowCompressionControls() {
    bool on = cbComp.Checked();
    for (ui::Window* w : std::initializer_list<ui::Window*>{&NoCompList, &bbNoComp, &lbComp, &cbZipComp})
        w->SetVisible(on);
    // Hiding the zip box is not enough: ReadOptions and a later return to compression would still
    // find it checked.
    if (!on) cbZipComp.SetChecked(false);
    int bottom = gbTimeSlot.Top() + gbTimeSlot.Height();
    // With compression on, the group has its full height pHeight_. Otherwise it ends level with
    // gbTimeSlot: if that starts at 200 and is 100 high, a group starting at 120 becomes 180 high.
    paFileProc.SetBounds(paFileProc.Left(), paFileProc.Top(), paFileProc.Width(),
                         on ? pHeight_ : bottom - paFileProc.Top());
}

void TMainForm::SelectNoCompTypes() {
    // The dialog works on a copy, so the stored types stay as they are unless it is confirmed.
    std::vector<std::wstring> list(hendra_.Options().NoComp.items.begin(), hendra_.Options().NoComp.items.end());
    std::wstring text;
    if (SelectFromList(NearButton(bbNoComp), _(L"File types not to compress"), _(L"Type"), L"",
                       TSelectOptions(soEdit | soOrder | soMulti | soNoConfirm), 2, tcLower, kDefaultNoCompTypes, list,
                       text)) {
        std::wstring joined;
        // An empty entry would vanish from the comma list: it is kept, visibly, as "<ohne>".
        for (const std::wstring& item : list) joined += (joined.empty() ? L"" : L",") + (item.empty() ? L"<ohne>" : item);
        // A list left without entries is passed on as "#", not as an empty text.
        hendra_.Options().NoComp.SetText(joined.empty() ? L"#" : joined);
        ShowNoCompList();
    }
    SetEditStatus(esChanged);
}

void TMainForm::InsertPlaceholder() {
    // Taken before the dialog: the focus coming back to the box afterwards forgets it.
    const size_t kept = static_cast<size_t>(destCaret_.Position());
    std::wstring placeholder = SelectPlaceholder(NearButton(bbPhDir), ptPortable, L"");
    if (placeholder.empty()) return;
    std::wstring text = edDestDir.Text();
    // A kept position of 0 counts as none, and one beyond the end no longer fits the text; both
    // append. With ten characters in the box, 4 inserts after the fourth, while 0 or 12 inserts at
    // the end.
    const size_t at = kept > 0 && kept <= text.size() ? kept : text.size();
    edDestDir.SetText(text.insert(at, placeholder));
    // The position belonged to the text before the insertion.
    destCaret_.Clear();
    edDestDir.SetFocus();
    SetEditStatus(esChanged);
}

void TMainForm::ChooseDestination() {
    // The dialog starts from the part of the path before the first placeholder, since a
    // placeholder is no real folder name. Cancelling leaves the box and its history untouched.
    std::wstring dir = FindExistingDir(GetPathBeforePlaceholder(edDestDir.Text()), L"");
    if (!ChooseDirectory(_(L"Select destination directory"), true, true, L"", dir)) return;
    AddToComboHistory(edDestDir, dir);
    edDestDir.SetStyle(ui::ComboStyle::DropDown);
    destCaret_.Follow();
    edDestDir.SetText(dir);
    SetEditStatus(esChanged);
}

void TMainForm::ShowVersionInfo() {
    InfoDialogAt(NearButton(bbMenu), GetProgramInfoText(GetBackupProgramExePath(), hendra_.ProgVersDate(), 3));
}

void TMainForm::ResetClick() {
    if (!ConfirmDialogAt(NearButton(bbReset), _(L"Reset to default configuration") + L"?")) return;
    // The options are set before the controls, because ShowFilterText and ShowTimeSlot further
    // down fill their controls from the stored values.
    THendraOptions& o = hendra_.Options();
    o.Overwrite = 0;
    o.Compress = o.CompressAsZip = false;
    o.TmPeriod = DefaultTimePeriod();
    hendra_.Filter().SetMode(fmOff);
    rgOverwrite.SetItemIndex(0);
    cbComp.SetChecked(false);
    cbZipComp.SetChecked(false);
    ShowFilterText();
    ShowTimeSlot();
    // Needs cbComp cleared already, as it reads the box to hide the compression controls.
    ShowCompressionControls();
    tvObjects.ClearSelection();
    // Called by hand so that the emptied selection is handled like a click of the user in the
    // tree.
    tvObjects.OnClick();
}
