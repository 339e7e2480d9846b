/*
 * A list box that draws its own entries and keeps each entry's check in the list's item data, so
 * the check moves with the entry when others are inserted or deleted. Mouse and keyboard input is
 * caught before the list box sees it and ends in Toggle, which flips the check and reports it
 * through OnClickCheck. Changes made by code through SetChecked are not reported. Hit testing and
 * drawing take the box from the same CheckRect, so the two agree at any DPI.
 */
#include "suite/controls/edits/CheckListBox.h"

#include <commctrl.h>
#include <windowsx.h>

#include <tuple>

#include "platform/ui/look/Palette.h"
#include "platform/win32/Handles.h"

namespace {

constexpr int kTextGap = 5;  // between the box and the entry's text

}  // namespace

void TCheckListBox::Create(ui::Window& parent, const CheckListBoxParams& params) {
    // Kept in 96-DPI units, as DpiChanged scales from it.
    itemHeight_ = params.itemHeight;
    ui::ListBox::Create(parent, {.bounds = params.bounds,
                                 .anchors = params.anchors,
                                 .align = params.align,
                                 .hint = params.hint,
                                 .visible = params.visible,
                                 .enabled = params.enabled,
                                 .tabStop = params.tabStop,
                                 .ownerDraw = true,
                                 .itemHeight = params.itemHeight});
    OnDrawItem = [this](const DRAWITEMSTRUCT& item) { DrawEntry(item); };
}

int TCheckListBox::AddChecked(const std::wstring& text, bool checked) {
    const int index = Add(text);
    SetChecked(index, checked);
    return index;
}

bool TCheckListBox::IsChecked(int index) const {
    const LRESULT data = SendMessageW(Handle(), LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    // LB_ERR is not zero, so without its own test a bad index would count as checked.
    return data != LB_ERR && data != 0;
}

void TCheckListBox::SetChecked(int index, bool checked) {
    SendMessageW(Handle(), LB_SETITEMDATA, static_cast<WPARAM>(index), checked ? 1 : 0);
    RECT r{};
    // For a bad index the query fails and nothing is repainted.
    if (SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(Handle(), &r, FALSE);
}

void TCheckListBox::Delete(int index) { SendMessageW(Handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0); }

void TCheckListBox::Exchange(int a, int b) {
    if (a == b || a < 0 || b < 0 || a >= Count() || b >= Count()) return;
    // Everything is read before the first deletion, which destroys an entry's text and check. Each
    // round deletes and inserts at the same index, so the other index is still right in the second
    // round.
    const std::wstring textA = Item(a), textB = Item(b);
    const bool checkA = IsChecked(a), checkB = IsChecked(b);
    const int selected = ItemIndex();
    for (auto [index, text, check] : {std::tuple{a, textB, checkB}, std::tuple{b, textA, checkA}}) {
        Delete(index);
        SendMessageW(Handle(), LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
        SetChecked(index, check);
    }
    // Deleting the selected entry drops the selection. The position is restored, not the entry: if
    // a was selected, the text that came from b is selected now.
    SetItemIndex(selected);
}

RECT TCheckListBox::CheckRect(const RECT& item) const {
    // At 144 DPI, 13 becomes 20 and the left margin of 2 becomes 3. In an entry 27 high the box
    // then starts (27 - 20) / 2 = 3 below its top.
    const int size = MulDiv(13, Dpi(), 96);
    const int top = item.top + (item.bottom - item.top - size) / 2;
    const int left = item.left + MulDiv(2, Dpi(), 96);
    return RECT{left, top, left + size, top + size};
}

void TCheckListBox::Toggle(int index) {
    if (index < 0 || index >= Count()) return;
    SetChecked(index, !IsChecked(index));
    if (OnClickCheck) OnClickCheck(index);
}

bool TCheckListBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // The low word of the answer is the nearest entry, and the high word is not zero when the
        // point lies outside the client area.
        const LRESULT hit = SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
        const int index = LOWORD(hit);
        RECT item{};
        if (HIWORD(hit) == 0 &&
            SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != LB_ERR) {
            const RECT box = CheckRect(item);
            // The gap before the text counts as part of the box. At 96 DPI the zone is 2 + 13 + 5
            // = 20 pixels wide from the entry's left edge.
            if (pt.x >= item.left && pt.x < box.right + MulDiv(kTextGap, Dpi(), 96)) {
                // The click selects the entry as usual, and a click on its box toggles it; a
                // double click there toggles again instead of opening the entry.
                if (msg == WM_LBUTTONDOWN) DefSubclassProc(Handle(), msg, wp, lp);
                Toggle(index);
                result = 0;
                return true;
            }
        }
    }
    if (msg == WM_KEYDOWN && wp == VK_SPACE) {
        // With nothing selected the index is negative and Toggle ignores it.
        Toggle(ItemIndex());
        result = 0;
        return true;
    }
    // The key press above also produces this character. It is swallowed so that the list box does
    // not act on the space a second time.
    if (msg == WM_CHAR && wp == L' ') {
        result = 0;
        return true;
    }
    return ui::ListBox::HandleMessage(msg, wp, lp, result);
}

void TCheckListBox::DpiChanged(int oldDpi, int newDpi) {
    ui::ListBox::DpiChanged(oldDpi, newDpi);
    // Scaling from the stored 96-DPI height keeps rounding from adding up over several changes: 18
    // becomes 27 at 144 DPI and 18 again at 96.
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, MulDiv(itemHeight_, newDpi, 96));
}

void TCheckListBox::DrawEntry(const DRAWITEMSTRUCT& item) {
    // An empty list can ask for its focus to be drawn with item -1, for which there is no entry.
    if (static_cast<int>(item.itemID) < 0) return;
    HDC dc = item.hDC;
    const ui::Palette& palette = ui::CurrentPalette();
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    COLORREF back = palette.window, text = disabled ? palette.grayText : palette.windowText;
    if (selected) {
        // CLR_INVALID means no colour of its own was set. A dark style ignores both custom colours
        // and uses the palette.
        back = SelectedBack != CLR_INVALID && !ui::IsDarkStyle() ? SelectedBack : palette.highlight;
        text = SelectedText != CLR_INVALID && !ui::IsDarkStyle() ? SelectedText : palette.highlightText;
    }
    const w32::Brush brush(CreateSolidBrush(back));
    FillRect(dc, &item.rcItem, brush.Get());
    RECT box = CheckRect(item.rcItem);
    DrawFrameControl(dc, &box, DFC_BUTTON,
                     DFCS_BUTTONCHECK | DFCS_FLAT | (IsChecked(static_cast<int>(item.itemID)) ? DFCS_CHECKED : 0) |
                         (disabled ? DFCS_INACTIVE : 0));
    RECT r = item.rcItem;
    r.left = box.right + MulDiv(kTextGap, Dpi(), 96);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    if (OnDrawContent) {
        // The handler fills the content area, so the focus frame is drawn after it and stays
        // visible.
        OnDrawContent(item, r, text);
        if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &item.rcItem);
        return;
    }
    const std::wstring shown = Item(static_cast<int>(item.itemID));
    // Text that is too wide is shortened in the middle, keeping what follows its last backslash
    // where possible. DT_NOPREFIX shows an ampersand as it is.
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &item.rcItem);
}
