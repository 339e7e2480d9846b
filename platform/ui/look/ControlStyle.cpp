/*
 * Gives native Windows controls the colours of the current palette and the matching theme. A
 * window is walked once: its own class, its title bar, then its descendants, each matched by
 * window class name to the theme, colour messages or repaint hook that class responds to. What
 * themes and colour messages do not cover is painted here, as answers to custom-draw notifications
 * from headers, lists and trees. Both paths look up the palette at the moment they run, so nothing
 * here remembers a style, and a change of style needs the window walked again. The contrast
 * functions at the end keep accent and glyph colours legible on the backgrounds they are given.
 */
#include "platform/ui/look/ControlStyle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <commctrl.h>
#include <uxtheme.h>

#include "platform/ui/look/DarkRepaint.h"
#include "platform/ui/look/Palette.h"
#include "platform/win32/Handles.h"

namespace ui {
namespace {

// Window class names are case-insensitive, so the comparison ignores case; -1 marks both strings
// as null-terminated.
bool IsClass(const wchar_t* className, const wchar_t* name) {
    return CompareStringOrdinal(className, -1, name, -1, TRUE) == CSTR_EQUAL;
}

// Windows 10 draws scroll bars, list and tree views dark in these themes of its own; other
// Windows versions and Wine do not know them and keep their usual look, which the colours
// set here still make dark.
constexpr const wchar_t* kDarkExplorer = L"DarkMode_Explorer";
constexpr const wchar_t* kDarkCombo = L"DarkMode_CFD";

// Classic drawing takes its colours from the messages a parent answers; the visual styles
// take them from the theme, whatever the parent says. A class list that names no theme class
// turns the theme off (Wine keeps the theme when the list is empty, as Windows documents it).
void UseClassicDrawing(HWND control, bool dark) {
    // Both directions are handled so that the same call can undo itself: two null arguments give
    // the control back its default theme.
    if (dark)
        SetWindowTheme(control, L"", L"NoVisualStyle");
    else
        SetWindowTheme(control, nullptr, nullptr);
}

void UseTheme(HWND control, const wchar_t* darkTheme, bool dark) {
    SetWindowTheme(control, dark ? darkTheme : nullptr, nullptr);
}

// The drop-down calendar of a date picker takes its colours from the picker (and from its own
// messages once it exists); the visual styles would draw it light whatever they are.
void ColourCalendar(HWND control, UINT message, bool dark) {
    // Nothing needs resetting for the light style, since the visual styles, back in force there,
    // ignore these colours.
    if (!dark) return;
    const Palette& p = CurrentPalette();
    // The title's background also colours the names of the week days and the selected day, on
    // the month's background: it must be readable there, and the title's text on it.
    const COLORREF title = ReadableOn(p.highlight, p.window);
    // Title and month background swap roles as text and background. A contrast ratio is the same
    // in either direction, so the one check made for `title` covers both uses.
    const std::pair<int, COLORREF> colours[] = {
        {MCSC_BACKGROUND, p.window}, {MCSC_MONTHBK, p.window},   {MCSC_TEXT, p.windowText},
        {MCSC_TITLEBK, title},       {MCSC_TITLETEXT, p.window}, {MCSC_TRAILINGTEXT, p.grayText},
    };
    // The date picker and the month calendar number these parts alike, so one table serves both
    // and only the message differs.
    for (const auto& [part, colour] : colours) SendMessageW(control, message, static_cast<WPARAM>(part), static_cast<LPARAM>(colour));
}

// Returning TRUE keeps the enumeration going; FALSE would leave the remaining children unstyled.
BOOL CALLBACK ApplyToChild(HWND child, LPARAM) {
    ApplyStyleToControl(child);
    return TRUE;
}

}  // namespace

// Starts from the face colours, and a kind replaces only what differs from them. The kinds that
// simply break out of the switch use the face colours as they are.
ControlColors ColorsOf(ControlKind kind, bool enabled) {
    const Palette& p = CurrentPalette();
    ControlColors colors{p.faceText, p.face, p.border};
    switch (kind) {
        case ControlKind::Face:
        case ControlKind::Button:
        case ControlKind::Header:
        case ControlKind::TabSelected:
        case ControlKind::Status:
            break;
        case ControlKind::Input:
            colors = {p.windowText, p.window, p.border};
            break;
        case ControlKind::ButtonHot:
            colors.back = p.hot;
            break;
        case ControlKind::ButtonDown:
            colors.back = p.pressed;
            break;
        case ControlKind::Tab:
            colors.back = IsDarkStyle() ? p.window : p.face;
            break;
        case ControlKind::Hint:
            // The dark style keeps the face colours for hints; the light one takes the system's
            // tooltip colours instead of the palette's.
            if (!IsDarkStyle()) colors = {GetSysColor(COLOR_INFOTEXT), GetSysColor(COLOR_INFOBK), p.border};
            break;
    }
    // Comes after the switch so that it overrides the text colour a kind has chosen; background
    // and border stay those of the enabled control.
    if (!enabled) colors.text = p.grayText;
    return colors;
}

// A null handle, a window whose class name cannot be read, and a class not listed below are all
// left untouched. Most branches pass `dark` on rather than return early in the light style,
// because the control may have been styled dark before.
void ApplyStyleToControl(HWND control) {
    wchar_t className[64] = L"";
    if (!control || !GetClassNameW(control, className, 64)) return;
    const bool dark = IsDarkStyle();
    const Palette& p = CurrentPalette();
    if (IsClass(className, WC_LISTVIEWW)) {
        UseTheme(control, kDarkExplorer, dark);
        // The header is a separate window with a theme of its own, so theming the list does not
        // reach it.
        if (HWND header = reinterpret_cast<HWND>(SendMessageW(control, LVM_GETHEADER, 0, 0)))
            UseTheme(header, L"DarkMode_ItemsView", dark);
        SendMessageW(control, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(p.window));
        SendMessageW(control, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(p.window));
        SendMessageW(control, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(p.windowText));
        DrawEdgeDarkWhileDarkStyle(control, FieldKind::List);
    } else if (IsClass(className, WC_TREEVIEWW)) {
        UseTheme(control, kDarkExplorer, dark);
        SendMessageW(control, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(dark ? p.window : CLR_DEFAULT));
        SendMessageW(control, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(dark ? p.windowText : CLR_DEFAULT));
        SendMessageW(control, TVM_SETLINECOLOR, 0, static_cast<LPARAM>(dark ? p.grayText : CLR_DEFAULT));
        DrawEdgeDarkWhileDarkStyle(control, FieldKind::List);
    } else if (IsClass(className, TOOLTIPS_CLASSW)) {
        UseClassicDrawing(control, dark);
        const ControlColors hint = ColorsOf(ControlKind::Hint);
        // Tooltips take the colour in wParam, unlike the list and tree messages above, which take
        // it in lParam.
        SendMessageW(control, TTM_SETTIPBKCOLOR, hint.back, 0);
        SendMessageW(control, TTM_SETTIPTEXTCOLOR, hint.text, 0);
    } else if (IsClass(className, WC_BUTTONW)) {
        // The button type is a number in the low bits of the style, not a set of flags, so it has
        // to be masked out and compared whole.
        switch (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) {
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
            case BS_3STATE:
            case BS_AUTO3STATE:
                // The themed check box draws its text in the theme's colour.
                UseClassicDrawing(control, dark);
                break;
            default:
                break;  // push buttons and group boxes paint themselves in the dark style
        }
    } else if (IsClass(className, WC_COMBOBOXW)) {
        UseTheme(control, kDarkCombo, dark);
        DrawEdgeDarkWhileDarkStyle(control, FieldKind::Combo);
    } else if (IsClass(className, WC_EDITW) || IsClass(className, WC_LISTBOXW)) {
        UseTheme(control, kDarkExplorer, dark);
        DrawEdgeDarkWhileDarkStyle(control, IsClass(className, WC_EDITW) ? FieldKind::Edit : FieldKind::List);
    } else if (IsClass(className, DATETIMEPICK_CLASSW)) {
        UseClassicDrawing(control, dark);
        ColourCalendar(control, DTM_SETMCCOLOR, dark);
        RepaintDarkWhileDarkStyle(control, true);
        // The time picker's arrows are a child window of its own.
        for (HWND part = GetWindow(control, GW_CHILD); part; part = GetWindow(part, GW_HWNDNEXT)) ApplyStyleToControl(part);
    } else if (IsClass(className, MONTHCAL_CLASSW)) {
        UseClassicDrawing(control, dark);
        ColourCalendar(control, MCM_SETCOLOR, dark);
    } else if (IsClass(className, UPDOWN_CLASSW)) {
        UseClassicDrawing(control, dark);
        RepaintDarkWhileDarkStyle(control, false);
    }
}

void ApplyStyleToWindow(HWND window) {
    ApplyStyleToControl(window);
    if (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) ApplyTitleBarStyle(window);
    // The enumeration also visits children of children, so the callback does not have to recurse.
    EnumChildWindows(window, ApplyToChild, 0);
}

void ApplyTitleBarStyle(HWND window) {
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    // Looked up once, on the first call, and kept for the life of the process. The library is not
    // freed, which keeps the function pointer valid. If the library or the function is absent the
    // pointer is null and the title bar keeps its usual look.
    static const SetAttribute setAttribute = [] {
        HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return dwm ? reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))
                   : nullptr;
    }();
    if (!setAttribute) return;
    // DWMWA_USE_IMMERSIVE_DARK_MODE is 20 since Windows 10 20H1 and was 19 before it (1809 to
    // 1909); other versions refuse both.
    const BOOL dark = IsDarkStyle();
    // The attribute is read as a four-byte BOOL, so the size passed must be that of a BOOL and not
    // of a bool.
    if (FAILED(setAttribute(window, 20, &dark, sizeof dark))) setAttribute(window, 19, &dark, sizeof dark);
}

