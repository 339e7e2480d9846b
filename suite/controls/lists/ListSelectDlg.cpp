/*
 * Shows a pop-up list without blocking the caller and reports the picked entry's integer through
 * OnSelect. Texts and integers are stored in the list box itself, so there is no second copy to
 * keep in step. The owner fills the list, then calls ShowList, which sizes the window to its rows;
 * a click runs SelectClick, while losing activation hides the window without a callback.
 */
#include "suite/controls/lists/ListSelectDlg.h"

#include "platform/runtime/text/StringList.h"
#include "suite/core/ui/StyleUtils.h"
#include "suite/core/ui/WinUtils.h"

namespace {

ui::FormParams ListSelectFormParams() {
    ui::FormParams params;
    params.clientWidth = 150;
    params.clientHeight = 100;
    params.border = ui::Border::None;
    params.position = ui::Position::Designed;
    return params;
}

constexpr COLORREF kSelectedColor = RGB(0xA6, 0xCA, 0xF0);

}  // namespace

TListSelectDialog::TListSelectDialog() : ui::Form(ListSelectFormParams()) {
    // Sorted by our own insertion (not LBS_SORT), so the sorting can change later.
    lbSelect.Create(*this, {.bounds = {0, 0, 150, 100}, .align = ui::Align::Client, .ownerDraw = true, .itemHeight = 25});
    lbSelect.OnDrawItem = [this](const DRAWITEMSTRUCT& item) { DrawItem(item); };
    lbSelect.OnMeasureItem = [this](int, int& height) { height = RowHeight(); };
    lbSelect.OnClick = [this] { SelectClick(); };
    PixelsPerInchOnCreate = Dpi();
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
}

// Takes 17 as a size at the creation DPI and scales it to the form's present one. Drawing,
// measuring and ShowList depend on the same height.
int TListSelectDialog::RowHeight() const { return ScaleToFormDpiFrom(17, PixelsPerInchOnCreate, *this); }

void TListSelectDialog::Clear() { lbSelect.Clear(); }

