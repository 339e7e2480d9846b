/*
 * Runs a button's press, hover and group logic on its own window and paints it in one of three
 * modes. HandleMessage turns window messages into the mouse methods, which change state_, down_
 * and mouseInControl_ and invalidate; the later paint message reaches Paint, which picks a drawing
 * routine and lets draw_ add glyph and caption. down_ is the lasting group state, while state_ is
 * the look derived from it and from the current press. Buttons of one group find each other
 * through the parent's children. A linked action pushes its changes to its clients before storing
 * them, so each client can still compare itself with the old value.
 */
#include "suite/controls/buttons/NxSpeedButton.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <windowsx.h>

#include <algorithm>

#include "platform/ui/windows/Form.h"

#include "platform/win32/Handles.h"
#include "suite/core/ui/StyleUtils.h"

namespace {

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    w32::Brush brush(CreateSolidBrush(color));
    FillRect(dc, &r, brush.Get());
}

// The checked look of an exclusive button: face and highlight pixels alternating.
void FillChecked(HDC dc, const RECT& r) {
    // CreateBitmap takes scan lines padded to 16 bits, so each 8-pixel row needs a WORD of its
    // own.
    const WORD bits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    w32::Bitmap pattern(CreateBitmap(8, 8, 1, 1, bits));
    w32::Brush brush(CreatePatternBrush(pattern.Get()));
    // A brush made from a monochrome bitmap has no colours of its own: 0 bits take the DC's text
    // colour and 1 bits its background colour when the fill runs. Both must therefore be set
    // before FillRect, and are put back for the caption drawn later.
    const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillRect(dc, &r, brush.Get());
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

// The accelerator of a caption: the character after a single "&".
bool IsAccelerator(wchar_t key, const std::wstring& caption) {
    // The bound leaves out a trailing "&", which has no character after it, and an empty caption.
    // With "R&&D &Open" the pair is skipped as a literal ampersand, so the "&" before "O" decides
    // and both "o" and "O" match.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] == L'&') {
            ++i;
            continue;
        }
        // CharUpperW works on terminated strings, so each character gets a two-element buffer.
        wchar_t a[2] = {caption[i + 1], 0}, b[2] = {key, 0};
        CharUpperW(a);
        CharUpperW(b);
        return a[0] == b[0];
    }
    return false;
}

// Owns a theme handle for one scope; copying is barred because two owners would close it twice.
// Get() is null when OpenThemeData finds no theme for the class, so callers test it before
// drawing.
class ThemeData {
public:
    explicit ThemeData(const wchar_t* classes) : theme_(OpenThemeData(nullptr, classes)) {}
    ~ThemeData() {
        if (theme_) CloseThemeData(theme_);
    }
    ThemeData(const ThemeData&) = delete;
    ThemeData& operator=(const ThemeData&) = delete;
    HTHEME Get() const { return theme_; }

private:
    HTHEME theme_;
};

}  // namespace

// SetAction(nullptr) erases the button from clients_, so the loop walks a copy. Afterwards no
// button points at the dead action.
TSpeedButtonAction::~TSpeedButtonAction() {
    for (TNxSpeedButton* client : std::vector<TNxSpeedButton*>(clients_)) client->SetAction(nullptr);
}

// checked_ changes last on purpose: LinkSetChecked compares the button with Checked(), which must
// still give the old value. Stored first, the new value would make the agreeing buttons look
// different and they would not follow. The two setters below keep the same order.
void TSpeedButtonAction::SetChecked(bool value) {
    if (value == checked_) return;
    for (TNxSpeedButton* client : std::vector<TNxSpeedButton*>(clients_)) client->LinkSetChecked(value);
    checked_ = value;
}

void TSpeedButtonAction::SetGroupIndex(int value) {
    if (value == groupIndex_) return;
    for (TNxSpeedButton* client : std::vector<TNxSpeedButton*>(clients_)) client->LinkSetGroupIndex(value);
    groupIndex_ = value;
}

