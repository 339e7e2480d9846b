/*
 * Wraps the standard Windows buttons, labels, edits, group boxes, combo boxes and list boxes. Each
 * Create turns its parameters into window styles, makes the window through CreateControl and then
 * sends the settings that need an existing handle. Most state stays in the Windows control and is
 * read back by message or style bit. Notices meant for the parent arrive in HandleReflected, which
 * runs the handlers, while HandleMessage changes how a control paints or answers keys. In the dark
 * style several controls are painted here, with colours from ColorsOf.
 */
#include "platform/ui/controls/StdControls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
#include "platform/ui/windows/Form.h"

namespace ui {
namespace {

// Combo and list boxes answer the same length and text requests under their own message numbers.
std::wstring ItemText(HWND handle, UINT lengthMessage, UINT textMessage, int index) {
    // The length leaves out the terminating null that the text message writes, so the buffer gets
    // one more character and is cut afterwards: "Red" gives length 3, a buffer of 4 and a string
    // of 3. An index outside the list ends in an empty string.
    const LRESULT length = SendMessageW(handle, lengthMessage, static_cast<WPARAM>(index), 0);
    if (length < 0) return {};  // CB_ERR and LB_ERR
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(handle, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// A push button in the dark style: the visual styles and the classic look both take their
// face and text from the system, so the button is drawn here from its custom-draw notice.
void PaintDarkPushButton(const NMCUSTOMDRAW& draw, bool isDefault) {
    HWND button = draw.hdr.hwndFrom;
    const bool enabled = !(draw.uItemState & CDIS_DISABLED);
    // The order decides: a disabled button shows no pressed or hot face, and a pressed one that is
    // also under the mouse shows as pressed.
    const ControlKind kind = !enabled                          ? ControlKind::Button
                             : (draw.uItemState & CDIS_SELECTED) ? ControlKind::ButtonDown
                             : (draw.uItemState & CDIS_HOT)      ? ControlKind::ButtonHot
                                                                 : ControlKind::Button;
    const ControlColors colors = ColorsOf(kind, enabled);
    RECT rect{};
    GetClientRect(button, &rect);
    FillColor(draw.hdc, rect, colors.back);
    const bool marked = enabled && (isDefault || (draw.uItemState & CDIS_FOCUS));
    FrameColor(draw.hdc, rect, marked ? CurrentPalette().defaultFrame : colors.border);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(button)) + 1, L'\0');
    // Cut to the count really copied, since GetWindowTextLengthW may report more than the text
    // holds.
    text.resize(static_cast<size_t>(GetWindowTextW(button, text.data(), static_cast<int>(text.size()))));
    const HGDIOBJ oldFont = SelectObject(draw.hdc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    SetBkMode(draw.hdc, TRANSPARENT);
    SetTextColor(draw.hdc, colors.text);
    InflateRect(&rect, -4, -2);
    UINT flags = DT_CENTER;
    if (GetWindowLongW(button, GWL_STYLE) & BS_MULTILINE) {
        // DrawText centres only single lines vertically: measure the wrapped text first.
        RECT measured = rect;
        DrawTextW(draw.hdc, text.c_str(), -1, &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
        // Moves the rectangle down by half the spare height: 40 pixels of room and 26 of text give
        // 7. The floor of 0 keeps text taller than the button from starting above its top.
        OffsetRect(&rect, 0, std::max(0L, (rect.bottom - rect.top - (measured.bottom - measured.top)) / 2));
        flags |= DT_WORDBREAK;
    } else {
        flags |= DT_SINGLELINE | DT_VCENTER;
    }
    // The caption moves one pixel right and down while the button is pressed; the face and frame
    // are already drawn and stay where they are.
    if (draw.uItemState & CDIS_SELECTED) OffsetRect(&rect, 1, 1);
    DrawTextW(draw.hdc, text.c_str(), -1, &rect, flags);
    if (oldFont) SelectObject(draw.hdc, oldFont);
}

}  // namespace

// --- Button

void Button::CreateButton(Window& parent, const ButtonParams& params, DWORD style) {
    if (params.wordWrap) style |= BS_MULTILINE;
    CreateControl(parent, L"BUTTON", style, 0, params.caption, PlacementOf(params));
    modalResult_ = params.modalResult;
    // The form is told only after CreateControl, when the button has its window. A button without
    // an owner form skips both roles.
    Form* form = OwnerForm();
    if (form && params.isDefault) form->SetDefaultButton(this);
    if (form && params.isCancel) form->SetCancelButton(this);
}

// The handler runs first and modalResult_ is read after it, so the handler must leave this button
// alive. A modal result of 0 leaves the form as it is.
void Button::Click() {
    if (OnClick) OnClick();
    if (modalResult_ != 0)
        if (Form* form = OwnerForm()) form->SetModalResult(modalResult_);
}

void Button::SetDefault(bool isDefault) {
    default_ = isDefault;
    const LONG style = GetWindowLongW(Handle(), GWL_STYLE);
    // BM_SETSTYLE replaces the button's type, so it is sent only to plain and default push
    // buttons; any other type keeps its look and only default_ changes.
    if ((style & BS_TYPEMASK) == BS_PUSHBUTTON || (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        SendMessageW(Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

bool Button::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_NOTIFY && IsDarkStyle()) {
        const auto& draw = *reinterpret_cast<const NMCUSTOMDRAW*>(lp);
        const LONG type = GetWindowLongW(Handle(), GWL_STYLE) & BS_TYPEMASK;
        // Every WM_NOTIFY structure begins with an NMHDR, so hdr.code can be read through this
        // cast whatever the notice is. The custom-draw fields after it may be read only once the
        // code has matched, which is why this test comes first.
        if (draw.hdr.code != static_cast<UINT>(NM_CUSTOMDRAW) || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON))
            return false;
        // Wine stops at the first stage when told to skip; Windows goes on to the paint stage.
        if (draw.dwDrawStage == CDDS_PREERASE || draw.dwDrawStage == CDDS_PREPAINT) {
            // Either source marks the button as default: the flag kept by SetDefault or the type
            // the window has now.
            PaintDarkPushButton(draw, IsDefault() || type == BS_DEFPUSHBUTTON);
            result = CDRF_SKIPDEFAULT;
            return true;
        }
        return false;
    }
    // A double-click notice counts as a click too, and Click runs the handler and the modal result
    // for both.
    if (msg == WM_COMMAND && (HIWORD(wp) == BN_CLICKED || HIWORD(wp) == BN_DOUBLECLICKED)) {
        Click();
        result = 0;
        return true;
    }
    return false;
}

// --- Label

void Label::Create(Window& parent, const LabelParams& params) {
    // Without SS_NOTIFY a static control sends no STN_CLICKED, and OnClick would never run.
    DWORD style = SS_NOTIFY;
    // wordWrap matters for left-aligned text alone: SS_CENTER and SS_RIGHT wrap by themselves, and
    // SS_LEFTNOWORDWRAP exists only for the left.
    switch (params.alignment) {
        case TextAlign::Left:
            style |= params.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
            break;
        case TextAlign::Center:
            style |= SS_CENTER;
            break;
        case TextAlign::Right:
            style |= SS_RIGHT;
            break;
    }
    // With SS_NOPREFIX an "&" in the caption is shown as it is; otherwise it underlines the next
    // letter.
    if (!params.showAccelChar) style |= SS_NOPREFIX;
    CreateControl(parent, L"STATIC", style, 0, params.caption, PlacementOf(params), params.translate);
}

bool Label::HandleReflected(UINT msg, WPARAM wp, LPARAM, LRESULT&) {
    if (msg == WM_COMMAND && HIWORD(wp) == STN_CLICKED && OnClick) {
        OnClick();
        return true;
    }
    return false;
}

// --- Edit and memo

namespace {

// A read-only field (a path shown, a log) is no Tab stop: the keyboard goes from one control that
// takes input to the next. A screen reader's user gets them back (SetReadOnlyTabStops).
template <typename Params>
Placement FieldPlacement(const Params& params) {
    Placement placement = PlacementOf(params);
    if (params.readOnly) placement.tabStop = false;
    return placement;
}

}  // namespace

void Edit::Create(Window& parent, const EditParams& params) {
    DWORD style = ES_AUTOHSCROLL;
    if (params.readOnly) style |= ES_READONLY;
    if (params.password) style |= ES_PASSWORD;
    CreateControl(parent, L"EDIT", style, WS_EX_CLIENTEDGE, params.text, FieldPlacement(params), false);
    // The limit holds for what the user types, not for text set by the program, so a longer
    // params.text stays whole. A maxLength of 0 or less leaves the control's own limit in place.
    if (params.maxLength > 0) SendMessageW(Handle(), EM_SETLIMITTEXT, static_cast<WPARAM>(params.maxLength), 0);
}

// EM_SETREADONLY updates this style bit, so the window itself holds the state and no copy of it
// can go stale.
bool Edit::ReadOnly() const { return (GetWindowLongW(Handle(), GWL_STYLE) & ES_READONLY) != 0; }

void Edit::SetReadOnly(bool readOnly) {
    SendMessageW(Handle(), EM_SETREADONLY, readOnly, 0);
    // A field that becomes editable is a Tab stop again; one that becomes read-only is none.
    const LONG style = GetWindowLongW(Handle(), GWL_STYLE);
    // The style has to be read after EM_SETREADONLY: writing back a copy taken before the message
    // would undo the change to ES_READONLY.
    SetWindowLongW(Handle(), GWL_STYLE, readOnly ? (style & ~WS_TABSTOP) : (style | WS_TABSTOP));
}
void Edit::SelectAll() { SendMessageW(Handle(), EM_SETSEL, 0, -1); }

bool Edit::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // Windows draws the text of a disabled edit in the system's grey whatever the parent asks
    // for, which is unreadable on a dark face: the dark style draws it itself.
    if (IsDarkStyle() && !IsWindowEnabled(Handle()) && (msg == WM_PAINT || msg == WM_PRINTCLIENT || msg == WM_ERASEBKGND))
        return HandlePaintMessage(msg, wp, result, [this](HDC dc) {
            const ControlColors colors = ColorsOf(ControlKind::Face, false);
            RECT client{};
            GetClientRect(Handle(), &client);
            FillColor(dc, client, colors.back);
            std::wstring text = Text();
            const LONG style = GetWindowLongW(Handle(), GWL_STYLE);
            // One bullet for each character, put in before anything is drawn, so a disabled
            // password field never shows its text.
            if (style & ES_PASSWORD) text.assign(text.size(), L'\x25CF');
            const HGDIOBJ oldFont = SelectObject(dc, FontHandle());
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, colors.text);
            const LRESULT margins = SendMessageW(Handle(), EM_GETMARGINS, 0, 0);
            // The left margin is in the low word and the right one in the high word. Margins of 3
            // and 3 in a client area 100 wide leave the text from 4 to 96.
            client.left += LOWORD(margins) + 1;
            client.right -= HIWORD(margins) + 1;
            const UINT flags = (style & ES_MULTILINE) ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE | DT_VCENTER;
            // DT_NOPREFIX shows an "&" in the text as typed. DT_EDITCONTROL in the multi-line case
            // lays the text out as an edit control does and leaves out a last line that fits only
            // in part.
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, flags | DT_NOPREFIX);
            if (oldFont) SelectObject(dc, oldFont);
        });
    return Control::HandleMessage(msg, wp, lp, result);
}

bool Edit::HandleReflected(UINT msg, WPARAM wp, LPARAM, LRESULT&) {
    // Without a handler the notice is reported as not handled. A multi-line edit sends no
    // EN_CHANGE for text set with WM_SETTEXT, so a memo filled that way does not run OnChange.
    if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE && OnChange) {
        OnChange();
        return true;
    }
    return false;
}

