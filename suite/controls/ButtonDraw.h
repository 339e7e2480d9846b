#pragma once
// Placing and drawing a button's glyph and caption, shared by the push button and the speed
// button: the glyph comes from a glyph list, the caption is measured and drawn with the DC's
// selected font.
#include <windows.h>
#include <uxtheme.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/svg/IconCollection.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// A source of glyphs of one size, drawn greyed when not enabled.
class TGlyphList {
public:
    virtual ~TGlyphList() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int Count() const = 0;
    virtual void Draw(HDC dc, int index, int x, int y, bool enabled) const = 0;
};

// Glyphs drawn from SVG icons at one pixel size (alpha-blended; disabled ones grey and paler).
class TSvgGlyphList : public TGlyphList {
public:
    TSvgGlyphList(const svg::IconCollection& icons, int size);
    int Width() const override { return size_; }
    int Height() const override { return size_; }
    int Count() const override { return static_cast<int>(icons_.size()); }
    void Draw(HDC dc, int index, int x, int y, bool enabled) const override;

private:
    std::vector<svg::Document> icons_;
    int size_;
};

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
    const TGlyphList* FImages = nullptr;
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

private:
    COLORREF StyledTextColor(TButtonState state) const;
};