namespace {

void DrawHeaderItem(HWND header, HDC dc, int index, const RECT& rect) {
    const ControlColors colors = ColorsOf(ControlKind::Header, IsWindowEnabled(header) != FALSE);
    FillColor(dc, rect, colors.back);
    // Right and bottom edges of a RECT are exclusive: with right = 120 this line covers only the
    // pixel column 119. Drawing just these two sides gives neighbouring items a single line
    // between them.
    RECT line{rect.right - 1, rect.top, rect.right, rect.bottom};
    FillColor(dc, line, colors.border);
    line = {rect.left, rect.bottom - 1, rect.right, rect.bottom};
    FillColor(dc, line, colors.border);
    wchar_t text[260] = L"";
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    RECT content = rect;
    InflateRect(&content, -6, 0);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(header, HDM_GETIMAGELIST, 0, 0));
    int imageW = 0, imageH = 0;
    // The order of the conditions matters: `imageW` is still 0 until ImageList_GetIconSize has
    // filled it in. A column too narrow for the image shows its text alone.
    if ((item.fmt & HDF_IMAGE) && images && ImageList_GetIconSize(images, &imageW, &imageH) &&
        content.right - content.left > imageW) {
        const int top = content.top + (content.bottom - content.top - imageH) / 2;
        const bool right = (item.fmt & HDF_BITMAP_ON_RIGHT) != 0;
        // The image takes its width plus a gap of 4 from the text's side. With content from 6 to
        // 94 and an image 16 wide, a left image is drawn at 6 and the text starts at 26; a right
        // one is drawn at 78 and the text ends at 74.
        ImageList_Draw(images, item.iImage, dc, right ? content.right - imageW : content.left, top, ILD_TRANSPARENT);
        (right ? content.right : content.left) += right ? -(imageW + 4) : imageW + 4;
    }
    // Justification is a small number inside the format flags, so it is masked and compared rather
    // than tested bit by bit.
    const UINT align = (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT : (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
    // The device context belongs to the header's own painting, so the previous font is put back
    // after the text is drawn.
    const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colors.text);
    // DT_NOPREFIX keeps an ampersand in a column title from turning into an underline.
    DrawTextW(dc, text, -1, &content, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (oldFont) SelectObject(dc, oldFont);
}

// The strip right of the last column.
void DrawHeaderRest(HWND header, HDC dc) {
    RECT rest{};
    GetClientRect(header, &rest);
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    if (count > 0) {
        // Columns can be dragged into another order, so the rightmost one is found by position.
        // With three columns shown in the order 2, 0, 1, position 2 gives index 1, whose right
        // edge starts the strip.
        const int last = static_cast<int>(SendMessageW(header, HDM_ORDERTOINDEX, static_cast<WPARAM>(count - 1), 0));
        RECT item{};
        if (SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(last), reinterpret_cast<LPARAM>(&item)))
            rest.left = item.right;
    }
    // Columns that fill or overrun the header leave no strip to paint.
    if (rest.left >= rest.right) return;
    const ControlColors colors = ColorsOf(ControlKind::Header);
    FillColor(dc, rest, colors.back);
    rest.top = rest.bottom - 1;
    FillColor(dc, rest, colors.border);
}

// A selected item of a tree or list that has not the focus is drawn in the system's face
// colour: the dark style gives it the selection's colours. A list view would put its own
// colours over a selected row's, so the row is drawn as an unselected one in them.
bool CustomDrawSelectedItem(NMHDR& notification, COLORREF& text, COLORREF& back, bool clearSelected,
                            LRESULT& result) {
    // `text` and `back` refer to fields of this same notification, so writing them is what hands
    // the colours to the control.
    auto& draw = reinterpret_cast<NMCUSTOMDRAW&>(notification);
    // The control sends the item stages only if this first stage asks for them; without this
    // answer no selected row would be recoloured.
    if (draw.dwDrawStage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
        return true;
    }
    if (draw.dwDrawStage != CDDS_ITEMPREPAINT || !(draw.uItemState & CDIS_SELECTED)) return false;
    text = CurrentPalette().highlightText;
    back = CurrentPalette().highlight;
    if (clearSelected) draw.uItemState &= ~CDIS_SELECTED;
    result = CDRF_DODEFAULT;
    return true;
}

}  // namespace