void Memo::Create(Window& parent, const MemoParams& params) {
    DWORD style = ES_MULTILINE | ES_AUTOVSCROLL;
    // A multi-line edit wraps unless it scrolls sideways by itself, so ES_AUTOHSCROLL is what
    // turns wrapping off. The horizontal bar is added only then, as wrapped text never runs past
    // the edge.
    if (!params.wordWrap) style |= ES_AUTOHSCROLL | (params.scrollBars ? WS_HSCROLL : 0);
    if (params.scrollBars) style |= WS_VSCROLL;
    // With ES_WANTRETURN the Enter key starts a new line; without it, in a dialog, Enter goes to
    // the default button.
    if (params.wantReturns) style |= ES_WANTRETURN;
    if (params.readOnly) style |= ES_READONLY;
    // ES_NOHIDESEL keeps the selection visible while another control has the focus.
    if (!params.hideSelection) style |= ES_NOHIDESEL;
    CreateControl(parent, L"EDIT", style, WS_EX_CLIENTEDGE, params.text, FieldPlacement(params), false);
}

bool Memo::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // A memo lets the Tab key move on to the next control, as every other field does: a
    // multi-line edit asks for every key, and Tab typed into it (a log that is read-only too)
    // would never leave it.
    if (msg == WM_GETDLGCODE) {
        // The control is asked first and only the Tab bits are taken from its answer, so the
        // arrows, Enter and typed characters still reach the edit.
        result = DefSubclassProc(Handle(), msg, wp, lp) & ~DLGC_WANTTAB;
        const auto* key = reinterpret_cast<const MSG*>(lp);
        // lp holds the key message being decided on, or null for a general question. WM_CHAR can
        // be compared with VK_TAB because the tab character has the same value, 9.
        if (key && (key->message == WM_KEYDOWN || key->message == WM_CHAR) && key->wParam == VK_TAB)
            result &= ~DLGC_WANTMESSAGE;
        return true;
    }
    return Edit::HandleMessage(msg, wp, lp, result);
}

