// Image lists in the light and the dark style: their pictures are drawn into a memory bitmap on
// the style's face and the pixels read back.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/ui/controls/Images.h"
#include "platform/ui/look/Palette.h"
#include "platform/win32/Handles.h"
#include "tests/support/Contrast.h"

namespace {

constexpr int kSize = 16;

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    w32::Brush brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, brush.Get());
}

// A glyph: a bar of one colour across the middle (an arrow's or a letter's stroke, close up).
ui::PicturePainter Glyph(COLORREF colour) {
    return [colour](HDC dc, int size) { Fill(dc, {size / 4, size * 3 / 8, size * 3 / 4, size * 5 / 8}, colour); };
}

// A sign: a ground over the whole square with a mark in the middle.
ui::PicturePainter Sign(COLORREF ground, COLORREF mark) {
    return [ground, mark](HDC dc, int size) {
        Fill(dc, {0, 0, size, size}, ground);
        Fill(dc, {size / 4, size / 4, size * 3 / 4, size * 3 / 4}, mark);
    };
}

// The colour the list draws picture 0 in at (x, y), on `face`.
COLORREF DrawnAt(const ui::ImageList& list, int x, int y, bool enabled = true, COLORREF face = ui::DarkPalette().face) {
    w32::MemoryDC dc(nullptr);
    w32::WindowDC screen(nullptr);
    w32::Bitmap bitmap(CreateCompatibleBitmap(screen.Get(), kSize, kSize));
    w32::SelectObjectScope select(dc.Get(), bitmap.Get());
    const RECT all{0, 0, kSize, kSize};
    w32::Brush brush(CreateSolidBrush(face));
    FillRect(dc.Get(), &all, brush.Get());
    list.Draw(dc.Get(), 0, 0, 0, enabled);
    return GetPixel(dc.Get(), x, y);
}

// The same in the middle of the picture.
COLORREF Drawn(const ui::ImageList& list, bool enabled, COLORREF face) { return DrawnAt(list, kSize / 2, kSize / 2, enabled, face); }

class ImageListStyle : public testing::Test {
protected:
    void TearDown() override { ui::SetDarkStyle(false); }
};

// The light style's grey arrows, black letter, blue and red marks: each vanished on the dark face.
constexpr COLORREF kLightGlyphs[] = {RGB(0x55, 0x55, 0x55), RGB(0x33, 0x33, 0x33), RGB(0x1C, 0x5F, 0xA8),
                                     RGB(0xC4, 0x2B, 0x1C)};

TEST_F(ImageListStyle, TheLightStyleDrawsThePicturesAsTheyAre) {
    for (COLORREF colour : kLightGlyphs) {
        ui::ImageList list(kSize);
        list.Add(L"glyph", Glyph(colour));
        EXPECT_EQ(Drawn(list, true, ui::LightPalette().face), colour);
    }
}

TEST_F(ImageListStyle, TheDarkStyleLiftsGlyphsToReadOnEveryFaceAndGreysDisabledOnes) {
    ui::SetDarkStyle(true);
    const ui::Palette& p = ui::DarkPalette();
    for (COLORREF colour : kLightGlyphs) {
        SCOPED_TRACE(testing::Message() << std::hex << colour);
        ui::ImageList list(kSize);
        list.Add(L"glyph", Glyph(colour));
        const COLORREF enabled = Drawn(list, true, p.face), disabled = Drawn(list, false, p.face);
        for (COLORREF face : {p.face, p.hot, p.pressed}) EXPECT_GE(test::ContrastRatio(enabled, face), 3.0);
        // Disabled: grey, weaker than the enabled glyph, still readable on the face.
        EXPECT_TRUE(GetRValue(disabled) == GetGValue(disabled) && GetGValue(disabled) == GetBValue(disabled));
        EXPECT_LT(test::ContrastRatio(disabled, p.face), test::ContrastRatio(enabled, p.face));
        EXPECT_GE(test::ContrastRatio(disabled, p.face), 3.0);
    }
}

TEST_F(ImageListStyle, TheDarkStyleKeepsASignsGroundAndTheMarkOnItAsTheyAre) {
    ui::SetDarkStyle(true);
    // Lifting the black mark would lose it on the yellow; lifting the blue ground, the white mark.
    const struct {
        COLORREF ground, mark;
    } signs[] = {{RGB(0xF2, 0xC5, 0x00), RGB(0, 0, 0)}, {RGB(0x1E, 0x63, 0xC8), RGB(0xFF, 0xFF, 0xFF)}};
    for (const auto& sign : signs) {
        ui::ImageList list(kSize);
        list.Add(L"sign", Sign(sign.ground, sign.mark));
        EXPECT_EQ(Drawn(list, true, ui::DarkPalette().face), sign.mark);
        EXPECT_EQ(DrawnAt(list, 1, 1), sign.ground);
    }
}

TEST_F(ImageListStyle, ASwitchOfStyleRedrawsTheListsThatExistInPlace) {
    const COLORREF grey = RGB(0x55, 0x55, 0x55);
    ui::ImageList list(kSize);
    list.Add(L"glyph", Glyph(grey));
    const HIMAGELIST handle = list.Handle();  // what a tree or list view holds

    ui::SetDarkStyle(true);
    EXPECT_EQ(list.Handle(), handle);
    EXPECT_GE(test::ContrastRatio(Drawn(list, true, ui::DarkPalette().face), ui::DarkPalette().pressed), 3.0);

    ui::SetDarkStyle(false);
    EXPECT_EQ(list.Handle(), handle);
    EXPECT_EQ(Drawn(list, true, ui::LightPalette().face), grey);
}

}  // namespace