// Returns true only when `result` has been set and is the answer to the notification; on false
// `result` is untouched and the control's normal drawing applies.
bool CustomDrawInDarkStyle(NMHDR& notification, LRESULT& result) {
    // NM_CUSTOMDRAW is a negative constant while the code field is unsigned, hence the cast.
    if (!IsDarkStyle() || notification.code != static_cast<UINT>(NM_CUSTOMDRAW)) return false;
    wchar_t className[32] = L"";
    if (!GetClassNameW(notification.hwndFrom, className, 32)) return false;
    if (IsClass(className, WC_TREEVIEWW)) {
        auto& draw = reinterpret_cast<NMTVCUSTOMDRAW&>(notification);
        return CustomDrawSelectedItem(notification, draw.clrText, draw.clrTextBk, false, result);
    }
    if (IsClass(className, WC_LISTVIEWW)) {
        auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(notification);
        return CustomDrawSelectedItem(notification, draw.clrText, draw.clrTextBk, true, result);
    }
    if (!IsClass(className, WC_HEADERW)) return false;
    const auto& draw = reinterpret_cast<const NMCUSTOMDRAW&>(notification);
    switch (draw.dwDrawStage) {
        case CDDS_PREPAINT:
            // The post-paint stage is requested as well, because the strip beside the last column
            // belongs to no item and would get no item notification.
            result = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
            return true;
        case CDDS_ITEMPREPAINT:
            DrawHeaderItem(notification.hwndFrom, draw.hdc, static_cast<int>(draw.dwItemSpec), draw.rc);
            // The item is already complete, so the header must not draw its own version over it.
            result = CDRF_SKIPDEFAULT;
            return true;
        case CDDS_POSTPAINT:
            DrawHeaderRest(notification.hwndFrom, draw.hdc);
            result = CDRF_DODEFAULT;
            return true;
        default:
            return false;
    }
}