void TSpeedButtonAction::SetImageIndex(int value) {
    if (value == imageIndex_) return;
    for (TNxSpeedButton* client : std::vector<TNxSpeedButton*>(clients_)) client->LinkSetImageIndex(value);
    imageIndex_ = value;
}

// Leaving the action first keeps its client list free of a dead pointer. The window goes here
// rather than in a base destructor, so messages sent while it is destroyed still find this class's
// members alive.
TNxSpeedButton::~TNxSpeedButton() {
    SetAction(nullptr);
    DestroyHandle();
}

// The fields are filled before the window exists, so its first messages already see them. A margin
// below -1 becomes -1 here, whereas SetMargin ignores such a value and keeps the old one.
void TNxSpeedButton::Create(ui::Window& parent, const NxSpeedButtonParams& p) {
    groupIndex_ = p.groupIndex;
    allowAllUp_ = p.allowAllUp;
    flat_ = p.flat;
    transparent_ = p.transparent;
    layout_ = p.layout;
    margin_ = p.margin < -1 ? -1 : p.margin;
    spacing_ = p.spacing;
    images_ = p.images;
    imageIndex_ = p.imageIndex;
    // Not a tab stop and never focused by a click, like a window-less button.
    CreateControl(parent, ui::OwnWindowClass(L"SuiteSpeedButton"), 0, 0, p.caption,
                  ui::Placement{p.bounds, p.anchors, p.align, p.hint, p.visible, p.enabled, false});
    caption_ = Text();
    // Needs the group index set above, since SetDown forces group 0 up, and the parent, through
    // which the rest of the group is released.
    if (p.down) SetDown(true);
}