// Splits at each CR LF and drops one empty piece at the end, which undoes the closing break
// SetLines writes. "a\r\nb\r\n" splits into "a", "b" and "", and returns two lines; an empty text
// returns none. A lone line feed does not split.
std::vector<std::wstring> Memo::Lines() const {
    std::vector<std::wstring> lines;
    const std::wstring text = Text();
    size_t start = 0;
    // The start may equal the size: after a closing break substr then gives the empty last piece,
    // which the check below the loop removes.
    while (start <= text.size()) {
        const size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 2;
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Every line gets a break, the last one too, so a blank last line survives the way back through
// Lines: {"a", ""} becomes "a\r\n\r\n" and is read as {"a", ""} again.
void Memo::SetLines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const auto& line : lines) text += line + L"\r\n";
    SetText(text);
}

// --- Check box and radio button

void CheckBox::Create(Window& parent, const CheckBoxParams& params) {
    CreateControl(parent, L"BUTTON", BS_AUTOCHECKBOX | (params.wordWrap ? BS_MULTILINE : 0), 0, params.caption,
                  PlacementOf(params));
    SetChecked(params.checked);
}

bool CheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
// BM_SETCHECK sends no BN_CLICKED, so setting the state from code does not run OnClick.
void CheckBox::SetChecked(bool checked) { SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); }