void DrawArrowButton(HDC dc, const RECT& rect, bool up, bool enabled, bool pressed) {
    const ControlColors colors = ColorsOf(pressed ? ControlKind::ButtonDown : ControlKind::Button, enabled);
    FillColor(dc, rect, colors.back);
    FrameColor(dc, rect, colors.border);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Half the triangle's base, which is also its height, limited by the smaller side but at least
    // 2. A 17 by 17 button at the origin gives min(4, 7) = 4; pointing up and not pressed, its tip
    // is at (8, 6) and its base runs from (4, 10) to (12, 10). Pressing moves the whole arrow down
    // one pixel.
    const int half = std::max(2, std::min(width / 4, height / 2 - 1));
    const int cx = rect.left + width / 2, cy = rect.top + height / 2 + (pressed ? 1 : 0);
    const int tip = up ? cy - half / 2 : cy + half / 2, base = up ? tip + half : tip - half;
    const POINT triangle[] = {{cx - half, base}, {cx + half, base}, {cx, tip}};
    w32::Brush brush(CreateSolidBrush(colors.text));
    // Polygon outlines with the pen and fills with the brush; the same colour in both makes one
    // solid arrow.
    w32::Pen pen(CreatePen(PS_SOLID, 1, colors.text));
    // Declared after the brush and pen so that they are destroyed before them: a GDI object must
    // not be deleted while it is still selected.
    w32::SelectObjectScope selectBrush(dc, brush.Get());
    w32::SelectObjectScope selectPen(dc, pen.Get());
    Polygon(dc, triangle, 3);
}