void TNxSpeedButton::Repaint() {
    if (Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

void TNxSpeedButton::SetGroupIndex(int value) {
    if (value == groupIndex_) return;
    groupIndex_ = value;
    UpdateExclusive();
}

void TNxSpeedButton::SetAllowAllUp(bool value) {
    if (value == allowAllUp_) return;
    allowAllUp_ = value;
    UpdateExclusive();
}

// Only a button with a non-zero group can stay down. Changing the state here does not run Click or
// update the linked action.
void TNxSpeedButton::SetDown(bool value) {
    if (groupIndex_ == 0) value = false;
    if (value == down_) return;
    // Reached with down_ set only when a release is asked for. Without allowAllUp_ a group keeps
    // its pressed button: clicking it again ends here, and only another button's press releases
    // it, through ButtonPressed.
    if (down_ && !allowAllUp_) return;
    down_ = value;
    if (value) {
        // After a mouse press state_ is bsDown, and MouseUp repaints by itself; this covers a
        // change made from code.
        if (state_ == bsUp) Repaint();
        state_ = bsExclusive;
    } else {
        state_ = bsUp;
        Repaint();
    }
    if (value) UpdateExclusive();
}

// Tells the parent's other speed buttons about this one. It also runs when the button is up, for
// then ButtonPressed still passes on allowAllUp_.
void TNxSpeedButton::UpdateExclusive() {
    if (groupIndex_ == 0 || !Parent()) return;
    for (ui::Window* child : std::vector<ui::Window*>(Parent()->Children()))
        if (auto* button = dynamic_cast<TNxSpeedButton*>(child)) button->ButtonPressed(groupIndex_, this);
}

// Writes down_ directly, because SetDown would refuse the release while allowAllUp_ is false.
// Example: A is down and B is clicked; B's SetDown(true) calls UpdateExclusive, which arrives here
// on A and lets it up. The group then shares the sender's allowAllUp_.
void TNxSpeedButton::ButtonPressed(int groupIndex, TNxSpeedButton* sender) {
    if (groupIndex != groupIndex_ || sender == this) return;
    if (sender->down_ && down_) {
        down_ = false;
        state_ = bsUp;
        // down_ is already false while the action may still be checked, so this button's own
        // LinkSetChecked sees a disagreement and does nothing.
        if (action_) action_->SetChecked(false);
        Repaint();
    }
    allowAllUp_ = sender->allowAllUp_;
}

void TNxSpeedButton::SetFlat(bool value) {
    if (ChangeValue(flat_, value)) Repaint();
}

void TNxSpeedButton::SetTransparent(bool value) {
    if (ChangeValue(transparent_, value)) Repaint();
}

void TNxSpeedButton::SetLayout(TButtonLayout value) {
    if (ChangeValue(layout_, value)) Repaint();
}

void TNxSpeedButton::SetMargin(int value) {
    if (value >= -1 && ChangeValue(margin_, value)) Repaint();
}

void TNxSpeedButton::SetSpacing(int value) {
    if (ChangeValue(spacing_, value)) Repaint();
}

void TNxSpeedButton::SetCaption(const std::wstring& value) {
    if (value == caption_) return;
    caption_ = value;
    if (Handle()) SetText(value);  // the accelerator comes from the window text
    Repaint();
}

void TNxSpeedButton::SetImages(const ui::ImageList* value) {
    if (ChangeValue(images_, value)) Repaint();
}

void TNxSpeedButton::ImagesFreed() {
    images_ = nullptr;
    Repaint();
}

void TNxSpeedButton::SetImageIndex(int value) {
    if (ChangeValue(imageIndex_, value)) Repaint();
}

// Only the image is taken over at linking, and only if the action has one; checked state and group
// wait for later changes. Unlinking leaves the button as it is.
void TNxSpeedButton::SetAction(TSpeedButtonAction* action) {
    if (action == action_) return;
    if (action_) std::erase(action_->clients_, this);
    action_ = action;
    if (!action_) return;
    action_->clients_.push_back(this);
    if (action_->ImageIndex() >= 0) SetImageIndex(action_->ImageIndex());
}

// Without allowAllUp_ the button ignores the action, as SetDown could not release it again.
void TNxSpeedButton::LinkSetChecked(bool value) {
    if (groupIndex_ != 0 && allowAllUp_ && down_ == action_->Checked()) SetDown(value);
}

void TNxSpeedButton::LinkSetGroupIndex(int value) {
    if (groupIndex_ == action_->GroupIndex()) SetGroupIndex(value);
}

// Example: the action goes from image 3 to 5. A button showing 3 changes to 5; one given image 7
// of its own keeps it.
void TNxSpeedButton::LinkSetImageIndex(int value) {
    if (imageIndex_ == action_->ImageIndex()) SetImageIndex(value);
}

// A button already down keeps its bsExclusive look, yet dragging_ is set so that its release
// counts as a click.
void TNxSpeedButton::MouseDown(int, int) {
    if (!Enabled()) return;
    if (!down_) {
        state_ = bsDown;
        Repaint();
    }
    dragging_ = true;
}

// During a press the look follows the mouse: a button that was up pops up outside its bounds and
// sinks again inside, while one that is down looks the same throughout.
void TNxSpeedButton::MouseMove(int x, int y) {
    if (dragging_) {
        TButtonState next = down_ ? bsExclusive : bsUp;
        if (Inside(x, y)) next = down_ ? bsExclusive : bsDown;
        if (next != state_) {
            state_ = next;
            Repaint();
        }
    } else if (!mouseInControl_) {
        UpdateTracking();
    }
}

void TNxSpeedButton::MouseUp(int x, int y) {
    if (!dragging_) return;
    dragging_ = false;
    const bool click = Inside(x, y);
    if (groupIndex_ == 0) {
        const bool changed = state_ != bsUp;
        state_ = bsUp;
        // Cleared so the frame does not linger; UpdateTracking at the end marks a flat button
        // again if the mouse is still over it.
        mouseInControl_ = false;
        if (click || changed) Repaint();
    } else if (click) {
        // With allowAllUp_ false and the button down, SetDown(false) changes nothing and the
        // button stays pressed.
        SetDown(!down_);
        if (down_) Repaint();
    } else {
        if (down_) state_ = bsExclusive;
        Repaint();
    }
    // Runs after down_ has settled, so a handler reading Down() gets the new state.
    if (click) Click();
    UpdateTracking();
}

void TNxSpeedButton::DoubleClick(int x, int y) {
    MouseDown(x, y);  // a double click presses like a single one
    // Only a grouped button can be down at this point, typically from the first click of the pair.
    if (down_ && OnDblClick) OnDblClick();
}

// Asks the system where the cursor is instead of trusting the last message, because a click
// handler or an enable change may have left the hover mark stale. It concerns flat buttons only.
void TNxSpeedButton::UpdateTracking() {
    if (!flat_ || !Enabled()) return;
    POINT cursor{};
    const bool over = Handle() && GetCursorPos(&cursor) && WindowFromPoint(cursor) == Handle();
    // Set to the opposite of the truth because MouseEnter and MouseLeave skip a flat button in
    // classic mode whose mark is already right.
    mouseInControl_ = !over;  // the enter and leave handlers set the final mark
    if (over) MouseEnter();
    else MouseLeave();
}

// In classic mode only a flat button shows hover, and not while another window holds the capture.
// The themed and dark modes have a hot look for every button, so there the mark is set without
// those tests, even if disabled.
void TNxSpeedButton::MouseEnter() {
    const bool styles = CurrentButtonPaintMode() != TButtonPaintMode::Classic;
    if ((flat_ && !mouseInControl_ && Enabled() && (GetCapture() == nullptr || GetCapture() == Handle())) || styles) {
        mouseInControl_ = true;
        if (Enabled()) Repaint();
    }
}

void TNxSpeedButton::MouseLeave() {
    const bool styles = CurrentButtonPaintMode() != TButtonPaintMode::Classic;
    if ((flat_ && mouseInControl_ && Enabled() && !dragging_) || styles) {
        mouseInControl_ = false;
        if (Enabled()) Repaint();
    }
}

bool TNxSpeedButton::DialogChar(wchar_t key) {
    const bool parentShowing = !Parent() || IsWindowVisible(Parent()->Handle());
    if (!IsAccelerator(key, caption_) || !Enabled() || !Visible() || !parentShowing) return false;
    Click();
    return true;
}

// OnClick replaces the action's handler rather than adding to it. down_ is not toggled here, so an
// accelerator runs the handler without changing a grouped button's state.
void TNxSpeedButton::Click() {
    if (OnClick) OnClick();
    else if (action_) action_->Execute();
}

// Returns the area inside the frame, where the face pattern and caption go; DFCS_ADJUSTRECT
// shrinks r for the raised button, and the flat one loses a pixel per side.
RECT TNxSpeedButton::PaintClassic(HDC dc, RECT r, POINT& offset) {
    const bool pushed = state_ == bsDown || state_ == bsExclusive;
    if (!flat_) {
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pushed ? DFCS_PUSHED : 0));
    } else {
        if (pushed || (mouseInControl_ && state_ != bsDisabled)) {
            DrawEdge(dc, &r, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | (transparent_ ? 0 : BF_MIDDLE));
        } else if (!transparent_) {
            FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
        }
        InflateRect(&r, -1, -1);
    }
    if (pushed) {
        // A flat button that is down drops the pattern while the mouse is over it, which gives it
        // a hover look.
        if (state_ == bsExclusive && (!flat_ || !mouseInControl_)) FillChecked(dc, r);
        offset = {1, 1};
    }
    draw_.FThemesEnabled = false;
    draw_.FFontColor = GetSysColor(COLOR_BTNTEXT);
    return r;
}