bool CheckBox::HandleReflected(UINT msg, WPARAM wp, LPARAM, LRESULT&) {
    // BS_AUTOCHECKBOX changes its state before it sends this notice, so Checked() already gives
    // the new value inside OnClick.
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && OnClick) {
        OnClick();
        return true;
    }
    return false;
}

void RadioButton::Create(Window& parent, const RadioButtonParams& params) {
    // WS_GROUP starts a new group, and the radio buttons that follow without it belong to the same
    // one. A click clears the others of that group, so the order of creation decides which buttons
    // exclude each other.
    CreateControl(parent, L"BUTTON", BS_AUTORADIOBUTTON | (params.firstOfGroup ? WS_GROUP : 0), 0, params.caption,
                  PlacementOf(params));
    SetChecked(params.checked);
}

// --- Group box

void GroupBox::Create(Window& parent, const GroupBoxParams& params) {
    // WS_EX_CONTROLPARENT lets the Tab key reach the controls inside the box, and WS_CLIPCHILDREN
    // keeps the box from painting over them.
    CreateControl(parent, L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, params.caption,
                  PlacementOf(params));
}

bool GroupBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // The frame draws only its line and caption, and the form clips its children, so the inside
    // of a group with controls in it would keep whatever was on the screen before.
    if (msg == WM_ERASEBKGND && OwnerForm()) {
        RECT client;
        GetClientRect(Handle(), &client);
        FillRect(reinterpret_cast<HDC>(wp), &client, OwnerForm()->FaceBrush());
        result = 1;
        return true;
    }
    // The themed frame draws its caption in the theme's colour: the dark style draws the frame
    // and the caption itself.
    if ((msg == WM_PAINT || msg == WM_PRINTCLIENT) && IsDarkStyle()) {
        PAINTSTRUCT ps{};
        // WM_PRINTCLIENT brings its own device context in wp and must not call BeginPaint. For
        // WM_PAINT, BeginPaint also marks the area as drawn; without it Windows would go on
        // sending the message.
        HDC dc = msg == WM_PAINT ? BeginPaint(Handle(), &ps) : reinterpret_cast<HDC>(wp);
        PaintDarkFrame(dc);
        if (msg == WM_PAINT) EndPaint(Handle(), &ps);
        result = 0;
        return true;
    }
    return Control::HandleMessage(msg, wp, lp, result);
}

