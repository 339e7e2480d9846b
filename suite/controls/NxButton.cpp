/*
 * Paints a push button into a DC the caller hands in, in the dark style, the native theme or
 * classic frames. DrawItem passes the glyph properties to draw_, runs the routine for the given
 * mode and restores the DC; each routine paints face and frame, sets draw_'s colours and lets it
 * place glyph and caption. The setters paint nothing themselves: they store a changed value and
 * ask for a repaint through OnInvalidate.
 */
#include "suite/controls/NxButton.h"

#include <uxtheme.h>
#include <vssym32.h>

#include "platform/win32/Handles.h"
#include "suite/core/StyleUtils.h"

namespace {

// The dark style's highlight, the frame of the default button.
constexpr COLORREF kStyledDefaultFrame = RGB(0, 120, 215);

// Owns a theme handle for one scope. Opening can fail, so Get may return null; copying is barred
// because two owners would close the same handle.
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

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    w32::Brush brush(CreateSolidBrush(color));
    FillRect(dc, &r, brush.Get());
}

void Frame(HDC dc, const RECT& r, COLORREF color) {
    w32::Brush brush(CreateSolidBrush(color));
    FrameRect(dc, &r, brush.Get());
}

}  // namespace

TButtonPaintMode CurrentButtonPaintMode() {
    if (!IsNativeStyle()) return TButtonPaintMode::Styled;
    // Themed needs both: visual styles switched on for the desktop and applied to this
    // application.
    return IsThemeActive() && IsAppThemed() ? TButtonPaintMode::Themed : TButtonPaintMode::Classic;
}

void TNxButton::SetLayout(TButtonLayout value) {
    if (value == layout_) return;
    layout_ = value;
    Repaint();
}

void TNxButton::SetMargin(int value) {
    // -1 is the lowest value let through, because it has a meaning of its own: glyph and caption
    // are centred as a block.
    if (value == margin_ || value < -1) return;
    margin_ = value;
    Repaint();
}

void TNxButton::SetSpacing(int value) {
    if (value == spacing_) return;
    spacing_ = value;
    Repaint();
}

void TNxButton::SetButtonStyle(bool isDefault) {
    if (isDefault == IsFocused) return;
    IsFocused = isDefault;
    Repaint();
}

UINT TNxButton::TextFlags() const {
    // DT_RIGHT does double duty: TButtonDraw::Draw also takes it as the sign to swap a left glyph
    // with a right one.
    return (RightToLeft ? DT_RIGHT | DT_RTLREADING : 0) | (WordWrap ? DT_WORDBREAK : 0);
}

void TNxButton::DrawItem(HDC dc, const RECT& rect, UINT itemState, TButtonPaintMode mode) {
    // Undoes the font selected below and the text colour set while drawing, so the caller gets its
    // DC back as it was.
    const int saved = SaveDC(dc);
    if (Font) SelectObject(dc, Font);
    const bool down = (itemState & ODS_SELECTED) != 0;
    const bool disabled = (itemState & ODS_DISABLED) != 0;
    // Copied at every draw, since Images and ImageIndex are public and can change without a
    // setter.
    draw_.FImages = Images;
    draw_.FImageIndex = ImageIndex;
    switch (mode) {
    case TButtonPaintMode::Styled:
        // The hover argument is fixed to false, so the hot face appears only when DrawStyled is
        // called directly.
        DrawStyled(dc, rect, down, false, (itemState & ODS_FOCUS) != 0, !disabled);
        break;
    case TButtonPaintMode::Themed:
        DrawThemed(dc, rect, down, disabled);
        break;
    case TButtonPaintMode::Classic:
        DrawClassic(dc, rect, down, disabled);
        break;
    }
    RestoreDC(dc, saved);
}