// Flat buttons borrow the toolbar's theme parts, others the push button's. Without theme data no
// frame is drawn and the content stays the whole rectangle.
RECT TNxSpeedButton::PaintThemed(HDC dc, const RECT& r, bool pressed, POINT& offset) {
    if (!transparent_) FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    RECT content = r;
    const bool toolbar = flat_;
    ThemeData theme(toolbar ? L"TOOLBAR" : L"BUTTON");
    if (theme.Get()) {
        const int part = toolbar ? static_cast<int>(TP_BUTTON) : static_cast<int>(BP_PUSHBUTTON);
        int state = 0;
        if (toolbar)
            state = state_ == bsDisabled ? TS_DISABLED : pressed ? TS_PRESSED : mouseInControl_ ? TS_HOT : TS_NORMAL;
        else
            state = state_ == bsDisabled ? PBS_DISABLED : pressed ? PBS_PRESSED : mouseInControl_ ? PBS_HOT : PBS_NORMAL;
        DrawThemeBackground(theme.Get(), dc, part, state, &r, nullptr);
        GetThemeBackgroundContentRect(theme.Get(), dc, part, state, &r, &content);
        draw_.FThemeDetails = {nullptr, part, state, CLR_INVALID};
        if (toolbar && state_ == bsDisabled) {
            // The caption of a disabled toolbar element takes the disabled push button's colour.
            ThemeData button(L"BUTTON");
            COLORREF c = CLR_INVALID;
            if (button.Get() && SUCCEEDED(GetThemeColor(button.Get(), BP_PUSHBUTTON, PBS_DISABLED, TMT_TEXTCOLOR, &c)))
                draw_.FThemeDetails.styleTextColor = c;
        } else {
            COLORREF c = CLR_INVALID;
            // The colour is read now because the theme handle closes when this function returns,
            // before Paint calls draw_.Draw.
            if (SUCCEEDED(GetThemeColor(theme.Get(), part, state, TMT_TEXTCOLOR, &c))) draw_.FThemeDetails.styleTextColor = c;
        }
    }
    if (pressed && flat_) offset = {1, 0};
    draw_.FThemesEnabled = true;
    draw_.FFontColor = GetSysColor(COLOR_BTNTEXT);
    return content;
}