void GroupBox::PaintDarkFrame(HDC dc) {
    const ControlColors colors = ColorsOf(ControlKind::Face, IsWindowEnabled(Handle()) != FALSE);
    const HGDIOBJ oldFont = SelectObject(dc, FontHandle());
    const std::wstring caption = Text();
    RECT textRect{0, 0, 0, 0};
    // A space stands in for an empty caption, so the line height is still measured and the frame's
    // top line sits at the same height with or without a caption.
    DrawTextW(dc, caption.empty() ? L" " : caption.c_str(), -1, &textRect, DT_SINGLELINE | DT_CALCRECT);
    RECT client{};
    GetClientRect(Handle(), &client);
    RECT frame = client;
    // The top line runs through the middle of the caption: a caption 16 high puts it at 8.
    frame.top += (textRect.bottom - textRect.top) / 2;
    FrameColor(dc, frame, colors.border);
    if (!caption.empty()) {
        OffsetRect(&textRect, Scale(8), 0);
        // At 96 DPI a caption 50 wide moves to 8..58 and its right edge grows to 62. The fill over
        // 8..62 wipes out the frame line there, and the text starts at 10, which leaves 2 pixels
        // free on each side. The limit at the client's right edge makes a long caption end in an
        // ellipsis.
        textRect.right = std::min(textRect.right + Scale(4), client.right - Scale(2));
        FillColor(dc, textRect, colors.back);
        textRect.left += Scale(2);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, colors.text);
        DrawTextW(dc, caption.c_str(), -1, &textRect, DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    if (oldFont) SelectObject(dc, oldFont);
}

// --- Combo box

void ComboBox::Create(Window& parent, const ComboBoxParams& params) {
    // These fields are set before the window is made: the style and height below come from them,
    // and an owner-drawn combo box asks for its item height during creation, which HandleReflected
    // answers from itemHeight96_.
    style_ = params.style;
    dropDownCount_ = params.dropDownCount;
    itemHeight96_ = params.itemHeight;
    DWORD style = WS_VSCROLL | CBS_AUTOHSCROLL;
    switch (style_) {
        case ComboStyle::DropDown:
            style |= CBS_DROPDOWN;
            break;
        case ComboStyle::DropDownList:
            style |= CBS_DROPDOWNLIST;
            break;
        case ComboStyle::Simple:
            style |= CBS_SIMPLE;
            break;
        case ComboStyle::OwnerDrawFixed:
            // CBS_HASSTRINGS makes the control keep the strings although the owner draws them;
            // Item() and Add() depend on that.
            style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
            break;
        case ComboStyle::OwnerDrawVariable:
            style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;
            break;
    }
    Placement placement = PlacementOf(params);
    // The height of a drop-down combo box is that of its open list.
    if (style_ != ComboStyle::Simple) placement.bounds.height = 24 + 18 * dropDownCount_;
    CreateControl(parent, L"COMBOBOX", style, 0, L"", placement, false);
    // Common controls 6 drop down up to 30 lines whatever the height: the count is told.
    if (style_ != ComboStyle::Simple) SendMessageW(Handle(), CB_SETMINVISIBLE, static_cast<WPARAM>(dropDownCount_), 0);
    // The items go in before the selection, because CB_SETCURSEL fails for an index the list does
    // not have yet. An itemIndex of -1 leaves nothing selected.
    for (const auto& item : params.items) Add(item);
    if (IsOwnerDrawn() && itemHeight96_ > 0) SetItemHeight(Scale(itemHeight96_));
    SetItemIndex(params.itemIndex);
}

// Returns the new item's index, or a negative value when the control refuses it. No sort style is
// set in Create, so items keep the order in which they were added.
int ComboBox::Add(const std::wstring& item) {
    return static_cast<int>(SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())));
}
void ComboBox::Clear() { SendMessageW(Handle(), CB_RESETCONTENT, 0, 0); }
int ComboBox::Count() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0)); }
std::wstring ComboBox::Item(int index) const {
    return ItemText(Handle(), CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}
int ComboBox::ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)); }
// CB_SETCURSEL sends no CBN_SELCHANGE, so a selection made from code does not run OnChange.
void ComboBox::SetItemIndex(int index) { SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
int ComboBox::ItemHeight() const { return static_cast<int>(SendMessageW(Handle(), CB_GETITEMHEIGHT, 0, 0)); }
void ComboBox::SetItemHeight(int height) { SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, height); }

