/*
 * The check state of a combo item is kept in the list's item data, where 1 means checked, and the
 * other state here is derived from it. Clicks and the space bar in the drop-down list arrive
 * through a window subclass, flip the item data and mark the closed combo's text as stale. That
 * text, the count and the hint are rebuilt at the next paint, count query or close-up. The group
 * box holds a real check box as a child and copies its state to the enabled state of its other
 * children.
 */
#include "suite/controls/edits/CheckBoxes.h"

#include <commctrl.h>
#include <windowsx.h>

#include "platform/win32/Handles.h"

namespace {

// One subclass of ours per list window: a second SetWindowSubclass with the same procedure and
// id replaces the first instead of chaining it.
constexpr UINT_PTR kListSubclassId = 0x3114;

// The comma goes in once there is something before it: "" and "A" give "A", then "A" and "B" give
// "A,B".
std::wstring Joined(const std::wstring& a, const std::wstring& b) { return a.empty() ? b : a + L"," + b; }

}  // namespace

// --- TCheckComboBox

TCheckComboBox::~TCheckComboBox() {
    // The subclass carries a raw pointer to this object, so it comes off before the window and the
    // members go.
    ReleaseList();
    DestroyHandle();
}

void TCheckComboBox::Create(ui::Window& parent, const CheckComboParams& params) {
    ui::ComboBox::Create(parent, {.bounds = params.bounds,
                                  .anchors = params.anchors,
                                  .align = params.align,
                                  .hint = params.hint,
                                  .visible = params.visible,
                                  .enabled = params.enabled,
                                  .tabStop = params.tabStop,
                                  .style = ui::ComboStyle::OwnerDrawVariable,
                                  .itemHeight = params.itemHeight,
                                  .dropDownCount = params.dropDownCount});
    // One metric serves for both width and height, so the box is drawn square.
    checkWidth_ = checkHeight_ = GetSystemMetrics(SM_CXMENUCHECK);
    OnDrawItem = [this](const DRAWITEMSTRUCT& item) { DrawItem(item); };
}

void TCheckComboBox::Init() { SubclassList(); }