RECT TNxSpeedButton::PaintStyled(HDC dc, const RECT& r, bool pressed) {
    // Disabled wins over pressed, and pressed over hot. The caption does not shift in this mode,
    // since no offset is passed in.
    TStyleColor face = scButtonNormal;
    TStyleFont font = sfButtonTextNormal;
    if (state_ == bsDisabled) face = scButtonDisabled, font = sfButtonTextDisabled;
    else if (pressed) face = scButtonPressed, font = sfButtonTextPressed;
    else if (mouseInControl_) face = scButtonHot, font = sfButtonTextHot;
    // A flat toolbar element shows only while pressed or hot.
    if (!flat_ || pressed || mouseInControl_) {
        FillSolid(dc, r, ColorToRGB(GetStyleColorDef(face, clBtnFace)));
        w32::Brush border(CreateSolidBrush(ColorToRGB(GetStyleColorDef(scBorder, clBtnShadow))));
        FrameRect(dc, &r, border.Get());
    } else if (!transparent_) {
        FillSolid(dc, r, ColorToRGB(GetStyledSystemColor(clBtnFace)));
    }
    draw_.FThemesEnabled = true;
    draw_.FThemeDetails = {nullptr, 0, 0, ColorToRGB(GetStyleFontColorDef(font, clBtnText))};
    draw_.FFontColor = ColorToRGB(GetStyledSystemColor(clBtnText));
    RECT content = r;
    InflateRect(&content, -1, -1);
    return content;
}