void FillColor(HDC dc, const RECT& rect, COLORREF color) {
    w32::Brush brush(CreateSolidBrush(color));
    FillRect(dc, &rect, brush.Get());
}

void FrameColor(HDC dc, const RECT& rect, COLORREF color) {
    w32::Brush brush(CreateSolidBrush(color));
    FrameRect(dc, &rect, brush.Get());
}

namespace {

// Relative luminance as the web contrast guidelines define it, from 0 for black to 1 for white.
// Channels are made linear before weighting, since the stored values are not proportional to
// light.
double RelativeLuminance(COLORREF c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

// The larger luminance goes on top, so the order of arguments does not matter. Equal colours give
// 1, black on white gives 1.05 / 0.05 = 21.
double ContrastOf(COLORREF a, COLORREF b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Multiplies before dividing to keep precision in whole numbers: one step of 20 from 100 to 255 is
// 155 / 20 = 7, giving 107. `steps` must not be 0.
COLORREF Blend(COLORREF from, COLORREF to, int step, int steps) {
    const auto mix = [&](int a, int b) { return a + (b - a) * step / steps; };
    return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
               mix(GetBValue(from), GetBValue(to)));
}

}  // namespace

// Returns the accent unchanged if it is legible already, otherwise the first mix towards white or
// black that is, which keeps as much of its hue as the steps allow.
COLORREF ReadableOn(COLORREF accent, COLORREF back, double minContrast) {
    if (ContrastOf(accent, back) >= minContrast) return accent;
    // Near a luminance of 0.18 white and black contrast about equally with the background, each
    // around 4.6, so this picks the end that can reach further. A minimum above that may be out of
    // reach on a middling background.
    const COLORREF towards = RelativeLuminance(back) < 0.18 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    constexpr int kSteps = 20;
    for (int step = 1; step < kSteps; ++step) {
        const COLORREF candidate = Blend(accent, towards, step, kSteps);
        if (ContrastOf(candidate, back) >= minContrast) return candidate;
    }
    // The far end of the blend, returned without a check: it is the best available in that
    // direction even if it falls short of `minContrast`.
    return towards;
}

// Works from the dark palette directly, whatever style is current. Contrast is enforced only for
// glyphs that border the face; an enabled one is measured against the pressed colour, a disabled
// one against the face.
COLORREF DarkStyleGlyphColor(COLORREF color, bool enabled, bool bordersFace) {
    constexpr double kGlyphContrast = 3.0;
    const Palette& p = DarkPalette();
    if (enabled) return bordersFace ? ReadableOn(color, p.pressed, kGlyphContrast) : color;
    // The weights add up to 1000, so the grey stays within 0 to 255; pure red becomes 76.
    const int grey = (GetRValue(color) * 299 + GetGValue(color) * 587 + GetBValue(color) * 114) / 1000;
    // Halfway to the face colour: a grey of 76 on a face channel of 40 becomes 58. This can drop
    // below the glyph contrast, so the check comes after dimming.
    const COLORREF dimmed = Blend(RGB(grey, grey, grey), p.face, 1, 2);
    return bordersFace ? ReadableOn(dimmed, p.face, kGlyphContrast) : dimmed;
}

}  // namespace ui
