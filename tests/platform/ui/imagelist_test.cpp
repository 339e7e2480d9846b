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

// A picture of one colour over the whole square (what a glyph's stroke is, close up).
ui::PicturePainter Solid(COLORREF colour) {
    return [colour](HDC dc, int size) {
        const RECT all{0, 0, size, size};
        w32::Brush brush(CreateSolidBrush(colour));
        FillRect(dc, &all, brush.Get());
    };
}

// The colour the list draws picture 0 in, on `face`.
COLORREF Drawn(const ui::ImageList& list, bool enabled, COLORREF face) {
    w32::MemoryDC dc(nullptr);
    w32::WindowDC screen(nullptr);
    w32::Bitmap bitmap(CreateCompatibleBitmap(screen.Get(), kSize, kSize));
    w32::SelectObjectScope select(dc.Get(), bitmap.Get());
    const RECT all{0, 0, kSize, kSize};
    w32::Brush brush(CreateSolidBrush(face));
    FillRect(dc.Get(), &all, brush.Get());
    list.Draw(dc.Get(), 0, 0, 0, enabled);
    return GetPixel(dc.Get(), kSize / 2, kSize / 2);
}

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
        list.Add(L"glyph", Solid(colour));
        EXPECT_EQ(Drawn(list, true, ui::LightPalette().face), colour);
    }
}

TEST_F(ImageListStyle, TheDarkStyleLiftsGlyphsToReadOnEveryFaceAndGreysDisabledOnes) {
    ui::SetDarkStyle(true);
    const ui::Palette& p = ui::DarkPalette();
    for (COLORREF colour : kLightGlyphs) {
        SCOPED_TRACE(testing::Message() << std::hex << colour);
        ui::ImageList list(kSize);
        list.Add(L"glyph", Solid(colour));
        const COLORREF enabled = Drawn(list, true, p.face), disabled = Drawn(list, false, p.face);
        for (COLORREF face : {p.face, p.hot, p.pressed}) EXPECT_GE(test::ContrastRatio(enabled, face), 3.0);
        // Disabled: grey, weaker than the enabled glyph, still readable on the face.
        EXPECT_TRUE(GetRValue(disabled) == GetGValue(disabled) && GetGValue(disabled) == GetBValue(disabled));
        EXPECT_LT(test::ContrastRatio(disabled, p.face), test::ContrastRatio(enabled, p.face));
        EXPECT_GE(test::ContrastRatio(disabled, p.face), 3.0);
    }
}

TEST_F(ImageListStyle, TheDarkStyleKeepsAMarkInsideThePictureAsItIs) {
    ui::SetDarkStyle(true);
    // A black mark on a yellow sign: lifting the mark would lose it on the yellow.
    ui::ImageList list(kSize);
    list.Add(L"sign", [](HDC dc, int size) {
        Solid(RGB(0xF2, 0xC5, 0x00))(dc, size);
        const RECT mark{size / 4, size / 4, size - size / 4, size - size / 4};
        w32::Brush black(CreateSolidBrush(RGB(0, 0, 0)));
        FillRect(dc, &mark, black.Get());
    });
    EXPECT_EQ(Drawn(list, true, ui::DarkPalette().face), RGB(0, 0, 0));
}

TEST_F(ImageListStyle, ASwitchOfStyleRedrawsTheListsThatExistInPlace) {
    const COLORREF grey = RGB(0x55, 0x55, 0x55);
    ui::ImageList list(kSize);
    list.Add(L"glyph", Solid(grey));
    const HIMAGELIST handle = list.Handle();  // what a tree or list view holds

    ui::SetDarkStyle(true);
    EXPECT_EQ(list.Handle(), handle);
    EXPECT_GE(test::ContrastRatio(Drawn(list, true, ui::DarkPalette().face), ui::DarkPalette().pressed), 3.0);

    ui::SetDarkStyle(false);
    EXPECT_EQ(list.Handle(), handle);
    EXPECT_EQ(Drawn(list, true, ui::LightPalette().face), grey);
}

}  // namespace
