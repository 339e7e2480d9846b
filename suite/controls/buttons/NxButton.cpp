/*
 * Runs an owner-drawn push button as a window control and paints it in one of three looks. Create
 * fills the fields and makes the control; draw requests then arrive in HandleReflected, which
 * paints into a bitmap through DrawItem and copies that to the target DC. HandleMessage keeps
 * hover, default state and caption up to date and asks for repaints. The drawing routines share
 * draw_, which each one sets up before its Draw call. FitWidth measures with the same text flags,
 * apart from wrapping, so that layout code can size a button to its caption.
 */
#include "suite/controls/buttons/NxButton.h"

#include <algorithm>

#include <uxtheme.h>
#include <vssym32.h>

#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
#include "platform/win32/Handles.h"
#include "suite/core/ui/StyleUtils.h"

namespace {

// Keeps a theme handle open for the length of one drawing. The handle is null when no theme data
// could be opened, which the user has to test; a copy would close it twice, hence none is allowed.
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

TButtonPaintMode CurrentButtonPaintMode() {
    // The dark style comes first, whatever the desktop's visual styles are set to.
    if (!IsNativeStyle()) return TButtonPaintMode::Styled;
    return IsThemeActive() && IsAppThemed() ? TButtonPaintMode::Themed : TButtonPaintMode::Classic;
}

void TNxButton::SetLayout(TButtonLayout value) {
    if (ChangeValue(layout_, value)) Repaint();
}

void TNxButton::SetMargin(int value) {
    // The range test has to stand first, because ChangeValue stores what it is given: -5 leaves
    // the old margin in place.
    if (value >= -1 && ChangeValue(margin_, value)) Repaint();
}

void TNxButton::SetSpacing(int value) {
    if (ChangeValue(spacing_, value)) Repaint();
}

void TNxButton::SetButtonStyle(bool isDefault) {
    if (ChangeValue(IsFocused, isDefault)) Repaint();
}

void TNxButton::SetImages(const ui::ImageList* images, int index) {
    // Compares the list's address, not its pictures, so pictures changed inside the same list
    // cause no repaint here.
    if (images == Images && index == ImageIndex) return;
    Images = images;
    ImageIndex = index;
    Repaint();
}

void TNxButton::SetDefault(bool isDefault) {
    // Worked out before the base call, after which IsDefault would already give the new value.
    const bool changed = isDefault != IsDefault();
    ui::Button::SetDefault(isDefault);  // an owner-drawn button keeps its style
    if (changed) Repaint();
}

namespace {
// The frame a caption must not run into (the inspector reads the same), and the air left
// inside it beside a caption that has no margin of its own.
constexpr int kCaptionFrame = 2;
constexpr int kCaptionAir = 4;
}  // namespace

// Gives the width at which the caption fits on one line beside or under its glyph. With glyph 16,
// spacing 4, text 50 and margin -1 a horizontal layout needs 6 + 16 + 4 + 50 + 6 = 82; the edge of
// 6 is frame plus air.
int TNxButton::FitWidth() const {
    SIZE text{0, 0};
    if (!Caption.empty()) {
        w32::WindowDC screen(nullptr);
        // A new DC holds the system font, so without a font of the button's own the stock GUI font
        // is selected for measuring.
        w32::SelectObjectScope select(screen.Get(), FontHandle() ? static_cast<HGDIOBJ>(FontHandle()) : GetStockObject(DEFAULT_GUI_FONT));
        RECT measure{0, 0, 0, 0};
        // As the drawing measures it, on one line: the width is what is asked.
        DrawTextW(screen.Get(), Caption.c_str(), static_cast<int>(Caption.size()), &measure,
                  DT_CALCRECT | (TextFlags() & ~DT_WORDBREAK));
        text = {measure.right - measure.left, measure.bottom - measure.top};
    }
    const int glyph = Images ? Images->Size() : 0;
    const int edge = kCaptionFrame + kCaptionAir;
    const bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    // Stacked content, or a glyph or caption alone, needs only the wider of the two: text 50 over
    // glyph 16 gives 50 + 12 = 62.
    if (!horizontal || glyph == 0 || text.cx == 0) return std::max(glyph, static_cast<int>(text.cx)) + 2 * edge;
    const int side = std::max(margin_, edge);  // a centred row (-1) gets the air on both sides
    // A negative spacing counts as 0, since drawing then derives the gap from whatever room is
    // left.
    return side + glyph + std::max(spacing_, 0) + text.cx + side;
}

void TNxButton::Repaint() {
    if (OnInvalidate) OnInvalidate();
    // Setters may run before the window exists, hence the test. FALSE skips erasing the
    // background, which would flicker and is painted over anyway.
    if (Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

void TNxButton::Create(ui::Window& parent, const NxButtonParams& p) {
    Caption = p.caption;
    Images = p.images;
    ImageIndex = p.imageIndex;
    WordWrap = p.wordWrap;
    layout_ = p.layout;
    // Values below -1 turn into -1, a centred row, where SetMargin would ignore them and keep the
    // old margin.
    margin_ = p.margin < -1 ? -1 : p.margin;
    spacing_ = p.spacing;
    CreateButton(parent,
                 ui::ButtonParams{p.bounds, p.anchors, p.align, p.hint, p.visible, p.enabled, p.tabStop, p.caption,
                                  p.modalResult, p.isDefault, p.isCancel, p.wordWrap},
                 BS_OWNERDRAW);
    Caption = Text();  // as translated
    // Taken from the style the finished window really has. It sends DT_RIGHT through TextFlags,
    // which also moves a left glyph to the right.
    RightToLeft = (GetWindowLongW(Handle(), GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
}

// Returns true with `result` set when the message ends here, and false when the control must still
// process it, as with WM_SETTEXT, whose text the window has to store too. BM_SETSTYLE and
// WM_GETDLGCODE work as a pair through IsFocused: what the dialog manager sets by the one it reads
// back by the other.
bool TNxButton::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_LBUTTONDBLCLK:
        // Owner-drawn buttons report a double click as BN_DOUBLECLICKED; it is a second press.
        result = SendMessageW(Handle(), WM_LBUTTONDOWN, wp, lp);
        return true;
    case WM_GETDLGCODE:
        // Tells the dialog manager this is a push button whose default look it may switch.
        result = DLGC_BUTTON | (IsFocused ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return true;
    case BM_SETSTYLE:
        // Recorded, not applied: the button must stay owner-drawn.
        SetButtonStyle((wp & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        result = 0;
        return true;
    case WM_SETTEXT:
        // A null pointer stands for empty text; assigning it to the string directly would be
        // undefined.
        Caption = reinterpret_cast<const wchar_t*>(lp) ? reinterpret_cast<const wchar_t*>(lp) : L"";
        Repaint();
        return false;
    case WM_ENABLE:
    case WM_SETFONT:
        Repaint();
        return false;
    case WM_MOUSEMOVE:
        // A TME_LEAVE request is used up by the one WM_MOUSELEAVE it brings, so it is made once
        // per entry. The flag prevents repeats during further moves and is cleared on leaving.
        if (!mouseInControl_) {
            mouseInControl_ = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
            TrackMouseEvent(&track);
            // The classic look has no hover state, so a repaint would change nothing.
            if (CurrentButtonPaintMode() != TButtonPaintMode::Classic) Repaint();
        }
        return false;
    case WM_MOUSELEAVE:
        mouseInControl_ = false;
        if (CurrentButtonPaintMode() != TButtonPaintMode::Classic) Repaint();
        return false;
    default:
        return false;
    }
}

bool TNxButton::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        const int width = item->rcItem.right - item->rcItem.left, height = item->rcItem.bottom - item->rcItem.top;
        // Drawn off screen first: no flicker while the face is painted under the caption.
        w32::MemoryDC memory(item->hDC);
        w32::Bitmap bitmap(CreateCompatibleBitmap(item->hDC, width, height));
        {
            // The inner scope puts the memory DC's old bitmap back before `bitmap` is destroyed.
            w32::SelectObjectScope select(memory.Get(), bitmap.Get());
            // The bitmap has its own origin, so drawing starts at 0,0 and the item's position is
            // added only in the copy.
            const RECT rect{0, 0, width, height};
            DrawItem(memory.Get(), rect, item->itemState, CurrentButtonPaintMode(), FontHandle());
            BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, width, height, memory.Get(), 0, 0, SRCCOPY);
        }
        result = TRUE;
        return true;
    }
    if (msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        measure->itemWidth = static_cast<UINT>(Width());
        measure->itemHeight = static_cast<UINT>(Height());
        result = TRUE;
        return true;
    }
    // Everything but drawing and measuring, clicks included, is left to the base button.
    return ui::Button::HandleReflected(msg, wp, lp, result);
}

UINT TNxButton::TextFlags() const {
    // TButtonDraw::Draw reads DT_RIGHT as right to left, not just as an alignment.
    return (RightToLeft ? DT_RIGHT | DT_RTLREADING : 0) | (WordWrap ? DT_WORDBREAK : 0);
}

void TNxButton::DrawItem(HDC dc, const RECT& rect, UINT itemState, TButtonPaintMode mode, HFONT font) {
    // Selected font and text colour last for this call only; RestoreDC takes both back.
    const int saved = SaveDC(dc);
    if (font) SelectObject(dc, font);
    const bool down = (itemState & ODS_SELECTED) != 0;
    const bool disabled = (itemState & ODS_DISABLED) != 0;
    draw_.FImages = Images;
    draw_.FImageIndex = ImageIndex;
    switch (mode) {
    case TButtonPaintMode::Styled:
        // Hover reaches the dark style only; the other two routines do not take it.
        DrawStyled(dc, rect, down, mouseInControl_, (itemState & ODS_FOCUS) != 0, !disabled);
        break;
    case TButtonPaintMode::Themed:
        DrawThemed(dc, rect, down, disabled);
        break;
    case TButtonPaintMode::Classic:
        DrawClassic(dc, rect, down, disabled);
        break;
    }
    RestoreDC(dc, saved);
#ifdef SUITE_TEST_SEAMS
    // How far the caption ran into the frame or past it, kept on the window (plus one), so that
    // the tests' window inspector sees a cut caption: the glyph's room is known only here.
    const RECT& text = draw_.FLastTextRect;
    constexpr LONG kFrame = kCaptionFrame;
    // Takes the worst of the four sides, never below 0. In a button 80 wide, text ending at 81
    // passes the inner edge of 78 by 3 and is stored as 4; a caption that fits is stored as 1,
    // which differs from a window without the property.
    const LONG overflow = IsRectEmpty(&text) ? 0
                                             : std::max({0L, rect.left + kFrame - text.left, text.right - (rect.right - kFrame),
                                                         rect.top + kFrame - text.top, text.bottom - (rect.bottom - kFrame)});
    if (Handle()) SetPropW(Handle(), kCaptionOverflowProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(overflow) + 1));
#endif
}

void TNxButton::DrawThemed(HDC dc, const RECT& client, bool down, bool disabled) {
    ThemeData theme(L"BUTTON");
    if (!theme.Get()) {
        // Theme data can be unavailable even in themed mode, and the classic look needs none.
        DrawClassic(dc, client, down, disabled);
        return;
    }
    // Order matters: disabled hides pressed, and pressed hides the default look.
    const int state = disabled ? PBS_DISABLED : down ? PBS_PRESSED : (IsFocused || IsDefault()) ? PBS_DEFAULTED : PBS_NORMAL;
    ui::FillColor(dc, client, GetSysColor(COLOR_BTNFACE));  // the parent's background behind the element
    DrawThemeBackground(theme.Get(), dc, BP_PUSHBUTTON, state, &client, nullptr);
    // Preset to the full client in case the content rectangle cannot be obtained.
    RECT content = client;
    GetThemeBackgroundContentRect(theme.Get(), dc, BP_PUSHBUTTON, state, &client, &content);
    draw_.FThemesEnabled = true;
    draw_.FThemeTextColor = true;
    draw_.FThemeDetails = {theme.Get(), BP_PUSHBUTTON, state, CLR_INVALID};
    draw_.FFontColor = GetSysColor(COLOR_BTNTEXT);
    draw_.Draw(dc, content, {0, 0}, Caption, layout_, margin_, spacing_,
               disabled ? bsDisabled : down ? bsDown : bsUp, true, TextFlags());
    // Clears the handle from draw_, which outlives `theme`; otherwise a closed handle would stay
    // behind.
    draw_.FThemeDetails = {};
    if (IsFocused && IsDefault() && IsNativeStyle()) DrawFocusRect(dc, &content);
}

void TNxButton::DrawClassic(HDC dc, const RECT& client, bool down, bool disabled) {
    RECT r = client;
    if (IsFocused || IsDefault()) {
        ui::FrameColor(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    // A pressed face is a flat fill in a one pixel shadow frame; the raised system frame is drawn
    // only when the button is up.
    if (down) {
        ui::FrameColor(dc, r, GetSysColor(COLOR_BTNSHADOW));
        InflateRect(&r, -1, -1);
        ui::FillColor(dc, r, GetSysColor(COLOR_BTNFACE));
    } else {
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (disabled ? DFCS_INACTIVE : 0));
    }
    // Both states of a focused button start from the client less one pixel, so the caption does
    // not jump by the pressed frame's inset as well.
    if (IsFocused) {
        r = client;
        InflateRect(&r, -1, -1);
    }
    if (down) OffsetRect(&r, 1, 1);
    draw_.FThemesEnabled = false;
    draw_.FFontColor = GetSysColor(COLOR_BTNTEXT);
    draw_.Draw(dc, r, {0, 0}, Caption, layout_, margin_, spacing_, disabled ? bsDisabled : down ? bsDown : bsUp, true,
               TextFlags());
    if (IsFocused && IsDefault()) {
        RECT focus = client;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(dc, &focus);
    }
}

void TNxButton::DrawStyled(HDC dc, const RECT& client, bool pressed, bool mouseInControl, bool focused, bool enabled) {
    const bool defaulted = focused || IsDefault() || IsFocused;
    TStyleColor face = scButtonNormal;
    TStyleFont font = sfButtonTextNormal;
    // Each branch sets the face together with its text colour, so the two cannot get out of step.
    // Hover outranks the default look here, but the frame below still marks a default button.
    if (!enabled) face = scButtonDisabled, font = sfButtonTextDisabled;
    else if (pressed) face = scButtonPressed, font = sfButtonTextPressed;
    else if (mouseInControl) face = scButtonHot, font = sfButtonTextHot;
    else if (defaulted) face = scButtonFocused, font = sfButtonTextFocused;
    ui::FillColor(dc, client, ColorToRGB(GetStyleColorDef(face, clBtnFace)));
    ui::FrameColor(dc, client, enabled && defaulted ? ui::CurrentPalette().defaultFrame
                                                    : ColorToRGB(GetStyleColorDef(scBorder, clBtnShadow)));
    draw_.FImages = Images;
    draw_.FImageIndex = ImageIndex;
    draw_.FThemesEnabled = true;
    draw_.FThemeTextColor = true;
    // A null theme with a ready colour: StyledTextColor uses the colour as given and queries
    // nothing.
    draw_.FThemeDetails = {nullptr, BP_PUSHBUTTON, 0, ColorToRGB(GetStyleFontColorDef(font, clBtnText))};
    draw_.FFontColor = ColorToRGB(GetStyledSystemColor(clBtnText));
    draw_.Draw(dc, client, {0, 0}, Caption, layout_, margin_, spacing_,
               !enabled ? bsDisabled : pressed ? bsDown : bsUp, true, TextFlags());
    draw_.FThemeDetails = {};
}