// Safe to call repeatedly: it asks the combo for its present list window and does nothing if that
// one is already subclassed. If the window changed, the old subclass is released before the new
// one is set.
void TCheckComboBox::SubclassList() {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (!GetComboBoxInfo(Handle(), &info) || !info.hwndList) return;
    if (info.hwndList == listHandle_) return;
    ReleaseList();
    listHandle_ = info.hwndList;
    SetWindowSubclass(listHandle_, ListProc, kListSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

// The list window may already be gone, so the subclass is removed after an IsWindow check, but the
// handle is forgotten either way.
void TCheckComboBox::ReleaseList() {
    if (listHandle_ && IsWindow(listHandle_)) RemoveWindowSubclass(listHandle_, ListProc, kListSubclassId);
    listHandle_ = nullptr;
}

LRESULT CALLBACK TCheckComboBox::ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
    // This is the last message the window gets. Forgetting the handle here keeps ReleaseList off a
    // dead window and lets SubclassList accept a new one.
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, ListProc, kListSubclassId);
        reinterpret_cast<TCheckComboBox*>(self)->listHandle_ = nullptr;
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
    // A boundary Windows calls into: nothing may escape it.
    try {
        return reinterpret_cast<TCheckComboBox*>(self)->HandleList(hwnd, msg, wp, lp);
    } catch (...) {
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
}

void TCheckComboBox::Toggle(HWND list, int index) {
    if (index < 0 || index >= Count()) return;
    // Going through SetChecked also calls OnCheckClick. SetChecked repaints the closed combo, not
    // the list, so the changed row is invalidated below.
    SetChecked(index, !IsChecked(index));
    RECT r{};
    if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(list, &r, FALSE);
}

LRESULT TCheckComboBox::HandleList(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CHAR:
            if (wp == L' ') {
                // The question goes straight to the list's own procedure. Sent as a normal message
                // it would meet the LB_GETCURSEL case below, come back as -1, and Toggle would
                // drop it.
                Toggle(hwnd, static_cast<int>(DefSubclassProc(hwnd, LB_GETCURSEL, 0, 0)));
                return 0;
            }
            break;
        case LB_GETCURSEL:
            // No selection: the combo never takes an item as its text.
            return -1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {  // a quick second click arrives as a double click
            RECT client{};
            GetClientRect(hwnd, &client);
            const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            if (PtInRect(&client, pt)) {
                const int itemHeight = static_cast<int>(DefSubclassProc(hwnd, LB_GETITEMHEIGHT, 0, 0));
                const int top = static_cast<int>(DefSubclassProc(hwnd, LB_GETTOPINDEX, 0, 0));
                // This is an estimate from the height of item 0, checked against the item's real
                // rectangle afterwards. With height 17, top item 3 and y = 40, 40 / 17 is 2, so
                // the index is 5. A click below the last item yields an index without a rectangle
                // and toggles nothing.
                const int index = itemHeight > 0 ? top + pt.y / itemHeight : -1;
                RECT item{};
                if (index >= 0 &&
                    DefSubclassProc(hwnd, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) !=
                        LB_ERR &&
                    PtInRect(&item, pt))
                    Toggle(hwnd, index);
            }
            // The press still goes on to the list's own handling after the toggle.
            break;
        }
        case WM_LBUTTONUP:
            // Swallowed, so the list stays open while items are toggled.
            return 0;
        default:
            break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// Writes the item data directly, so filling the list does not call OnCheckClick as SetChecked
// would. A negative index from Add is returned with nothing marked.
int TCheckComboBox::AddChecked(const std::wstring& value, bool checked) {
    const int index = Add(value);
    if (index >= 0) {
        SendMessageW(Handle(), CB_SETITEMDATA, static_cast<WPARAM>(index), checked ? 1 : 0);
        MarkTexts();
    }
    return index;
}

// OnCheckClick runs for calls from code as well as for user clicks, and also when the item already
// had that state. An index out of range is ignored without a call.
void TCheckComboBox::SetChecked(int index, bool checked) {
    if (index < 0 || index >= Count()) return;
    SendMessageW(Handle(), CB_SETITEMDATA, static_cast<WPARAM>(index), checked ? 1 : 0);
    MarkTexts();
    if (OnCheckClick) OnCheckClick();
}

bool TCheckComboBox::IsChecked(int index) const {
    if (index < 0 || index >= Count()) return false;
    return SendMessageW(Handle(), CB_GETITEMDATA, static_cast<WPARAM>(index), 0) == 1;
}

// Bypasses SetChecked, so a change of the whole list marks the texts once and does not call
// OnCheckClick.
void TCheckComboBox::CheckAll(bool checked) {
    for (int i = 0; i < Count(); ++i) SendMessageW(Handle(), CB_SETITEMDATA, static_cast<WPARAM>(i), checked ? 1 : 0);
    MarkTexts();
}

std::wstring TCheckComboBox::GetLongString(int index) const {
    const std::wstring text = Item(index);
    // Without a bar, find gives npos and substr returns the whole text. "Monday|Mon" gives
    // "Monday" here and "Mon" in GetShortString.
    return text.substr(0, text.find(L'|'));
}

std::wstring TCheckComboBox::GetShortString(int index) const {
    const std::wstring text = Item(index);
    const size_t bar = text.find(L'|');
    return bar == std::wstring::npos ? text : text.substr(bar + 1);
}

int TCheckComboBox::CheckedCount() {
    // The cached count may be stale, so it is refreshed first. That refresh can also tick the
    // default item, so asking for the count may change the list.
    CalcText();
    return checkedCount_;
}

std::uint32_t TCheckComboBox::Selected() const {
    std::uint32_t bits = 0;
    // The loop stops at 32 because a larger shift would not fit the type. Items 0 and 2 checked
    // give 1 + 4 = 5.
    for (int i = 0; i < Count() && i < 32; ++i)
        if (IsChecked(i)) bits |= std::uint32_t{1} << i;
    return bits;
}

void TCheckComboBox::SetSelected(std::uint32_t bits) {
    for (int i = 0; i < Count() && i < 32; ++i)
        SendMessageW(Handle(), CB_SETITEMDATA, static_cast<WPARAM>(i), (bits >> i) & 1);
    // The count covers items past the first 32 too, as those keep their checks. CalcText reads it
    // before it recounts: a stale zero would tick the default item beside the new selection, while
    // a true zero brings the default back.
    checkedCount_ = 0;
    for (int i = 0; i < Count(); ++i) checkedCount_ += IsChecked(i);
    MarkTexts();
}

std::bitset<256> TCheckComboBox::SelectedIndexes() const {
    std::bitset<256> set;
    for (int i = 0; i < Count() && i < 256; ++i) set[static_cast<size_t>(i)] = IsChecked(i);
    return set;
}

void TCheckComboBox::SetSelectedIndexes(const std::bitset<256>& indexes) {
    // Bits beyond the last item make the sets differ, so such a call goes on to write the items
    // and mark the texts.
    if (indexes == SelectedIndexes()) return;
    for (int i = 0; i < Count() && i < 256; ++i)
        SendMessageW(Handle(), CB_SETITEMDATA, static_cast<WPARAM>(i), indexes[static_cast<size_t>(i)] ? 1 : 0);
    MarkTexts();
}

void TCheckComboBox::SetCaption(const std::wstring& text) {
    if (text == fixedText_) return;
    fixedText_ = text;
    MarkTexts();
}

void TCheckComboBox::SetHintPrefix(const std::wstring& text) {
    if (text == hintPrefix_) return;
    hintPrefix_ = text;
    MarkTexts();
}

void TCheckComboBox::SetDefaultIndex(int index) {
    if (index == defaultIndex_) return;
    // The former default loses its tick, whoever set it.
    if (defaultIndex_ >= 0 && defaultIndex_ < Count())
        SendMessageW(Handle(), CB_SETITEMDATA, static_cast<WPARAM>(defaultIndex_), 0);
    defaultIndex_ = index;
    // A count of zero makes the next CalcText tick the new default, whatever else is checked.
    checkedCount_ = 0;
    MarkTexts();
}

// The rebuild is deferred, so several changes in a row cost one pass in CalcText. Works before the
// window exists, when just the flag is set.
void TCheckComboBox::MarkTexts() {
    calcText_ = true;
    if (Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

void TCheckComboBox::CalcText() {
    if (!calcText_) return;
    // The count tested here is the one left by the last pass or by a setter, not a fresh one. The
    // tick has to come before the loop so that the default item is counted and shown like the
    // others.
    if (checkedCount_ == 0 && defaultIndex_ >= 0 && defaultIndex_ < Count())
        SendMessageW(Handle(), CB_SETITEMDATA, static_cast<WPARAM>(defaultIndex_), 1);
    checkedCount_ = 0;
    sHint_.clear();
    std::wstring longText;
    for (int i = 0; i < Count(); ++i) {
        if (!IsChecked(i)) continue;
        ++checkedCount_;
        // Both texts grow side by side: "Red|R" and "Blue|B" checked give "R,B" for the closed
        // combo and "Red,Blue" for the hint.
        sHint_ = Joined(sHint_, GetShortString(i));
        longText = Joined(longText, GetLongString(i));
    }
    if (ShowHint()) SetHint(hintPrefix_ + longText);
    calcText_ = false;
}

std::wstring TCheckComboBox::ShownText() {
    // CalcText runs even if a caption hides its result, so that the count, the default item and
    // the hint stay current.
    CalcText();
    return fixedText_.empty() ? sHint_ : fixedText_;
}

void TCheckComboBox::DrawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const bool native = IsNativeStyle();
    const COLORREF listBack = native ? GetSysColor(COLOR_WINDOW) : ColorToRGB(GetStyleColorDef(scButtonNormal, clWindow));
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const COLORREF textColor =
        native ? GetSysColor(disabled ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT)
               : ColorToRGB(GetStyleFontColorDef(disabled ? sfWindowTextDisabled : sfListItemTextNormal, clWindowText));
    RECT r = item.rcItem;
    std::wstring text;
    // The item number is unsigned and holds -1 when there is no item, hence the cast. That case
    // and the closed field both show the joined text instead of a row with a box.
    if (static_cast<int>(item.itemID) < 0 || (item.itemState & ODS_COMBOBOXEDIT)) {
        text = ShownText();
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        const COLORREF fill = native ? ColorToRGB(selected ? ColorFocus : ColorNotFocus)
                                     : ColorToRGB(GetStyleColorDef(selected ? scButtonFocused : scComboBox, clWindow));
        const w32::Brush brush(CreateSolidBrush(fill));
        FillRect(dc, &r, brush.Get());
    } else {
        const w32::Brush brush(CreateSolidBrush(listBack));
        FillRect(dc, &r, brush.Get());
        text = GetLongString(static_cast<int>(item.itemID));
        // Centres the box in the row: a row 17 high and a box of 13 leave (17 - 13) / 2 = 2 pixels
        // above it.
        RECT box{r.left + 2, r.top + (r.bottom - r.top - checkHeight_) / 2, 0, 0};
        box.right = box.left + checkWidth_;
        box.bottom = box.top + checkHeight_;
        DrawFrameControl(dc, &box, DFC_BUTTON,
                         DFCS_BUTTONCHECK | DFCS_FLAT | (IsChecked(static_cast<int>(item.itemID)) ? DFCS_CHECKED : 0));
        r.left += checkWidth_ + 2;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor);
    // The leading space serves as the margin before the text.
    const std::wstring shown = L" " + text;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &item.rcItem);
}

bool TCheckComboBox::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_COMMAND && HIWORD(wp) == CBN_DROPDOWN) {
        // By now the list window exists, so it is hooked here even if Init found none earlier.
        SubclassList();
        return false;
    }
    if (msg == WM_COMMAND && HIWORD(wp) == CBN_CLOSEUP) {
        // Nothing checked: the default item comes back at the next count.
        if (checkedCount_ == 0) MarkTexts();
        // Rebuilt before the callback, so that an OnCloseUp handler reads the settled count and
        // text.
        CalcText();
        if (OnCloseUp) OnCloseUp();
        return true;
    }
    return ui::ComboBox::HandleReflected(msg, wp, lp, result);
}