void TNxButton::DrawThemed(HDC dc, const RECT& client, bool down, bool disabled) {
    ThemeData theme(L"BUTTON");
    if (!theme.Get()) {
        DrawClassic(dc, client, down, disabled);
        return;
    }
    // The first match wins: a disabled default button looks disabled, a pressed one pressed.
    const int state = disabled ? PBS_DISABLED : down ? PBS_PRESSED : (IsFocused || Default) ? PBS_DEFAULTED : PBS_NORMAL;
    FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));  // the parent's background behind the element
    DrawThemeBackground(theme.Get(), dc, BP_PUSHBUTTON, state, &client, nullptr);
    // Starts as the whole client, which stays in use if the theme call below fails.
    RECT content = client;
    GetThemeBackgroundContentRect(theme.Get(), dc, BP_PUSHBUTTON, state, &client, &content);
    draw_.FThemesEnabled = true;
    draw_.FThemeTextColor = true;
    // CLR_INVALID makes draw_ ask the theme for its text colour by this part and state.
    draw_.FThemeDetails = {theme.Get(), BP_PUSHBUTTON, state, CLR_INVALID};
    draw_.FFontColor = GetSysColor(COLOR_BTNTEXT);
    draw_.Draw(dc, content, {0, 0}, Caption, layout_, margin_, spacing_,
               disabled ? bsDisabled : down ? bsDown : bsUp, true, TextFlags());
    // The handle is closed when `theme` leaves scope, while draw_ lives on with the button, so it
    // must not keep it.
    draw_.FThemeDetails = {};
    if (IsFocused && Default && IsNativeStyle()) DrawFocusRect(dc, &content);
}

void TNxButton::DrawClassic(HDC dc, const RECT& client, bool down, bool disabled) {
    RECT r = client;
    if (IsFocused || Default) {
        Frame(dc, r, GetSysColor(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (down) {
        Frame(dc, r, GetSysColor(COLOR_BTNSHADOW));
        InflateRect(&r, -1, -1);
        FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    } else {
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (disabled ? DFCS_INACTIVE : 0));
    }
    // Drops the extra inset a pressed face took, so the content of a focused button moves by
    // exactly the offset below. On a 75 by 25 client both states start from (1,1)-(74,24), and
    // pressing shifts that to (2,2)-(75,25).
    if (IsFocused) {
        r = client;
        InflateRect(&r, -1, -1);
    }
    if (down) OffsetRect(&r, 1, 1);
    draw_.FThemesEnabled = false;
    draw_.FFontColor = GetSysColor(COLOR_BTNTEXT);
    draw_.Draw(dc, r, {0, 0}, Caption, layout_, margin_, spacing_, disabled ? bsDisabled : down ? bsDown : bsUp, true,
               TextFlags());
    if (IsFocused && Default) {
        RECT focus = client;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(dc, &focus);
    }
}

void TNxButton::DrawStyled(HDC dc, const RECT& client, bool pressed, bool mouseInControl, bool focused, bool enabled) {
    const bool defaulted = focused || Default || IsFocused;
    TStyleColor face = scButtonNormal;
    TStyleFont font = sfButtonTextNormal;
    // Face and text colour are chosen as a pair, in the order disabled, pressed, hot, defaulted.
    if (!enabled) face = scButtonDisabled, font = sfButtonTextDisabled;
    else if (pressed) face = scButtonPressed, font = sfButtonTextPressed;
    else if (mouseInControl) face = scButtonHot, font = sfButtonTextHot;
    else if (defaulted) face = scButtonFocused, font = sfButtonTextFocused;
    FillSolid(dc, client, ColorToRGB(GetStyleColorDef(face, clBtnFace)));
    Frame(dc, client, enabled && defaulted ? kStyledDefaultFrame : ColorToRGB(GetStyleColorDef(scBorder, clBtnShadow)));
    // Set here too because this method is public and may be called without DrawItem.
    draw_.FImages = Images;
    draw_.FImageIndex = ImageIndex;
    draw_.FThemesEnabled = true;
    draw_.FThemeTextColor = true;
    // The text colour is resolved here and handed over ready, so no theme handle is needed.
    draw_.FThemeDetails = {nullptr, BP_PUSHBUTTON, 0, ColorToRGB(GetStyleFontColorDef(font, clBtnText))};
    draw_.FFontColor = ColorToRGB(GetStyledSystemColor(clBtnText));
    draw_.Draw(dc, client, {0, 0}, Caption, layout_, margin_, spacing_,
               !enabled ? bsDisabled : pressed ? bsDown : bsUp, true, TextFlags());
    draw_.FThemeDetails = {};
}