std::vector<std::pair<std::wstring, int>> TListSelectDialog::Items() const {
    std::vector<std::pair<std::wstring, int>> items;
    for (int i = 0; i < lbSelect.Count(); ++i)
        items.emplace_back(lbSelect.Item(i),
                           static_cast<int>(SendMessageW(lbSelect.Handle(), LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return items;
}

void TListSelectDialog::AddItem(const std::wstring& item, int value) {
    int row = lbSelect.Count();
    // The scan relies on the rows being in order already. It steps past equal texts, so these keep
    // the order in which they were added: "b" put into "a", "b", "c" lands on row 2.
    if (sorted_) {
        row = 0;
        while (row < lbSelect.Count() && rtl::CompareText(lbSelect.Item(row), item) <= 0) ++row;
    }
    row = static_cast<int>(
        SendMessageW(lbSelect.Handle(), LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(item.c_str())));
    // LB_INSERTSTRING returns a negative value on failure, and then there is no row to carry the
    // integer.
    if (row >= 0) SendMessageW(lbSelect.Handle(), LB_SETITEMDATA, static_cast<WPARAM>(row), value);
}

// The count is taken before the insertion. With sorting on, adding "b" and then "a" gives them 0
// and 1, although "a" ends up on row 0.
void TListSelectDialog::Add(const std::wstring& item) { AddItem(item, lbSelect.Count()); }

void TListSelectDialog::AddList(const std::vector<std::wstring>& items, const std::wstring& prefix) {
    for (const std::wstring& item : items) AddItem(prefix + item, 0);
}

void TListSelectDialog::Assign(const std::vector<std::pair<std::wstring, int>>& items, int index) {
    Clear();
    for (const auto& [text, value] : items) AddItem(text, value);
    // The row counts after sorting, so it can differ from the place in `items`.
    if (index >= 0) lbSelect.SetItemIndex(index);
}

void TListSelectDialog::SetBakColor(COLORREF color) {
    if (color == backColor_) return;
    backColor_ = color;
    backBrush_ = w32::Brush(CreateSolidBrush(color));
    InvalidateRect(lbSelect.Handle(), nullptr, TRUE);
}

void TListSelectDialog::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    sorted_ = sorted;
    if (!sorted_) return;
    // The box holds the sole copy of texts and integers, so both are saved before Clear. Turning
    // sorting off leaves the rows as they are and affects later additions.
    const auto items = Items();
    Clear();
    for (const auto& [text, value] : items) AddItem(text, value);
}

void TListSelectDialog::ShowList(POINT pos, int height) {
    const int count = lbSelect.Count();
    if (count == 0) return;
    std::vector<std::wstring> texts;
    for (int i = 0; i < count; ++i) texts.push_back(lbSelect.Item(i));
    const int w = GetMaxStringsWidth(texts, lbSelect.FontHandle());
    // Rows and margins at the same scale, so a short list never gets a scroll bar.
    const auto scaled = [this](int value) { return ScaleToFormDpiFrom(value, PixelsPerInchOnCreate, *this); };
    const int row = RowHeight();
    // Set at each showing, since the form's DPI may have changed after the rows were measured.
    SendMessageW(lbSelect.Handle(), LB_SETITEMHEIGHT, 0, row);
    // At a scale of 1 and a MinWidth of 150, a text width of 130 gives 150, and one of 140 gives
    // 162.
    const int width = w + scaled(11) < MinWidth ? MinWidth : w + scaled(22);
    const int h = count * row;
    // Ten rows of 17 need 170: a limit of 100 is used as it is and the list scrolls, while 0 or
    // 200 gives 176.
    const int clientHeight = height != 0 && height < h ? height : h + scaled(6);
    SetClientSize(width, clientHeight);
    SetFormPosition(*this, pos, false);
    lbSelect.SetItemIndex(-1);
    Show();
    lbSelect.SetFocus();
}

// The callback runs before the window is hidden, so it must not destroy this dialog. A click
// without a current row just closes the list.
void TListSelectDialog::SelectClick() {
    const int row = lbSelect.ItemIndex();
    if (OnSelect && row >= 0)
        OnSelect(static_cast<int>(SendMessageW(lbSelect.Handle(), LB_GETITEMDATA, static_cast<WPARAM>(row), 0)));
    Hide();
}

void TListSelectDialog::DrawItem(const DRAWITEMSTRUCT& item) {
    // Windows sends -1 when the box is empty and there is no row to paint.
    if (item.itemID == static_cast<UINT>(-1)) return;
    HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) && lbSelect.ItemIndex() >= 0;
    // The caller's colours are light ones; the dark style draws the list in its own.
    const bool native = IsNativeStyle();
    const w32::Brush selectedBrush(CreateSolidBrush(native ? kSelectedColor : ColorToRGB(GetStyledSystemColor(clHighlight))));
    const w32::Brush styledBrush(native ? nullptr : CreateSolidBrush(ColorToRGB(GetStyledSystemColor(clWindow))));
    const HBRUSH back = selected     ? selectedBrush.Get()
                        : !native    ? styledBrush.Get()
                        : backBrush_ ? backBrush_.Get()
                                     : GetSysColorBrush(COLOR_WINDOW);
    FillRect(dc, &item.rcItem, back);
    SetTextColor(dc, native ? RGB(0, 0, 0) : ColorToRGB(GetStyledSystemColor(selected ? clHighlightText : clWindowText)));
    SetBkMode(dc, TRANSPARENT);
    const std::wstring text = lbSelect.Item(static_cast<int>(item.itemID));
    const int height = item.rcItem.bottom - item.rcItem.top;
    // Both the left and the top margin are 18 percent of the row height, so a row of 17 gets 3
    // pixels.
    const int m = MulDiv(height, 18, 100);
    TextOutW(dc, item.rcItem.left + m, item.rcItem.top + m, text.c_str(), static_cast<int>(text.size()));
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &item.rcItem);
}

bool TListSelectDialog::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // Another window became active: the pop-up closes without a pick.
    if (msg == WM_ACTIVATE && LOWORD(wp) == WA_INACTIVE && Visible()) Hide();
    return ui::Form::HandleMessage(msg, wp, lp, result);
}