// --- TCheckGroupBox

TCheckGroupBox::~TCheckGroupBox() { DestroyHandle(); }

void TCheckGroupBox::Create(ui::Window& parent, const CheckGroupBoxParams& params) {
    ui::GroupBox::Create(parent, {.bounds = params.bounds,
                                  .anchors = params.anchors,
                                  .align = params.align,
                                  .hint = params.hint,
                                  .visible = params.visible,
                                  .enabled = params.enabled,
                                  .tabStop = params.tabStop,
                                  .caption = L" "});
    checkWidth_ = GetSystemMetrics(SM_CXMENUCHECK);
    // The pixel metric is scaled back to 96-DPI units for these bounds: at 144 DPI, 21 becomes 14,
    // and the left offset is 14 / 3 = 4. The width is provisional until PlaceCheckBox measures the
    // caption.
    CheckBox.Create(*this, {.bounds = {MulDiv(checkWidth_, 96, Dpi()) / 3, 0, MulDiv(checkWidth_, 96, Dpi()), 17},
                            .caption = params.caption,
                            .checked = params.checked});
    CheckBox.OnClick = [this] {
        UpdateChildren();
        if (OnCheckClick) OnCheckClick();
    };
    PlaceCheckBox();
    // Controls put into the box after this point take over its state at the next UpdateChildren
    // call.
    UpdateChildren();
}

void TCheckGroupBox::PlaceCheckBox() {
    // Adds a fifth to the measured width as slack: a box of 13 and a text of 87 give 120.
    const int width = MulDiv(checkWidth_ + ui::MeasureText(FontHandle(), CheckBox.Text()).cx, 120, 100);
    CheckBox.SetBounds(CheckBox.Left(), 0, width, CheckBox.Height());
}

void TCheckGroupBox::SetCaption(const std::wstring& text) {
    if (text == CheckBox.Text()) return;
    CheckBox.SetText(text);
    // The width is measured from the check box's text, so this has to follow SetText.
    PlaceCheckBox();
}

void TCheckGroupBox::SetChecked(bool checked) {
    CheckBox.SetChecked(checked);
    UpdateChildren();
    InvalidateRect(Handle(), nullptr, TRUE);
}

// The check box is itself a child of the group. If it were not skipped, clearing it would disable
// it and the user could not tick it again.
void TCheckGroupBox::UpdateChildren() {
    const bool on = CheckBox.Checked();
    // The check box is told apart by its window, not by a name (no control here has one).
    for (ui::Window* child : Children())
        if (child->Handle() != CheckBox.Handle()) child->SetEnabled(on);
    CheckBox.SetHint(Hint());
}
