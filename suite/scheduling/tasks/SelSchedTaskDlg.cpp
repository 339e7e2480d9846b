/*
 * Shows the scheduled tasks that match a program in a modal dialog and hands back the chosen task
 * and trigger. LoadTaskList copies the folder's tasks into rows_, SortRows orders them, FillList
 * puts them in the list in that same order, and ShowTaskDetails fills the lower box for the
 * selected row. Since row numbers change with sorting, each row carries its folder index, through
 * which SelectedTask finds the live task. The commands and the timer end in another LoadTaskList,
 * so the display follows the scheduler. The list control draws the result balls itself and gets
 * its row data through callbacks.
 */
#include "suite/scheduling/tasks/SelSchedTaskDlg.h"

#include <commctrl.h>
#include <windowsx.h>
#include <shlwapi.h>

#include <algorithm>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/text/TextCase.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"

namespace {

// The client size matches the layout in the constructor: the list spans 5 to 205 and the details
// box 210 to 465 vertically. Key preview lets the form's OnKeyDown see F1 while a child control
// has the focus.
ui::FormParams PickerFormParams() {
    ui::FormParams params;
    params.caption = L"Select Scheduled Task";
    params.clientWidth = 640;
    params.clientHeight = 470;
    params.border = ui::Border::Sizeable;
    params.keyPreview = true;
    params.position = ui::Position::MainFormCenter;
    return params;
}

// These are indexes into imlGlyphs, so their order must match the icon names passed to
// AddBuiltinIcons in the constructor.
enum { kGlyphClose, kGlyphDelete, kGlyphEdit, kGlyphRun, kGlyphError };
// These follow the order of the list's columns; SortRows compares them with the column number that
// a header click delivers.
enum { kColName, kColStatus, kColLastRun, kColNextRun };

// A property read that the scheduler refuses gives the fallback.
template <typename F, typename T>
auto ReadOr(F read, T fallback) -> decltype(read()) {
    try {
        // Only rtl::Exception is turned into the fallback; other exceptions pass through.
        return read();
    } catch (const rtl::Exception&) {
        return fallback;
    }
}

// `text` shortened with an ellipsis to `width` pixels in the font of `edit`; `shortened` tells.
std::wstring FitText(const ui::Edit& edit, const std::wstring& text, bool& shortened) {
    std::vector<wchar_t> buffer(text.begin(), text.end());
    buffer.resize(text.size() + 8, L'\0');
    HDC dc = GetDC(edit.Handle());
    // The path is measured in the font selected into the device context, so the edit's own font
    // has to be in place before the call. The old one goes back before the context is released.
    HGDIOBJ old = SelectObject(dc, edit.FontHandle());
    // The 8 scaled pixels leave room for the edit's borders. The clamp at 0 stops a very narrow
    // edit from turning into a huge unsigned width.
    PathCompactPathW(dc, buffer.data(), static_cast<UINT>(std::max(0, edit.Width() - edit.Scale(8))));
    SelectObject(dc, old);
    ReleaseDC(edit.Handle(), dc);
    std::wstring result(buffer.data());
    shortened = result != text;
    return result;
}

}  // namespace

// Works on the unsigned value so that failure codes such as 0x80070002, negative as a signed
// number, lie above the scheduler's range and count as errors. 0x00041301 lies inside the range
// and does not; a program's exit code 1 lies below it and does.
bool IsTaskResultError(std::int32_t lastResult) {
    const auto code = static_cast<std::uint32_t>(lastResult);
    return code != 0 && !(code >= SCHED_S_TASK_READY && code <= SCHED_S_EVENT_TRIGGER);
}

