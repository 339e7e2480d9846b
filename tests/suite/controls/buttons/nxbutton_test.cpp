/*
 * Checks the owner-drawn button at three levels: where glyph and caption are placed, when a setter
 * asks for a repaint, and which pixels are drawn. The pixel tests set up the fixture's one button,
 * have it drawn on a fresh memory canvas, and compare single points or counts of a colour with the
 * system colours, the style's palette or the theme's own drawing. The active style is shared by
 * the whole process, so the fixture's destructor puts it back for the next test.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <uxtheme.h>
#include <vssym32.h>

#include "suite/controls/buttons/NxButton.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/StyleUtils.h"
#include "tests/suite/controls/PixelCanvas.h"

namespace {

// One row of the placement table: the inputs of PlaceButtonContent, then the expected top left
// corners of glyph and caption. A margin or spacing of -1 leaves that distance to be worked out
// from the free room.
struct PlaceCase {
    const char* what;
    RECT client;
    POINT offset;
    SIZE glyph, text;
    TButtonLayout layout;
    int margin, spacing;
    bool rtl;
    POINT glyphAt, textAt;
};

TEST(ButtonDraw, PlacesGlyphAndCaption) {
    // With margin -1 and spacing 4 the pair is centred: 24 + 4 + 40 = 68, (112 - 68) / 2 = 22 for
    // the glyph, and 22 + 24 + 4 = 50 for the caption. With both at -1 the free room is split in
    // three: (100 - 16 - 20) / 3 = 21, so the caption starts at 21 + 16 + 21 = 58. Without a
    // caption the spacing is dropped too, which gives (112 - 24) / 2 = 44.
    const PlaceCase cases[] = {
        {"glyph left, centred as a pair", {0, 0, 112, 36}, {0, 0}, {24, 24}, {40, 13}, blGlyphLeft, -1, 4, false, {22, 6}, {50, 12}},
        {"three equal gaps", {0, 0, 100, 36}, {0, 0}, {16, 16}, {20, 13}, blGlyphLeft, -1, -1, false, {21, 10}, {58, 12}},
        {"no caption centres the glyph", {0, 0, 112, 36}, {0, 0}, {24, 24}, {0, 0}, blGlyphLeft, -1, 4, false, {44, 6}, {68, 18}},
        {"right to left puts the glyph right", {0, 0, 112, 36}, {0, 0}, {24, 24}, {40, 13}, blGlyphLeft, -1, 4, true, {66, 6}, {22, 12}},
        {"glyph right", {0, 0, 112, 36}, {0, 0}, {24, 24}, {40, 13}, blGlyphRight, -1, 4, false, {66, 6}, {22, 12}},
        {"glyph top", {0, 0, 60, 60}, {0, 0}, {16, 16}, {30, 13}, blGlyphTop, -1, 4, false, {22, 14}, {15, 34}},
        {"glyph bottom", {0, 0, 60, 60}, {0, 0}, {16, 16}, {30, 13}, blGlyphBottom, -1, 4, false, {22, 30}, {15, 13}},
        {"given margin, free spacing", {0, 0, 112, 36}, {0, 0}, {24, 24}, {40, 13}, blGlyphLeft, 2, -1, false, {2, 6}, {49, 12}},
        {"moved by the client corner and offset", {10, 20, 122, 56}, {1, 1}, {24, 24}, {40, 13}, blGlyphLeft, -1, 4, false, {33, 27}, {61, 33}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TButtonPlacement p = PlaceButtonContent(c.client, c.offset, c.glyph, c.text, c.layout, c.margin, c.spacing, c.rtl);
        EXPECT_EQ(p.glyph.x, c.glyphAt.x);
        EXPECT_EQ(p.glyph.y, c.glyphAt.y);
        EXPECT_EQ(p.text.left, c.textAt.x);
        EXPECT_EQ(p.text.top, c.textAt.y);
        // Placing may move the caption but must keep its measured width, or the text would be cut.
        EXPECT_EQ(p.text.right - p.text.left, c.text.cx);
    }
}

// The first three sets must not repaint: two repeat the value already held and the margin of -2 is
// refused. The five calls after them give four repaints, because the second SetButtonStyle(true)
// changes nothing.
TEST(NxButton, PropertySettersRepaintOnlyOnChange) {
    TNxButton button;
    int repaints = 0;
    button.OnInvalidate = [&] { ++repaints; };
    EXPECT_EQ(button.Layout(), blGlyphTop);
    EXPECT_EQ(button.Margin(), -1);
    EXPECT_EQ(button.Spacing(), 4);
    button.SetLayout(blGlyphTop);
    button.SetMargin(-2);  // ignored
    button.SetSpacing(4);
    EXPECT_EQ(repaints, 0);
    EXPECT_EQ(button.Margin(), -1);
    button.SetLayout(blGlyphLeft);
    button.SetMargin(3);
    button.SetSpacing(-1);
    button.SetButtonStyle(true);
    button.SetButtonStyle(true);
    EXPECT_EQ(repaints, 4);
    EXPECT_TRUE(button.IsFocused);
}

// Holds the button and its icon list for the drawing tests. The list has the single icon "ok", so
// 0 is its only valid index.
class ButtonPixels : public ::testing::Test {
protected:
    ButtonPixels() {
        AddBuiltinIcons(glyphs, {L"ok"});
        button.SetLayout(blGlyphLeft);
    }
    // Tests may switch to the dark style, and a failed check does not stop this from running, so
    // the next test starts from the native look either way.
    ~ButtonPixels() override {
        SetActiveStyle(NativeStyleName);
        LightStyleName = DarkStyleName = StartStyleName;
    }
    // Draws one state as an owner-draw request would ask for it, with ODS_ flags. Each call gets a
    // new canvas filled with magenta, so nothing of an earlier state can show through.
    PixelCanvas Paint(UINT state, TButtonPaintMode mode) {
        PixelCanvas canvas(112, 36);
        button.DrawItem(canvas.Dc(), canvas.Rect(), state, mode, canvas.Font());
        return canvas;
    }
    // The 112 x 36 button less 4 pixels on each side: the area for counting text colours without
    // picking up the frame.
    static constexpr RECT kInner{4, 4, 108, 32};
    // Declared before the button, so it is destroyed after it and the button's Images pointer does
    // not outlive the list.
    ui::ImageList glyphs{24};
    TNxButton button;
};

// The default button gets an extra outer line in the window frame colour, which pushes the usual
// frame inwards. A pressed one has a shadow line with plain face directly inside it.
TEST_F(ButtonPixels, ClassicDefaultGetsAFrameAndDownASunkenFace) {
    button.Caption = L"OK";
    const PixelCanvas normal = Paint(0, TButtonPaintMode::Classic);
    button.SetDefault(true);
    const PixelCanvas def = Paint(0, TButtonPaintMode::Classic);
    button.SetDefault(false);
    const PixelCanvas down = Paint(ODS_SELECTED, TButtonPaintMode::Classic);

    EXPECT_NE(normal.At(0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(def.At(0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(def.At(111, 35), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(def.At(1, 1), normal.At(0, 0));  // the usual frame, one pixel inside
    EXPECT_EQ(down.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(down.At(1, 1), GetSysColor(COLOR_BTNFACE));
    // At mid-height and far left of the short centred caption, so this point shows the bare face.
    EXPECT_EQ(normal.At(6, 18), GetSysColor(COLOR_BTNFACE));
    EXPECT_GT(normal.Count(kInner, GetSysColor(COLOR_BTNTEXT)), 10);  // the caption
}

TEST_F(ButtonPixels, ClassicDisabledCaptionIsEmbossed) {
    button.Caption = L"Cancel";
    const PixelCanvas enabled = Paint(0, TButtonPaintMode::Classic);
    const PixelCanvas disabled = Paint(ODS_DISABLED, TButtonPaintMode::Classic);
    EXPECT_GT(enabled.Count(kInner, GetSysColor(COLOR_BTNTEXT)), 10);
    EXPECT_EQ(disabled.Count(kInner, GetSysColor(COLOR_BTNTEXT)), 0);
    const int shadow = disabled.Count(kInner, GetSysColor(COLOR_BTNSHADOW));
    const int highlight = disabled.Count(kInner, GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_GT(shadow, 10);
    EXPECT_GT(highlight, 3);  // the highlight copy shows where the shadow text does not cover it
    // The highlight copy lies one pixel right and down: below every shadow pixel's right
    // neighbour there is shadow or highlight.
    int misplaced = 0;
    // Stops one pixel short of the right and bottom edges, so that the diagonal neighbour is still
    // inside kInner.
    for (int y = kInner.top; y < kInner.bottom - 1; ++y)
        for (int x = kInner.left; x < kInner.right - 1; ++x)
            if (disabled.At(x, y) == GetSysColor(COLOR_BTNSHADOW)) {
                COLORREF c = disabled.At(x + 1, y + 1);
                misplaced += c != GetSysColor(COLOR_BTNSHADOW) && c != GetSysColor(COLOR_BTNHIGHLIGHT);
            }
    EXPECT_EQ(misplaced, 0);
}

// The same point of the tick is followed through the states: (44 + 9, 6 + 17) = (53, 23) when up,
// and (54, 24) when down, as a press moves the content by one pixel each way.
TEST_F(ButtonPixels, GlyphIsDrawnAtItsPlaceGreyedWhenDisabledAndShiftedWhenDown) {
    button.Images = &glyphs;
    button.ImageIndex = 0;
    // No caption: the 24-pixel glyph is centred at (44, 6); the tick passes through (9, 17).
    const PixelCanvas up = Paint(0, TButtonPaintMode::Classic);
    const PixelCanvas down = Paint(ODS_SELECTED, TButtonPaintMode::Classic);
    const PixelCanvas disabled = Paint(ODS_DISABLED, TButtonPaintMode::Classic);
    EXPECT_EQ(up.At(44 + 9, 6 + 17), RGB(0x2e, 0x8b, 0x37));
    EXPECT_EQ(down.At(45 + 9, 7 + 17), RGB(0x2e, 0x8b, 0x37));
    // Equal channels alone would also hold for an empty grey face, so the pixel must differ from
    // the face as well.
    const COLORREF grey = disabled.At(44 + 9, 6 + 17);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
    EXPECT_NE(grey, GetSysColor(COLOR_BTNFACE));

    button.ImageIndex = 5;  // outside the list: no glyph
    const PixelCanvas none = Paint(0, TButtonPaintMode::Classic);
    EXPECT_EQ(none.At(44 + 9, 6 + 17), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ButtonPixels, DarkStyleUsesItsPaletteForEveryState) {
    // The style is named before dark mode is switched on, and CurrentButtonPaintMode is asked only
    // after both, so it answers for the dark style.
    SetDarkStyleName(DarkStyle);
    SetDarkMode(true);
    button.Caption = L"OK";
    const struct {
        const char* what;
        UINT state;
        TStyleColor face;
        TStyleFont text;
    } cases[] = {
        {"normal", 0, scButtonNormal, sfButtonTextNormal},
        {"down", ODS_SELECTED, scButtonPressed, sfButtonTextPressed},
        {"disabled", ODS_DISABLED, scButtonDisabled, sfButtonTextDisabled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelCanvas px = Paint(c.state, CurrentButtonPaintMode());
        EXPECT_EQ(px.At(6, 18), ColorToRGB(GetStyleColorDef(c.face, clBtnFace)));
        EXPECT_EQ(px.At(0, 0), ColorToRGB(GetStyleColorDef(scBorder, clBtnShadow)));
        EXPECT_GT(px.Count(kInner, ColorToRGB(GetStyleFontColorDef(c.text, clBtnText))), 10);
    }
    // If both captions had the same colour, the loop above could not tell a disabled caption from
    // a normal one.
    EXPECT_NE(ColorToRGB(GetStyleFontColorDef(sfButtonTextDisabled, clBtnText)),
              ColorToRGB(GetStyleFontColorDef(sfButtonTextNormal, clBtnText)));

    button.SetDefault(true);
    const PixelCanvas def = Paint(0, CurrentButtonPaintMode());
    // The style's blue, not the darker selection colour of its lists.
    EXPECT_EQ(def.At(0, 0), RGB(0, 120, 215));
    EXPECT_EQ(def.At(111, 35), RGB(0, 120, 215));

    // Paint passes only an item state and a paint mode, so the hot look is asked of DrawStyled
    // directly.
    PixelCanvas hot(112, 36);
    button.SetDefault(false);
    SelectObject(hot.Dc(), hot.Font());
    button.DrawStyled(hot.Dc(), hot.Rect(), false, true, false, true);
    EXPECT_EQ(hot.At(6, 18), ColorToRGB(GetStyleColorDef(scButtonHot, clBtnFace)));
}

TEST_F(ButtonPixels, ThemedButtonDrawsTheDefaultedElement) {
    // Opened only to learn whether the theme has a button class, and closed at once. Without one
    // there is nothing to compare with and the test is skipped.
    HTHEME theme = OpenThemeData(nullptr, L"BUTTON");
    if (!theme) GTEST_SKIP() << "visual styles are off in this prefix";
    CloseThemeData(theme);
    button.Caption = L"OK";
    const PixelCanvas normal = Paint(0, TButtonPaintMode::Themed);
    button.SetDefault(true);
    const PixelCanvas def = Paint(0, TButtonPaintMode::Themed);
    EXPECT_GT(normal.Count(kInner, GetSysColor(COLOR_BTNTEXT)), 10);
    EXPECT_GT(def.Count(kInner, GetSysColor(COLOR_BTNTEXT)), 10);
    // The element's frame as the theme draws it for each state, outside its content.
    const auto element = [](int state) {
        // Filled with the button face first, because the theme can leave corner pixels transparent
        // and those have to match a button drawn over the same colour.
        PixelCanvas canvas(112, 36, GetSysColor(COLOR_BTNFACE));
        HTHEME theme = OpenThemeData(nullptr, L"BUTTON");
        const RECT all = canvas.Rect();
        DrawThemeBackground(theme, canvas.Dc(), BP_PUSHBUTTON, state, &all, nullptr);
        CloseThemeData(theme);
        return canvas;
    };
    const PixelCanvas expectedNormal = element(PBS_NORMAL), expectedDefault = element(PBS_DEFAULTED);
    int frame = 0, sameAsDefault = 0, sameAsNormal = 0, elementsDiffer = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 112; ++x) {
            // The caption is drawn inside kInner and is missing from the bare element, so only the
            // border is compared: 112 * 36 - 104 * 28 = 1120 pixels.
            if (x >= kInner.left && x < kInner.right && y >= kInner.top && y < kInner.bottom) continue;
            ++frame;
            sameAsDefault += def.At(x, y) == expectedDefault.At(x, y);
            sameAsNormal += normal.At(x, y) == expectedNormal.At(x, y);
            elementsDiffer += expectedNormal.At(x, y) != expectedDefault.At(x, y);
        }
    EXPECT_GT(elementsDiffer, 0);  // else this theme cannot show the difference
    // Every border pixel must match the element of its own state, so a default button drawn with
    // the normal element fails here.
    EXPECT_EQ(sameAsDefault, frame);
    EXPECT_EQ(sameAsNormal, frame);
}

}  // namespace
