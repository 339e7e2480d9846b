#pragma once
// Placing and drawing a button's glyph and caption, shared by the push button and the speed
// button: the glyph comes from an image list (drawn greyed when disabled), the caption is
// measured and drawn with the DC's selected font.
#include <windows.h>
#include <uxtheme.h>

#include <string>

#include "platform/ui/controls/Images.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The buttons' property setters: stores `value` in `field`; true when it changed, so the caller
// repaints.
template <class T>
bool ChangeValue(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// Where glyph and caption go inside `client`: all divisions truncate toward zero.
struct TButtonPlacement {
    POINT glyph;
    RECT text;
};
TButtonPlacement PlaceButtonContent(const RECT& client, POINT offset, SIZE glyph, SIZE text, TButtonLayout layout,
                                    int margin, int spacing, bool rightToLeft);

// The style element whose text colour and drawing apply to a styled caption.
struct TThemeDetails {
    HTHEME theme = nullptr;  // visual-style data of the native look, or none
    int part = 0;
    int state = 0;
    // The dark style's text colour for the element (CLR_INVALID under the native look).
    COLORREF styleTextColor = CLR_INVALID;
};

class TButtonDraw {
public:
    const ui::ImageList* FImages = nullptr;  // not owned
    int FImageIndex = -1;
    SIZE FImageSize{0, 0};
    bool FPaintOnGlass = false;
    bool FThemeTextColor = true;
    bool FThemesEnabled = false;
    TThemeDetails FThemeDetails;
    // The caption's own colour (the font colour).
    COLORREF FFontColor = GetSysColor(COLOR_BTNTEXT);

    // Places and draws glyph and caption inside `Client`; the rectangle of the caption drawn.
    // `Transparent` has no effect. Right alignment in `BiDiFlags` means right to left.
    RECT Draw(HDC Canvas, const RECT& Client, POINT Offset, const std::wstring& Caption, TButtonLayout Layout,
              int Margin, int Spacing, TButtonState State, bool Transparent, UINT BiDiFlags);
    // Where the last Draw put its caption (empty without one).
    RECT FLastTextRect{};

private:
    COLORREF StyledTextColor(TButtonState state) const;
};
