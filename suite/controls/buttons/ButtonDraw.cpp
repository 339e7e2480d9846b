/*
 * Places a button's glyph and caption as one block and draws them. Draw measures the caption, has
 * PlaceButtonContent compute both positions, then paints the glyph and the text on top of whatever
 * face the caller has painted. The caller fills the public fields first; FThemesEnabled decides
 * whether the text colour comes from StyledTextColor or from the classic rules.
 */
#include "suite/controls/buttons/ButtonDraw.h"

#include <vssym32.h>

#include "suite/core/ui/StyleUtils.h"

TButtonPlacement PlaceButtonContent(const RECT& client, POINT offset, SIZE glyph, SIZE text, TButtonLayout layout,
                                    int margin, int spacing, bool rightToLeft) {
    // Mirrors the glyph's side only; top and bottom layouts stay as they are.
    if (rightToLeft && layout == blGlyphLeft) layout = blGlyphRight;
    else if (rightToLeft && layout == blGlyphRight) layout = blGlyphLeft;
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    POINT g{0, 0}, t{0, 0};
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    // Centres the glyph across the layout's direction; the added 1 gives an odd pixel to the near
    // side.
    if (horizontal) g.y = (ch - glyph.cy + 1) / 2;
    else g.x = (cw - glyph.cx + 1) / 2;
    t.y = (ch - text.cy + 1) / 2;
    // With only one of the two present there is no gap to keep, and a negative spacing no longer
    // asks for even distribution.
    if (text.cx == 0 || glyph.cx == 0) spacing = 0;

    const int clientExtent = horizontal ? cw : ch;
    const int glyphExtent = horizontal ? glyph.cx : glyph.cy;
    const int textExtent = horizontal ? text.cx : text.cy;
    // A margin of -1 centres the block: width 100, glyph 16, spacing 4 and text 40 give (100 - 60
    // + 1) / 2 = 20, so the glyph starts at 20 and the text at 40. A negative spacing instead
    // splits the free 44 into thirds, making margin and gap 14 each.
    if (margin == -1) {
        if (spacing < 0) {
            margin = (clientExtent - glyphExtent - textExtent) / 3;
            spacing = margin;
        } else {
            margin = (clientExtent - (glyphExtent + spacing + textExtent) + 1) / 2;
        }
    } else if (spacing < 0) {
        // With a fixed margin the caption is centred in the room past the glyph: margin 10 in the
        // same example gives a gap of (100 - 10 - 16 - 40) / 2 = 17.
        spacing = (clientExtent - margin - glyphExtent - textExtent) / 2;
    }

    switch (layout) {
    case blGlyphLeft:
        g.x = margin;
        t.x = margin + glyph.cx + spacing;
        break;
    case blGlyphRight:
        g.x = cw - margin - glyph.cx;
        t.x = g.x - spacing - text.cx;
        break;
    case blGlyphTop:
        t.x = (cw - text.cx + 1) / 2;
        g.y = margin;
        t.y = margin + glyph.cy + spacing;
        break;
    case blGlyphBottom:
        t.x = (cw - text.cx + 1) / 2;
        g.y = ch - margin - glyph.cy;
        t.y = g.y - spacing - text.cy;
        break;
    }
    const int dx = client.left + offset.x, dy = client.top + offset.y;
    return {{g.x + dx, g.y + dy}, {t.x + dx, t.y + dy, t.x + dx + text.cx, t.y + dy + text.cy}};
}

// Looks for the element's colour first in the style's ready value, then in the theme data. Under
// the native look that colour is used for a disabled caption only; an enabled one keeps the font
// colour.
COLORREF TButtonDraw::StyledTextColor(TButtonState state) const {
    COLORREF element = FThemeDetails.styleTextColor;
    if (element == CLR_INVALID && FThemeDetails.theme) {
        COLORREF c = 0;
        if (SUCCEEDED(GetThemeColor(FThemeDetails.theme, FThemeDetails.part, FThemeDetails.state, TMT_TEXTCOLOR, &c)))
            element = c;
    }
    if (element == CLR_INVALID) return FFontColor;  // no element colour: the font's
    if (state == bsDisabled) return element;
    if (IsNativeStyle()) return FFontColor;
    return FThemeTextColor ? element : FFontColor;
}

RECT TButtonDraw::Draw(HDC dc, const RECT& client, POINT offset, const std::wstring& caption, TButtonLayout layout,
                       int margin, int spacing, TButtonState state, bool, UINT bidiFlags) {
    FImageSize = FImages ? SIZE{FImages->Size(), FImages->Size()} : SIZE{0, 0};
    SIZE text{0, 0};
    if (!caption.empty()) {
        // The client width matters only with DT_WORDBREAK, where it is the width lines wrap at.
        RECT measure{0, 0, client.right - client.left, 0};
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measure, DT_CALCRECT | bidiFlags);
        text = {measure.right - measure.left, measure.bottom - measure.top};
    }
    const TButtonPlacement place =
        PlaceButtonContent(client, offset, FImageSize, text, layout, margin, spacing, (bidiFlags & DT_RIGHT) != 0);
    if (FImages) FImages->Draw(dc, FImageIndex, place.glyph.x, place.glyph.y, state != bsDisabled);

    RECT textRect = place.text;
    // Without a caption this is cleared, whereas the returned rectangle still tells where the
    // empty text would stand.
    FLastTextRect = caption.empty() ? RECT{} : textRect;
    if (caption.empty()) return textRect;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const UINT flags = bidiFlags | DT_CENTER | DT_VCENTER | DT_NOCLIP;
    auto drawText = [&](RECT r, COLORREF color) {
        SetTextColor(dc, color);
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r, flags);
    };
    if (FThemesEnabled) {
        // Glass (composited) text is not drawn differently: no such background here.
        drawText(textRect, StyledTextColor(state));
    } else if (state == bsDisabled) {
        // The light copy, one pixel down and right, must go first so the grey text lies over it
        // and looks engraved.
        RECT shifted = textRect;
        OffsetRect(&shifted, 1, 1);
        drawText(shifted, GetSysColor(COLOR_BTNHIGHLIGHT));
        drawText(textRect, GetSysColor(COLOR_BTNSHADOW));
    } else {
        drawText(textRect, FFontColor);
    }
    SetBkMode(dc, oldMode);
    return textRect;
}