void TNxSpeedButton::Paint(HDC dc, const RECT& rect, TButtonPaintMode mode) {
    // The disabled look is settled at paint time and cancels a press in progress. down_ is left
    // alone, so a grouped button that was down returns to bsExclusive once enabled again.
    if (!Enabled()) {
        state_ = bsDisabled;
        dragging_ = false;
    } else if (state_ == bsDisabled) {
        state_ = down_ && groupIndex_ != 0 ? bsExclusive : bsUp;
    }
    const int saved = SaveDC(dc);
    if (Handle()) SelectObject(dc, FontHandle());
    const bool pressed = state_ == bsDown || state_ == bsExclusive;
    POINT offset{0, 0};
    // draw_ outlives the call, so details from an earlier paint in another mode must not leak into
    // this one.
    draw_.FThemeDetails = {};
    RECT content;
    switch (mode) {
    case TButtonPaintMode::Styled:
        content = PaintStyled(dc, rect, pressed);
        break;
    case TButtonPaintMode::Themed:
        content = PaintThemed(dc, rect, pressed, offset);
        break;
    default:
        content = PaintClassic(dc, rect, offset);
        break;
    }
    draw_.FImages = images_;
    draw_.FImageIndex = imageIndex_;
    draw_.Draw(dc, content, offset, caption_, layout_, margin_, spacing_, state_, transparent_, 0);
    draw_.FThemeDetails = {};
    RestoreDC(dc, saved);
}

void TNxSpeedButton::PaintWindow(HDC dc) {
    RECT client{};
    GetClientRect(Handle(), &client);
    // Drawn off screen over the parent's face, then copied: a transparent button shows the face.
    w32::MemoryDC memory(dc);
    // Made compatible with the window's DC, not the memory DC, whose initial bitmap is monochrome.
    w32::Bitmap bitmap(CreateCompatibleBitmap(dc, client.right, client.bottom));
    w32::SelectObjectScope select(memory.Get(), bitmap.Get());
    ui::Form* form = OwnerForm();
    FillRect(memory.Get(), &client, form ? form->FaceBrush() : GetSysColorBrush(COLOR_BTNFACE));
    Paint(memory.Get(), client, CurrentButtonPaintMode());
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.Get(), 0, 0, SRCCOPY);
}

bool TNxSpeedButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (HandlePaintMessage(msg, wp, result, [this](HDC dc) { PaintWindow(dc); })) return true;
    // The macros keep the sign. Under capture the mouse can be left of the button, and -1 read as
    // an unsigned word would become 65535.
    const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    switch (msg) {
    case WM_LBUTTONDOWN:
        // The capture brings moves and the release here even when the mouse has left the button.
        SetCapture(Handle());
        MouseDown(x, y);
        return true;
    case WM_LBUTTONDBLCLK:
        SetCapture(Handle());
        DoubleClick(x, y);
        return true;
    case WM_MOUSEMOVE:
        if (!mouseInControl_ && !dragging_) {
            // A leave request is spent once WM_MOUSELEAVE arrives, so it is made again at each new
            // entry.
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
            TrackMouseEvent(&track);
            MouseEnter();
        }
        MouseMove(x, y);
        return true;
    case WM_LBUTTONUP:
        // Released before the click runs, so a dialog the click opens gets the mouse.
        releasing_ = true;
        // ReleaseCapture sends WM_CAPTURECHANGED before it returns. Without releasing_ that
        // handler would clear dragging_, and MouseUp would return without a click.
        if (GetCapture() == Handle()) ReleaseCapture();
        releasing_ = false;
        MouseUp(x, y);
        return true;
    case WM_MOUSELEAVE:
        MouseLeave();
        return true;
    case WM_CAPTURECHANGED:
        // The capture went elsewhere mid-press (a dialog, Alt+Tab): the press is off, no click.
        if (dragging_ && !releasing_ && reinterpret_cast<HWND>(lp) != Handle()) {
            dragging_ = false;
            state_ = down_ ? bsExclusive : bsUp;
            Repaint();
        }
        return false;
    case WM_ENABLE:
        UpdateTracking();
        Repaint();
        return false;
    case WM_GETDLGCODE:
        result = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return true;
    case BM_CLICK:  // the dialog manager's answer to the caption's accelerator
        result = 0;
        // The message can also be sent to a disabled or hidden button, hence the test.
        if (Enabled() && Visible()) Click();
        return true;
    default:
        return false;
    }
}