// The kind of a combo box is fixed when its window is made, so this collects the state, destroys
// the window and creates another with the new style. Everything to be kept must be read before
// DestroyHandle. The HWND changes, so a handle taken earlier is no longer valid.
void ComboBox::SetStyle(ComboStyle style) {
    if (style == style_ || !Handle()) return;
    Window* parent = Parent();
    if (!parent) return;
    std::vector<std::wstring> items;
    for (int i = 0; i < Count(); ++i) items.push_back(Item(i));
    const int index = ItemIndex();
    const std::wstring text = Text();
    const bool focused = Focused();
    // The sibling just before this one in the Z order, which is also the Tab order. The new window
    // is put back behind it, or at the top when there was none.
    HWND previous = GetWindow(Handle(), GW_HWNDPREV);
    ComboBoxParams params;
    // The other styles take the height of the open list, while Height() gives that of the closed
    // box, so it is worked out from the line count: 8 lines give 24 + 18 * 8 = 168 before scaling.
    const int scaledHeight = style == ComboStyle::Simple ? Height() : Scale(24 + 18 * dropDownCount_);
    // Create expects bounds at 96 DPI, so the present pixels are scaled back: a left edge of 150
    // at 144 DPI becomes 100.
    params.bounds = {MulDiv(Left(), 96, Dpi()), MulDiv(Top(), 96, Dpi()), MulDiv(Width(), 96, Dpi()),
                     MulDiv(scaledHeight, 96, Dpi())};
    params.anchors = Anchors();
    params.align = GetAlign();
    // The window's own flags: IsWindowVisible is false for every child of a hidden form.
    const LONG oldStyle = GetWindowLongW(Handle(), GWL_STYLE);
    params.visible = (oldStyle & WS_VISIBLE) != 0;
    params.enabled = (oldStyle & WS_DISABLED) == 0;
    params.tabStop = (oldStyle & WS_TABSTOP) != 0;
    params.style = style;
    params.items = std::move(items);
    params.itemIndex = index;
    params.itemHeight = itemHeight96_;
    params.dropDownCount = dropDownCount_;
    const std::wstring hint = Hint();
    DestroyHandle();
    Create(*parent, params);
    if (!hint.empty()) SetHint(hint);
    // Text typed by the user may match no item, so the selection alone would not bring it back. In
    // a drop-down list the text follows the selection.
    if (style_ != ComboStyle::DropDownList) SetText(text);
    SetWindowPos(Handle(), previous ? previous : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (focused) SetFocus();
}

void ComboBox::DpiChanged(int, int) {}

bool ComboBox::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND:
            // CBN_SELCHANGE arrives before the edit part takes over the chosen text, so a handler
            // should go by ItemIndex() and Item() for the new choice.
            if ((HIWORD(wp) == CBN_SELCHANGE || HIWORD(wp) == CBN_EDITCHANGE) && OnChange) {
                OnChange();
                return true;
            }
            return false;
        case WM_DRAWITEM:
            if (!OnDrawItem) return false;
            OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            result = TRUE;
            return true;
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            // The height starts from the design value scaled to the DPI, or from the one Windows
            // proposes when none was given, and the handler may then change it. An itemID of -1
            // stands for the selection field, not for a list item.
            int height = itemHeight96_ > 0 ? Scale(itemHeight96_) : static_cast<int>(item->itemHeight);
            if (OnMeasureItem) OnMeasureItem(static_cast<int>(item->itemID), height);
            item->itemHeight = static_cast<UINT>(height);
            result = TRUE;
            return true;
        }
        default:
            return false;
    }
}