// Gathers words into `line` and moves it to `result` when the next word would not fit. With width
// 10, "access is denied" becomes "access is" (9 characters) and "denied", because 9 + 1 + 6
// exceeds 10. Runs of blanks shrink to a single one.
std::wstring WrapText(const std::wstring& text, size_t width) {
    std::wstring result, line;
    size_t pos = 0;
    while (pos < text.size()) {
        // Without a further blank, find gives npos and the minimum turns it into the end of the
        // text; `pos` then passes the end and stops the loop.
        const size_t end = std::min(text.find(L' ', pos), text.size());
        const std::wstring word = text.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty()) continue;
        // The test for an empty line keeps a word longer than `width` from producing an empty line
        // before it.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            result += (result.empty() ? L"" : L"\r\n") + line;
            line.clear();
        }
        line += (line.empty() ? L"" : L" ") + word;
    }
    if (!line.empty()) result += (result.empty() ? L"" : L"\r\n") + line;
    return result;
}

// Both mouse messages still go on to the base class, so the balloon does not alter the list's own
// mouse handling.
bool TTaskListView::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_MOUSEMOVE) MouseMove({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    if (msg == WM_MOUSELEAVE) HideBalloon();
    return ui::ListView::HandleMessage(msg, wp, lp, result);
}

// Runs on each mouse move and decides anew whether the pointer is over the ball of a failed row.
// The geometry must agree with the painting in HandleReflected, or the balloon would appear beside
// the ball.
void TTaskListView::MouseMove(POINT pt) {
    LVHITTESTINFO hit{};
    hit.pt = pt;
    const int row = static_cast<int>(SendMessageW(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    std::wstring text;
    RECT cell{};
    if (row >= 0 && RowError) {
        // On input, `left` selects which rectangle is wanted and `top` the subitem, here 0 from
        // the initialisation. For subitem 0 the bounds cover the whole row, so the right edge of
        // the name column has to come from the column width.
        cell.left = LVIR_BOUNDS;
        SendMessageW(Handle(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
        const int right = cell.left + static_cast<int>(SendMessageW(Handle(), LVM_GETCOLUMNWIDTH, 0, 0));
        // kBallGap runs from the ball's left edge to the column's right edge. At 96 DPI with a 250
        // pixel column, the ball starts at 227 and is 12 wide, which leaves 11 pixels to its
        // right.
        const int ballLeft = right - Scale(kBallGap);
        // Only the horizontal position is compared, so the full height of the row reacts. RowError
        // returns an empty text for a row without an error, which hides the balloon below.
        if (pt.x >= ballLeft && pt.x <= ballLeft + Scale(kBall)) text = RowError(row);
    }
    if (text.empty()) {
        HideBalloon();
        return;
    }
    // Further moves with the same text leave the visible balloon alone instead of updating it each
    // time.
    if (!balloonShown_ || text != balloonText_)
        ShowBalloon(text, {cell.left + static_cast<int>(SendMessageW(Handle(), LVM_GETCOLUMNWIDTH, 0, 0)),
                           (cell.top + cell.bottom) / 2});
}

// Creates the tooltip on first use and reuses it afterwards. `client` is the tip's anchor in
// client coordinates.
void TTaskListView::ShowBalloon(const std::wstring& text, POINT client) {
    if (!balloon_) {
        balloon_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        TOOLINFOW info{};
        info.cbSize = sizeof(info);
        // A tracking tooltip appears and moves only on request, which is why the code below sends
        // the position and the activation itself.
        info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
        info.hwnd = Handle();
        // The window handle and this id together identify the tool; the later updates and
        // HideBalloon must use the same pair.
        info.uId = 1;
        info.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(balloon_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        // Setting a maximum width also makes the tooltip honour line breaks, which the text from
        // WrapText contains.
        SendMessageW(balloon_, TTM_SETMAXTIPWIDTH, 0, Scale(400));
    }
    balloonText_ = text;
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = Handle();
    info.uId = 1;
    info.lpszText = balloonText_.data();
    SendMessageW(balloon_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    // TTM_TRACKPOSITION expects screen coordinates.
    ClientToScreen(Handle(), &client);
    SendMessageW(balloon_, TTM_TRACKPOSITION, 0, MAKELPARAM(client.x, client.y));
    SendMessageW(balloon_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
    balloonShown_ = true;
    // Windows sends WM_MOUSELEAVE only after such a request, and each request serves once, so it
    // is renewed whenever the balloon is shown. Without it the balloon would stay when the pointer
    // leaves the list.
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Handle(), 0};
    TrackMouseEvent(&track);
}

void TTaskListView::HideBalloon() {
    // MouseMove calls this for every move away from a ball; the early return avoids needless
    // messages and covers the time before the tooltip exists.
    if (!balloonShown_) return;
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = Handle();
    info.uId = 1;
    SendMessageW(balloon_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
    balloonShown_ = false;
}

// Handles notifications that the list sends to its parent and that come back to the control here.
// Whatever is not handled goes to the base class.
bool TTaskListView::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        if (header->code == static_cast<UINT>(LVN_COLUMNCLICK)) {
            if (OnColumnClick) OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem);
            return true;
        }
        if (header->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
            auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
            // Custom drawing advances by request: this answer asks for a notification per item,
            // and the next stage asks for one after the item is painted. If either is missing, the
            // ball is never drawn.
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
                result = CDRF_NOTIFYITEMDRAW;
                return true;
            }
            if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
                result = CDRF_NOTIFYPOSTPAINT;
                return true;
            }
            // Drawing after the item is finished puts the ball on top of the row's own background
            // and text.
            if (draw->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
                const int row = static_cast<int>(draw->nmcd.dwItemSpec);
                RECT cell{};
                cell.top = 0;
                cell.left = LVIR_BOUNDS;
                SendMessageW(Handle(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
                const int nameWidth = static_cast<int>(SendMessageW(Handle(), LVM_GETCOLUMNWIDTH, 0, 0));
                const int size = Scale(kBall);
                const int x = cell.left + nameWidth - Scale(kBallGap);
                // Centres the ball vertically: a row 20 pixels high with a 12 pixel ball leaves 4
                // above it.
                const int y = cell.top + (cell.bottom - cell.top - size) / 2;
                // Without a callback the ball is green.
                const bool failed = RowFailed && RowFailed(row);
                HBRUSH brush = CreateSolidBrush(failed ? RGB(0xE0, 0x20, 0x20) : RGB(0x20, 0xB0, 0x20));
                HGDIOBJ oldBrush = SelectObject(draw->nmcd.hdc, brush);
                HGDIOBJ oldPen = SelectObject(draw->nmcd.hdc, GetStockObject(NULL_PEN));
                // With the null pen GDI fills one pixel less to the right and at the bottom, which
                // the extra 1 makes up for.
                Ellipse(draw->nmcd.hdc, x, y, x + size + 1, y + size + 1);
                SelectObject(draw->nmcd.hdc, oldPen);
                // The brush has to leave the device context before it can be deleted.
                SelectObject(draw->nmcd.hdc, oldBrush);
                DeleteObject(brush);
                result = CDRF_DODEFAULT;
                return true;
            }
        }
    }
    return ui::ListView::HandleReflected(msg, wp, lp, result);
}

// Builds the controls and connects their events; no task is loaded until Execute supplies the
// scheduler and the filter.
TSelectSchedTaskDialog::TSelectSchedTaskDialog() : ui::Form(PickerFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"close", L"sched-del", L"sched-edit", L"run", L"error"});
    LoadDefaultZipIcons({&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    const unsigned all = ui::akLeft | ui::akTop | ui::akRight | ui::akBottom;
    const unsigned bottom = ui::akLeft | ui::akRight | ui::akBottom;
    lvTasks.Create(*this, {.bounds = {5, 5, 630, 200},
                           .anchors = all,
                           .columns = {{L"Name", 250}, {L"Status", 81}, {L"Last run time", 140}, {L"Next run time", 140}}});
    SendMessageW(lvTasks.Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
    lvTasks.RowFailed = [this](int row) {
        // The bounds are checked because LoadTaskList empties rows_ while the list control still
        // holds its old items.
        return row >= 0 && row < static_cast<int>(rows_.size()) && IsTaskResultError(rows_[static_cast<size_t>(row)].lastResult);
    };
    lvTasks.RowError = [this](int row) {
        if (row < 0 || row >= static_cast<int>(rows_.size())) return std::wstring();
        const std::int32_t result = rows_[static_cast<size_t>(row)].lastResult;
        return IsTaskResultError(result) ? WrapText(SystemErrorMessage(result), 50) : std::wstring();
    };
    lvTasks.OnColumnClick = [this](int column) { ColumnClick(column); };
    lvTasks.OnChange = [this] {
        // FillList sets loading_ while it rebuilds the list and shows the details once at its end,
        // so the changes in between are ignored.
        if (!loading_) ShowTaskDetails();
    };
    lvTasks.OnDblClick = [this] {
        if (lvTasks.ItemIndex() >= 0) SetModalResult(ui::mrOk);
    };

    gbDetails.Create(*this, {.bounds = {5, 210, 630, 255}, .anchors = bottom});
    struct Field {
        ui::Label* label;
        ui::Edit* edit;
        const wchar_t* caption;
    };
    const Field fields[] = {{&laUserAccount, &edUserAccount, N_(L"User account:")},
                            {&laComment, &edComment, N_(L"Description:")},
                            {&laCreator, &edCreator, N_(L"Creator:")},
                            {&laStatus, &edStatus, N_(L"Created:")},
                            {&laApplication, &edApplication, N_(L"Application:")},
                            {&laParameters, &edParameters, N_(L"Command line parameters:")},
                            {&laWorkDir, &edWorkDir, N_(L"Start in (optional):")}};
    // Each field takes 24 pixels, so after seven of them y is 188; the trigger list then ends at
    // 242, inside the box of height 255.
    int y = 20;
    for (const Field& f : fields) {
        f.label->Create(gbDetails, {.bounds = {10, y + 3, 150, 17}, .caption = f.caption});
        f.edit->Create(gbDetails, {.bounds = {165, y, 300, 21}, .readOnly = true});
        y += 24;
    }
    laTriggers.Create(gbDetails, {.bounds = {10, y + 3, 150, 17}, .caption = L"Time schedule:"});
    lbTriggers.Create(gbDetails, {.bounds = {165, y, 300, 54}});
    laEnabled.Create(gbDetails, {.bounds = {475, 23, 60, 17}, .caption = L"Enabled:"});
    tsStatus.Create(gbDetails, {.bounds = {540, 20, 80, 21}, .caption = L"Yes"});
    tsStatus.OnClick = [this] { StatusClick(); };
    btbRun.Create(gbDetails, {.bounds = {475, 55, 40, 40}, .hint = L"Run task", .images = &imlGlyphs,
                              .imageIndex = kGlyphRun});
    btbRun.OnClick = [this] { RunClick(); };
    btnDelete.Create(gbDetails, {.bounds = {475, 105, 145, 34}, .caption = L"Delete task", .layout = blGlyphLeft,
                                 .images = &imlGlyphs, .imageIndex = kGlyphDelete});
    btnDelete.OnClick = [this] { DeleteClick(); };
    btbEdit.Create(gbDetails, {.bounds = {475, 165, 145, 34}, .caption = L"Edit task", .modalResult = ui::mrOk,
                               .isDefault = true, .layout = blGlyphLeft, .images = &imlGlyphs,
                               .imageIndex = kGlyphEdit});
    btbCancel.Create(gbDetails, {.bounds = {475, 205, 145, 34}, .caption = L"Close", .modalResult = ui::mrCancel,
                                 .isCancel = true, .layout = blGlyphLeft, .images = &imlGlyphs,
                                 .imageIndex = kGlyphClose});
    tmUpdate.OnTimer = [this] { UpdateTimer(); };
    SetReadOnlyTabStops(*this, ScreenReaderActive);
    // The timer works only while the form is visible.
    OnShow = [this] { tmUpdate.SetEnabled(true); };
    OnClose = [this] { tmUpdate.SetEnabled(false); };
    OnCloseQuery = [this](bool& canClose) {
        // Answering yes keeps the form open so that a task can be picked. Answering no lets it
        // close, and Execute then reports 6 for the missing selection.
        if (GetModalResult() == ui::mrOk && lvTasks.ItemIndex() < 0)
            canClose = !ConfirmDialog(i18n::Gettext(L"No task selected - rectify?"));
    };
    OnKeyDown = [](WORD key, bool& handled) {
        if (key == VK_F1) {
            ShowHelpTopic(L"cv-sched.html#tasks");
            handled = true;
        }
    };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// Goes from the list row through rows_ to the folder index and asks the folder for the task. The
// result is null without a selection or scheduler, and when the folder now holds fewer tasks than
// the index needs, so callers have to test it.
TWinRegisteredTask* TSelectSchedTaskDialog::SelectedTask() const {
    const int row = lvTasks.ItemIndex();
    if (row < 0 || row >= static_cast<int>(rows_.size()) || !scheduler_) return nullptr;
    TWinTaskFolder* folder = scheduler_->TaskFolder();
    const int index = rows_[static_cast<size_t>(row)].folderIndex;
    return folder && index < folder->TaskCount() ? folder->GetTask(index) : nullptr;
}

// Rebuilds rows_ and the list, and returns the number of tasks listed. With `refresh` the folder
// is read again and the first row gets selected; without it the selected row number is kept if
// possible.
int TSelectSchedTaskDialog::LoadTaskList(bool refresh) {
    int select = lvTasks.ItemIndex();
    TWinTaskFolder* folder = scheduler_ ? scheduler_->TaskFolder() : nullptr;
    rows_.clear();
    lastStatus_.clear();
    if (refresh) {
        if (folder) folder->Refresh();
        select = -1;
    }
    for (int i = 0; folder && i < folder->TaskCount(); ++i) {
        TWinRegisteredTask* task = folder->GetTask(i);
        const TWinTaskStatus status = ReadOr([&] { return task->Status(); }, TWinTaskStatus::tsUnknown);
        // Recorded before the filter is applied, because UpdateTimer compares this vector with the
        // folder index by index.
        lastStatus_.push_back(status);
        if (task->IndexOfApp(filter_) < 0) continue;
        Row row;
        row.folderIndex = i;
        row.name = task->TaskName();
        row.status = StatusAsString(status);
        // A refused read counts as 0, which IsTaskResultError does not treat as an error.
        row.lastResult = ReadOr([&] { return task->LastResult(); }, 0);
        row.lastRun = ReadOr([&] { return task->LastRunTimeAsString(); }, std::wstring());
        if (row.lastRun.empty()) row.lastRun = i18n::Gettext(L"Not yet run");
        row.nextRun = ReadOr([&] { return task->NextRunTimeAsString(); }, std::wstring());
        if (row.nextRun.empty()) {
            TWinTask& definition = task->Definition();
            // Without a next run time the first trigger alone decides the wording; a task with no
            // triggers gets the general text.
            const auto type = definition.TriggerCount() > 0 ? definition.GetTrigger(0)->TriggerType()
                                                           : TWinTaskTriggerType::ttCustom;
            if (type == TWinTaskTriggerType::ttEvent)
                row.nextRun = i18n::Gettext(L"on wake up");
            else if (type == TWinTaskTriggerType::ttLogon)
                row.nextRun = i18n::Gettext(L"on logon");
            else
                row.nextRun = i18n::Gettext(L"Not yet run");
        }
        rows_.push_back(std::move(row));
    }
    SortRows();
    // A selection past the end falls back to the first row: row 2 stays with three rows but
    // becomes 0 with two. An empty list selects nothing.
    FillList(rows_.empty() ? -1 : (select >= 0 && select < static_cast<int>(rows_.size()) ? select : 0));
    return static_cast<int>(rows_.size());
}

void TSelectSchedTaskDialog::FillList(int select) {
    loading_ = true;
    // Painting is held back while the items are replaced, to avoid flicker; the list is then
    // invalidated because it skipped its repaints.
    SendMessageW(lvTasks.Handle(), WM_SETREDRAW, FALSE, 0);
    lvTasks.Clear();
    for (const Row& row : rows_) lvTasks.Add({row.name, row.status, row.lastRun, row.nextRun}, row.folderIndex);
    lvTasks.SetItemIndex(select);
    SendMessageW(lvTasks.Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(lvTasks.Handle(), nullptr, TRUE);
    loading_ = false;
    ShowTaskDetails();
}

void TSelectSchedTaskDialog::SortRows() {
    if (sortTag_ < 0) return;
    // A tag of 18 is 16 + 2: the last run column, descending.
    const int column = sortTag_ & 15;
    const bool descending = (sortTag_ & 16) != 0;
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
        int c = 0;
        switch (column) {
            case kColName:
                c = rtl::AnsiCompareText(a.name, b.name);
                break;
            case kColStatus:
                c = rtl::AnsiCompareText(a.status, b.status);
                break;
            case kColLastRun:
                c = CompareDateTimeStrings(a.lastRun, b.lastRun);
                break;
            default:
                c = CompareDateTimeStrings(a.nextRun, b.nextRun);
        }
        // Both directions use a strict comparison, as std::stable_sort requires. Rows that compare
        // equal keep their previous order in either direction.
        return descending ? c > 0 : c < 0;
    });
}

// A second click on the same column flips the direction. A new column starts ascending for the
// name and descending for the others: column 2 gives 18 first, then 2, then 18 again.
void TSelectSchedTaskDialog::ColumnClick(int column) {
    if (sortTag_ >= 0 && (sortTag_ & 15) == column)
        sortTag_ ^= 16;
    else
        sortTag_ = column == kColName ? column : column | 16;
    // The arrow of the header: up for descending, down for ascending.
    HWND header = reinterpret_cast<HWND>(SendMessageW(lvTasks.Handle(), LVM_GETHEADER, 0, 0));
    for (int i = 0; i < 4; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        // The current format is fetched first so that only the arrow bits change and the column's
        // alignment survives.
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == column) item.fmt |= (sortTag_ & 16) ? HDF_SORTUP : HDF_SORTDOWN;
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    const int row = lvTasks.ItemIndex();
    // Sorting moves the rows, so the selection is remembered by folder index and looked up again
    // afterwards. The value -1 matches no row, which leaves the list without a selection.
    const int selected = row >= 0 ? rows_[static_cast<size_t>(row)].folderIndex : -1;
    SortRows();
    int select = -1;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].folderIndex == selected) select = static_cast<int>(i);
    FillList(select);
}

void TSelectSchedTaskDialog::ShowTaskDetails() {
    TWinRegisteredTask* task = SelectedTask();
    // The order must match `texts` below, as both are walked with the same index. Despite its
    // name, edStatus shows the creation date; the task's state belongs to tsStatus.
    ui::Edit* edits[] = {&edUserAccount, &edComment, &edCreator, &edStatus, &edApplication, &edParameters, &edWorkDir};
    for (ui::Edit* edit : edits) edit->SetText(L"");
    lbTriggers.Clear();
    if (!task) {
        gbDetails.SetText(L"");
        return;
    }
    gbDetails.SetText(i18n::Gettext(L"Properties of task: ") + task->TaskName());
    TWinTask& definition = task->Definition();
    std::wstring texts[7] = {ReadOr([&] { return definition.UserId(); }, std::wstring()),
                             ReadOr([&] { return definition.Description(); }, std::wstring()),
                             ReadOr([&] { return definition.Author(); }, std::wstring()),
                             ReadOr([&] { return definition.DateAsString(); }, std::wstring())};
    // Without a selected action the last three texts stay empty.
    if (definition.SelectedAction() >= 0) {
        TWinTaskAction* action = definition.GetAction(definition.SelectedAction());
        texts[4] = ReadOr([&] { return action->ExecPath(); }, std::wstring());
        texts[5] = ReadOr([&] { return action->ExecArguments(); }, std::wstring());
        texts[6] = ReadOr([&] { return action->ExecWorkingDirectory(); }, std::wstring());
    }
    for (size_t i = 0; i < 7; ++i) {
        bool shortened = false;
        edits[i]->SetText(FitText(*edits[i], texts[i], shortened));
        // The full text is offered as a hint only when the edit shows a shortened one.
        edits[i]->SetHint(shortened ? texts[i] : L"");
        edits[i]->SetShowHint(shortened);
    }
    const TWinTaskStatus status = ReadOr([&] { return task->Status(); }, TWinTaskStatus::tsUnknown);
    ShowTaskState(status);
    UpdateRunButton(status);
    // A trigger whose description cannot be read still gets its numbered line. The position in
    // this list must equal the trigger's index, because Execute returns it as `trgIndex`.
    for (int i = 0; i < definition.TriggerCount(); ++i)
        lbTriggers.Add(std::to_wstring(i + 1) + L": " +
                       ReadOr([&] { return definition.GetTrigger(i)->TriggerString(); }, std::wstring()));
}

void TSelectSchedTaskDialog::ShowTaskState(TWinTaskStatus status) {
    // The switch can be used only for a ready or disabled task. In the other states, such as
    // running, it shows "Yes" but is locked.
    tsStatus.SetEnabled(status == TWinTaskStatus::tsReady || status == TWinTaskStatus::tsDisabled);
    const bool on = status != TWinTaskStatus::tsDisabled;
    tsStatus.SetChecked(on);
    tsStatus.SetText(i18n::Gettext(on ? N_(L"Yes") : N_(L"No")));
}

void TSelectSchedTaskDialog::UpdateRunButton(TWinTaskStatus status) {
    btbRun.SetEnabled(status != TWinTaskStatus::tsDisabled);
    const bool running = status == TWinTaskStatus::tsRunning;
    // One button serves both commands: RunClick picks start or stop from the status it reads at
    // the click, and this keeps the picture and hint in step.
    btbRun.ImageIndex = running ? kGlyphError : kGlyphRun;
    btbRun.SetHint(i18n::Gettext(running ? N_(L"Stop task") : N_(L"Run task")));
    InvalidateRect(btbRun.Handle(), nullptr, TRUE);
}

void TSelectSchedTaskDialog::RunClick() {
    TWinRegisteredTask* task = SelectedTask();
    if (!task) return;
    // Read again instead of taken from the row, since the task may have started or ended since the
    // list was filled.
    const TWinTaskStatus status = ReadOr([&] { return task->Status(); }, TWinTaskStatus::tsUnknown);
    if (status == TWinTaskStatus::tsReady) {
        if (!ConfirmDialog(i18n::Gettext(L"Run selected task?"))) return;
        try {
            task->Run();
        } catch (const rtl::Exception&) {
            ErrorDialogAt(GetCursorPoint(), i18n::Gettext(L"Could not start task: ") + task->TaskName());
        }
    } else if (status == TWinTaskStatus::tsRunning) {
        if (!ConfirmDialog(i18n::Gettext(L"Stop selected task?"))) return;
        try {
            task->Stop();
        } catch (const rtl::Exception&) {
        }
    } else {
        return;
    }
    LoadTaskList(false);
    // The task is looked up again because the reload may have changed the rows. If its status
    // cannot be read, the one from before the command is used.
    if (TWinRegisteredTask* now = SelectedTask()) UpdateRunButton(ReadOr([&] { return now->Status(); }, status));
}

void TSelectSchedTaskDialog::StatusClick() {
    TWinRegisteredTask* task = SelectedTask();
    if (!task) return;
    try {
        // The check box already holds the new state when the click arrives. If the scheduler
        // refuses it, the reload below sets the box back from the task's actual status.
        task->SetEnabled(tsStatus.Checked());
    } catch (const rtl::Exception& e) {
        ErrorDialog(e.Message());
    }
    LoadTaskList(false);
}

void TSelectSchedTaskDialog::DeleteClick() {
    TWinRegisteredTask* task = SelectedTask();
    if (!task || !ConfirmDialog(i18n::Gettext(L"Delete selected task?"))) return;
    // scheduler_ needs no test here, since SelectedTask returns a task only when there is one.
    TWinTaskFolder* folder = scheduler_->TaskFolder();
    if (!folder->DeleteTask(task->TaskName())) {
        ErrorDialog(folder->ErrorMessage());
        return;
    }
    // Makes Execute return 6 however the dialog is closed later, so the caller learns that the
    // folder has changed.
    changed_ = true;
    if (LoadTaskList(true) == 0) SetModalResult(6);
}

// Compares the folder's states with those seen at the last load and rebuilds the list only on a
// difference, so an idle list is not redrawn every second.
void TSelectSchedTaskDialog::UpdateTimer() {
    TWinTaskFolder* folder = scheduler_ ? scheduler_->TaskFolder() : nullptr;
    if (!folder) return;
    // Comparing the counts first also keeps the index into lastStatus_ within range. The fallback
    // below is the one LoadTaskList uses, so a status that stays unreadable does not count as a
    // change.
    bool differs = static_cast<int>(lastStatus_.size()) != folder->TaskCount();
    for (int i = 0; !differs && i < folder->TaskCount(); ++i)
        differs = ReadOr([&] { return folder->GetTask(i)->Status(); }, TWinTaskStatus::tsUnknown) !=
                  lastStatus_[static_cast<size_t>(i)];
    if (differs) LoadTaskList(false);
}

int TSelectSchedTaskDialog::Execute(const std::wstring& title, TWinTaskScheduler* scheduler,
                                    const std::wstring& filter, int& taskIndex, int& trgIndex) {
    SetCaption(i18n::Gettext(L"Select Scheduled Task") + L" (" + title + L")");
    scheduler_ = scheduler;
    filter_ = filter;
    changed_ = false;
    // An empty result ends the call before the form is shown, and neither output is written.
    if (LoadTaskList(true) == 0) return 7;
    SetActiveControl(&lvTasks);
    int result = ShowModal();
    // Stops reloads before the selection is read below.
    tmUpdate.SetEnabled(false);
    const int row = lvTasks.ItemIndex();
    // The row number is translated to the folder index, because sorting and filtering make the two
    // differ.
    taskIndex = row >= 0 ? rows_[static_cast<size_t>(row)].folderIndex : -1;
    if (result == ui::mrOk && row >= 0) {
        TWinRegisteredTask* task = SelectedTask();
        if (task && task->Definition().TriggerCount() == 0)
            trgIndex = -1;
        else
            trgIndex = std::max(0, lbTriggers.ItemIndex());
    }
    // Comes last so that a deletion or missing selection overrides the button's result: deleting
    // one task and then choosing "Edit task" for another still gives 6.
    if (row < 0 || changed_) result = 6;
    return result;
}

// Each call builds its own dialog, so sort order and selection do not carry over to the next one.
int SelectScheduledTask(const std::wstring& title, TWinTaskScheduler* scheduler, const std::wstring& filter,
                        int& taskIndex, int& trgIndex) {
    TSelectSchedTaskDialog dialog;
    return dialog.Execute(title, scheduler, filter, taskIndex, trgIndex);
}