// --- List box

void ListBox::Create(Window& parent, const ListBoxParams& params) {
    multiSelect_ = params.multiSelect;
    // LBS_NOTIFY is needed for the selection and double-click notices. LBS_NOINTEGRALHEIGHT keeps
    // the height asked for, where the control would otherwise shrink to whole lines.
    DWORD style = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    if (params.multiSelect) style |= LBS_EXTENDEDSEL;
    if (params.sorted) style |= LBS_SORT;
    if (params.ownerDraw) style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    if (params.columns > 1) style |= LBS_MULTICOLUMN | WS_HSCROLL;
    CreateControl(parent, L"LISTBOX", style, WS_EX_CLIENTEDGE, L"", PlacementOf(params), false);
    // The columns share the scaled width evenly: 300 at 120 DPI is 375 pixels, so three columns
    // get 125 each. The test also keeps the division away from 0.
    if (params.columns > 1)
        SendMessageW(Handle(), LB_SETCOLUMNWIDTH, static_cast<WPARAM>(Scale(params.bounds.width) / params.columns), 0);
    if (params.ownerDraw && params.itemHeight > 0)
        SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, Scale(params.itemHeight));
    for (const auto& item : params.items) Add(item);
    // Set after the items are in. In a sorted list the index counts in sorted order, not in the
    // order of params.items.
    SetItemIndex(params.itemIndex);
}

// In a sorted list the returned index is where the item landed, and items after it move down by
// one.
int ListBox::Add(const std::wstring& item) {
    return static_cast<int>(SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())));
}
void ListBox::Clear() { SendMessageW(Handle(), LB_RESETCONTENT, 0, 0); }
int ListBox::Count() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0)); }
std::wstring ListBox::Item(int index) const {
    return ItemText(Handle(), LB_GETTEXTLEN, LB_GETTEXT, index);
}
int ListBox::ItemIndex() const {
    // With multiple selection this is the item with the caret, which need not be selected;
    // Selected() tells that.
    if (multiSelect_) return static_cast<int>(SendMessageW(Handle(), LB_GETCARETINDEX, 0, 0));
    return static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0));
}
// LB_SETSEL takes the state first and the index second, and -1 there means every item. So the
// multiple-selection case clears all, selects the one item and moves the caret to it for
// ItemIndex() to find. Neither case sends LBN_SELCHANGE, so OnClick does not run.
void ListBox::SetItemIndex(int index) {
    if (multiSelect_) {
        SendMessageW(Handle(), LB_SETSEL, FALSE, -1);
        if (index >= 0) SendMessageW(Handle(), LB_SETSEL, TRUE, index);
        SendMessageW(Handle(), LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
    } else {
        SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}
// Compared with 0 because LB_ERR is negative: an index outside the list counts as not selected.
bool ListBox::Selected(int index) const { return SendMessageW(Handle(), LB_GETSEL, static_cast<WPARAM>(index), 0) > 0; }

bool ListBox::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND:
            if (HIWORD(wp) == LBN_SELCHANGE && OnClick) {
                OnClick();
                return true;
            }
            if (HIWORD(wp) == LBN_DBLCLK && OnDblClick) {
                OnDblClick();
                return true;
            }
            return false;
        case WM_DRAWITEM:
            // Without a handler the message is passed on as not handled, and the result is left
            // untouched.
            if (!OnDrawItem) return false;
            OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            result = TRUE;
            return true;
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            // The height already in the structure is the starting value, so without a handler it
            // goes back unchanged.
            int height = static_cast<int>(item->itemHeight);
            if (OnMeasureItem) OnMeasureItem(static_cast<int>(item->itemID), height);
            item->itemHeight = static_cast<UINT>(height);
            result = TRUE;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace ui
