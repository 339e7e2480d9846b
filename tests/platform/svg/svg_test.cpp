/*
 * Parses small SVG texts, renders them and compares single pixels, so that a failure points at one
 * shape, attribute or limit. Most drawing cases are rows of a table that go through two helpers,
 * one wrapping a fragment in a 16-unit view box and one reading a pixel of the result. Further
 * drawing tests cover icon files, the placement of the view box, the GDI bitmap and blending into
 * a device context. The parsing tests feed malformed, referring, overflowing and very long input
 * and expect either rtl::EConvertError or a picture drawn as far as it goes. The tests share no
 * state, since each parses its own documents.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/runtime/Exceptions.h"
#include "platform/svg/Svg.h"
#include "tests/support/TestSupport.h"

namespace {

// Parses the text anew on every call, so no call depends on an earlier one; a text that is refused
// throws out of here and fails the calling test.
std::uint32_t Pixel(const std::string& svg, int size, int x, int y) {
    return svg::Document::Parse(svg).Render(size, size).At(x, y);
}

// The 16-unit view box sets the scale: rendered at 16 one unit is one pixel, at 32 it is two
// pixels, and at 18 it is 1.125 pixels, which puts edges between pixels on purpose.
std::string Svg16(const std::string& body) {
    return R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)~" + body + "</svg>";
}

struct PixelCase {
    const char* what;
    // A std::string and not a literal, because some rows are put together at run time.
    std::string body;
    // The coordinates count pixels of the rendered picture, not units of the view box.
    int size, x, y;
    std::uint32_t expected;  // premultiplied 0xAARRGGBB
};

// Many rows come in pairs, one pixel inside the shape and one outside, so that neither an empty
// nor a flooded picture passes. The transform rows can be worked out by hand: turning the
// rectangle 8..16 by 0..4 by 90 degrees about 8,8 moves it to 12..16 by 8..16, which holds pixel
// 13,12. In the matrix row the scale acts first, 4 to 8, and the shift by 4 then gives 4..12 by
// 0..8, which holds pixel 10,6.
TEST(SvgRender, ShapesPaintsAndTransformsGiveTheExpectedPixels) {
    const std::string rect = R"~(<rect x="4" y="4" width="8" height="8" fill="#ff0000"/>)~";
    // The two squares overlap between 6 and 10, so pixel 8,8 lies in both. Opacity on the group
    // applies once to the finished black and gives alpha 0x80. Opacity on each fill adds up as 0.5
    // + 0.5 * 0.5 = 0.75, which is 0xBF.
    const std::string twoRects = R"~(<rect x="2" y="2" width="8" height="8"/><rect x="6" y="6" width="8" height="8"/>)~";
    // At size 18 the rectangle's edge at 4 units falls on 4.5 pixels, so pixel 4 is half covered:
    // alpha 0x80, and red is 0x80 too because the colour is premultiplied. At the corner it is
    // half covered both ways, a quarter in all, hence 0x40. In the last rows a miter join reaches
    // the corner at 14,2, while a bevel cuts straight from 12,2 to 14,4 and leaves pixel 13,2
    // empty.
    const PixelCase cases[] = {
        {"rect inside, scaled by the view box", rect, 32, 16, 16, 0xFFFF0000},
        {"outside the rect stays transparent", rect, 32, 7, 7, 0x00000000},
        {"first covered pixel at the scaled edge", rect, 32, 8, 8, 0xFFFF0000},
        {"half-covered edge pixel, premultiplied", rect, 18, 4, 8, 0x80800000},
        {"quarter-covered corner pixel", rect, 18, 4, 4, 0x40400000},
        {"circle centre", R"~(<circle cx="8" cy="8" r="6" fill="blue"/>)~", 16, 8, 8, 0xFF0000FF},
        {"circle leaves the corner", R"~(<circle cx="8" cy="8" r="6" fill="blue"/>)~", 16, 2, 2, 0x00000000},
        {"ellipse is wide, not tall", R"~(<ellipse cx="8" cy="8" rx="7" ry="2" fill="#0f0"/>)~", 16, 2, 8, 0xFF00FF00},
        {"ellipse is wide, not tall (above)", R"~(<ellipse cx="8" cy="8" rx="7" ry="2" fill="#0f0"/>)~", 16, 8, 4, 0},
        {"default fill is black", R"~(<path d="M0 0H16V16H0Z"/>)~", 16, 3, 3, 0xFF000000},
        {"fill none, stroke only: inside empty", R"~(<rect x="2" y="2" width="12" height="12" fill="none" stroke="#000" stroke-width="2"/>)~", 16, 8, 8, 0},
        {"fill none, stroke only: on the line", R"~(<rect x="2" y="2" width="12" height="12" fill="none" stroke="#000" stroke-width="2"/>)~", 16, 2, 8, 0xFF000000},
        {"relative path, triangle inside", R"~(<path d="m2 2 h12 l-12 12 z" fill="red"/>)~", 16, 4, 4, 0xFFFF0000},
        {"relative path, triangle outside", R"~(<path d="m2 2 h12 l-12 12 z" fill="red"/>)~", 16, 11, 11, 0},
        {"arc command half disc", R"~(<path d="M2 8 A6 6 0 0 1 14 8 Z" fill="red"/>)~", 16, 8, 4, 0xFFFF0000},
        {"arc command other half empty", R"~(<path d="M2 8 A6 6 0 0 1 14 8 Z" fill="red"/>)~", 16, 8, 11, 0},
        {"quadratic curve", R"~(<path d="M0 16 Q8 -8 16 16 Z" fill="red"/>)~", 16, 8, 10, 0xFFFF0000},
        {"even-odd leaves the hole", R"~(<path fill-rule="evenodd" d="M1 1H15V15H1ZM5 5H11V11H5Z"/>)~", 16, 8, 8, 0},
        {"non-zero fills the same-way hole", R"~(<path d="M1 1H15V15H1ZM5 5H11V11H5Z"/>)~", 16, 8, 8, 0xFF000000},
        {"translate", R"~(<g transform="translate(8 8)"><rect width="8" height="8" fill="red"/></g>)~", 16, 12, 12, 0xFFFF0000},
        {"translate moves away", R"~(<g transform="translate(8 8)"><rect width="8" height="8" fill="red"/></g>)~", 16, 4, 4, 0},
        {"rotate about a point", R"~(<rect x="8" y="0" width="8" height="4" fill="red" transform="rotate(90 8 8)"/>)~", 16, 13, 12, 0xFFFF0000},
        {"scale then matrix", R"~(<rect width="4" height="4" fill="red" transform="matrix(1 0 0 1 4 0) scale(2)"/>)~", 16, 10, 6, 0xFFFF0000},
        {"fill-opacity", R"~(<rect width="16" height="16" fill="#fff" fill-opacity="0.5"/>)~", 16, 8, 8, 0x80808080},
        {"style attribute wins over the attribute", R"~(<rect width="16" height="16" fill="red" style="fill:#00f"/>)~", 16, 8, 8, 0xFF0000FF},
        {"inherited fill from a group", R"~(<g fill="rgb(0,255,0)"><rect width="16" height="16"/></g>)~", 16, 8, 8, 0xFF00FF00},
        {"currentColor", R"~(<g color="#00f"><rect width="16" height="16" fill="currentColor"/></g>)~", 16, 8, 8, 0xFF0000FF},
        {"group opacity composites the group once",
         "<g opacity=\"0.5\">" + twoRects + "</g>", 16, 8, 8, 0x80000000},
        {"fill-opacity blends each shape", "<g fill-opacity=\"0.5\">" + twoRects + "</g>", 16, 8, 8, 0xBF000000},
        {"display none", R"~(<rect width="16" height="16" display="none"/>)~", 16, 8, 8, 0},
        {"gradient without fallback draws nothing", R"~(<rect width="16" height="16" fill="url(#g)"/>)~", 16, 8, 8, 0},
        {"gradient fallback colour", R"~(<rect width="16" height="16" fill="url(#g) red"/>)~", 16, 8, 8, 0xFFFF0000},
        {"round cap reaches past the end", R"~(<line x1="4" y1="8" x2="12" y2="8" stroke="#000" stroke-width="4" stroke-linecap="round"/>)~", 16, 12, 7, 0xFF000000},
        {"butt cap stops at the end", R"~(<line x1="4" y1="8" x2="12" y2="8" stroke="#000" stroke-width="4"/>)~", 16, 12, 7, 0},
        {"polyline stroke", R"~(<polyline points="2,2 14,2 14,14" fill="none" stroke="red" stroke-width="2"/>)~", 16, 14, 8, 0xFFFF0000},
        {"miter join fills the outer corner", R"~(<polyline points="2,4 12,4 12,14" fill="none" stroke="red" stroke-width="4"/>)~", 16, 13, 2, 0xFFFF0000},
        {"bevel join cuts the outer corner", R"~(<polyline points="2,4 12,4 12,14" fill="none" stroke="red" stroke-width="4" stroke-linejoin="bevel"/>)~", 16, 13, 2, 0},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The streamed part is evaluated when the check fails, so the second rendering costs
        // nothing in a passing run.
        EXPECT_EQ(Pixel(Svg16(c.body), c.size, c.x, c.y), c.expected) << std::hex << Pixel(Svg16(c.body), c.size, c.x, c.y);
    }
}

// The suite's own icons, drawn at their design size.
TEST(SvgRender, SuiteIconsGiveTheirExpectedPixels) {
    // The points lie in flat areas, fully opaque or fully transparent, so smoothing at the edges
    // does not enter into the expected values.
    const struct {
        const wchar_t* file;
        int x, y;
        std::uint32_t expected;
    } cases[] = {
        {L"info-blue.svg", 0, 0, 0x00000000},   {L"info-blue.svg", 6, 16, 0xFF1E63C8},
        {L"info-blue.svg", 15, 8, 0xFFFFFFFF},  {L"info-blue.svg", 15, 20, 0xFFFFFFFF},
        {L"warning.svg", 8, 25, 0xFFF2C500},    {L"warning.svg", 15, 15, 0xFF000000},
        {L"warning.svg", 2, 4, 0x00000000},     {L"query-green.svg", 4, 16, 0xFF2E8B37},
        {L"ok.svg", 9, 17, 0xFF2E8B37},         {L"ok.svg", 20, 20, 0x00000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(c.file));
        // The icons are read from the source tree, so a changed colour or shape in one of these
        // files has to be followed in the table.
        std::string text = test::ReadFileBytes(test::SourceDir() + L"\\resources\\icons\\builtin\\" + c.file);
        svg::Document doc = svg::Document::Parse(text);
        // The coordinates in the table hold for this size alone: 24 for ok.svg and 32 for the
        // rest. A new icon with another design size needs its own case here.
        const int size = std::wstring(c.file) == L"ok.svg" ? 24 : 32;
        EXPECT_EQ(doc.Render(size, size).At(c.x, c.y), c.expected) << std::hex << doc.Render(size, size).At(c.x, c.y);
    }
}

TEST(SvgRender, ViewBoxIsCentredAndKeepsItsAspectUnlessToldOtherwise) {
    // The opening tag is left unfinished so that each picture below can add its own
    // preserveAspectRatio before the body closes it.
    const std::string square = R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10")~";
    const std::string body = R"~(><rect width="10" height="10" fill="red"/></svg>)~";
    // The smaller of the two scales, 30/10 and 10/10, is used, so the picture is 10 pixels wide
    // and centred: columns 10 to 19 are red and ten empty columns remain on either side.
    svg::Pixels wide = svg::Document::Parse(square + body).Render(30, 10);
    EXPECT_EQ(wide.At(5, 5), 0u);
    EXPECT_EQ(wide.At(15, 5), 0xFFFF0000u);
    EXPECT_EQ(wide.At(25, 5), 0u);
    // xMin moves the same 10-pixel picture to the left edge, so column 5 is now covered.
    svg::Pixels left = svg::Document::Parse(square + R"~( preserveAspectRatio="xMinYMid")~" + body).Render(30, 10);
    EXPECT_EQ(left.At(5, 5), 0xFFFF0000u);
    // With "none" each direction gets its own scale, 3 across and 1 down, and the red reaches the
    // right edge.
    svg::Pixels stretched = svg::Document::Parse(square + R"~( preserveAspectRatio="none")~" + body).Render(30, 10);
    EXPECT_EQ(stretched.At(25, 5), 0xFFFF0000u);
    // Without a view box, width and height give the user space.
    svg::Pixels sized = svg::Document::Parse(
        R"~(<svg width="20" height="20"><rect width="10" height="10" fill="red"/></svg>)~").Render(40, 40);
    // 40 pixels for 20 units double everything, so the 10-unit square ends at pixel 20: 19 is
    // inside and 21 outside.
    EXPECT_EQ(sized.At(19, 19), 0xFFFF0000u);
    EXPECT_EQ(sized.At(21, 21), 0u);
}

TEST(SvgRender, BitmapIsATopDownPremultipliedDib) {
    svg::Document doc = svg::Document::Parse(Svg16(R"~(<rect width="16" height="8" fill="#ff0000" fill-opacity="0.5"/>)~"));
    w32::Bitmap bitmap = doc.RenderBitmap(16, 16);
    ASSERT_TRUE(bitmap);
    DIBSECTION dib{};
    // GetObjectW fills a whole DIBSECTION for a DIB section and reports a smaller size for other
    // bitmaps, so this must hold before bmBits is used.
    ASSERT_EQ(GetObjectW(bitmap.Get(), sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    // At 32 bits a row has no padding, so a pixel is found at row * 16 + column. Reading row 2 as
    // the coloured half also proves the order of rows, because in a bottom-up bitmap that row
    // would belong to the empty half.
    const auto* bits = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
    EXPECT_EQ(bits[2 * 16 + 3], 0x80800000u);  // top half: half-transparent red
    EXPECT_EQ(bits[12 * 16 + 3], 0u);
}

TEST(SvgRender, DrawBlendsOverWhatTheDcHolds) {
    BITMAPINFO info{};
    // The negative height asks for a top-down bitmap, so row 0 is the top one and the index
    // arithmetic below needs no flipping.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 20, -10, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::uint32_t* bits = nullptr;
    // The pixel memory belongs to the bitmap, so bits may be used as long as target lives.
    w32::Bitmap target(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0));
    ASSERT_TRUE(target);
    w32::MemoryDC dc(nullptr);
    // Declared after the bitmap and the device context, the scope ends before both of them; GDI
    // does not delete a bitmap that is still selected.
    w32::SelectObjectScope select(dc.Get(), target.Get());
    // The 20 by 10 pixels make 200 values.
    for (int i = 0; i < 200; ++i) bits[i] = 0x00FFFFFF;  // white
    svg::Document doc = svg::Document::Parse(Svg16(R"~(<rect width="16" height="16" fill="#ff0000" fill-opacity="0.5"/>)~"));
    doc.Draw(dc.Get(), 0, 0, 10, 10);
    doc.Draw(dc.Get(), 10, 0, 10, 10, 0);  // fully pale: nothing shows
    // GDI may hold drawing calls back in a batch, so they have to be flushed before the memory is
    // read directly.
    GdiFlush();
    // The top byte is masked off because it carries no colour in such a bitmap. Red at half
    // opacity is 0x80 and white adds the remaining 0x7F to every channel, which gives FF, 7F and
    // 7F.
    EXPECT_EQ(bits[5 * 20 + 5] & 0xFFFFFF, 0xFF7F7Fu);  // half red over white
    EXPECT_EQ(bits[5 * 20 + 15] & 0xFFFFFF, 0xFFFFFFu);
}

TEST(SvgParse, RejectsWhatIsNoSvgAndNeverExpandsEntities) {
    // Besides text that is no XML and a wrong root element, the list holds a mismatched tag, a
    // cut-off tag, a second root, inner and external entity declarations, and a reference to
    // character 0, which XML does not allow. Both entity texts must be refused outright, so no
    // content is built from them and no file is opened.
    const char* bad[] = {
        "",
        "not xml at all",
        "<html><body/></html>",
        "<svg><rect></svg>",
        "<svg width='1'",
        "<svg/><svg/>",
        R"~(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>)~"
        R"~(<svg><rect width="16" height="16" id="&b;"/></svg>)~",
        R"~(<!DOCTYPE svg [<!ENTITY x SYSTEM "file:///c:/windows/win.ini">]><svg><g id="&x;"/></svg>)~",
        R"~(<svg><rect fill="&#0;"/></svg>)~",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(svg::Document::Parse(text), rtl::EConvertError);
    }
    // Every group is closed properly, so it is the depth of 200 levels that is refused here and
    // not the syntax.
    std::string deep = "<svg>";
    for (int i = 0; i < 200; ++i) deep += "<g>";
    for (int i = 0; i < 200; ++i) deep += "</g>";
    EXPECT_THROW(svg::Document::Parse(deep + "</svg>"), rtl::EConvertError);
}

TEST(SvgParse, DrawsNoReferencedContentAndSurvivesHostileNumbers) {
    // References to other files or elements are never followed: nothing is drawn for them.
    svg::Document refs = svg::Document::Parse(Svg16(
        R"~(<defs><rect id="r" width="16" height="16"/></defs><use href="#r"/>)~"
        R"~(<use xlink:href="c:\other.svg#r"/><image href="file:///c:/x.png" width="16" height="16"/>)~"
        R"~(<text x="0" y="12">A</text>)~"));
    // The rectangle in defs must not be drawn by itself, and neither use, image nor text may add
    // anything, so the document counts as empty and the pixel stays transparent.
    EXPECT_TRUE(refs.Empty());
    EXPECT_EQ(refs.Render(16, 16).At(8, 8), 0u);

    // Path data is drawn up to its first error.
    EXPECT_EQ(Pixel(Svg16(R"~(<path d="M0 0H16V16H0Z L x 3" fill="red"/>)~"), 16, 8, 8), 0xFFFF0000u);
    // Coordinates out of range, huge sizes and a zero-sized view box draw safely.
    EXPECT_EQ(Pixel(Svg16(R"~(<path d="M-1e300 0 L1e300 16 L0 1e9Z"/><rect width="1e5" height="1e5" fill="red"/>)~"), 16, 1, 1),
              0xFFFF0000u);
    // The size is brought into range at both ends, the width down to the maximum and the negative
    // height up to 1, so the caller gets a small picture and no exception.
    svg::Pixels clamped = svg::Document::Parse(Svg16("<rect width='16' height='16'/>")).Render(100000, -5);
    EXPECT_EQ(clamped.width, svg::Document::kMaxPixels);
    EXPECT_EQ(clamped.height, 1);
    // A view box of no extent gives no usable scale, and that must not end in an exception.
    EXPECT_NO_THROW(svg::Document::Parse(R"~(<svg viewBox="0 0 0 0"><circle r="5"/></svg>)~").Render(8, 8));
    EXPECT_THROW(svg::Document::Parse(std::string(svg::Document::kMaxTextSize + 1, ' ')), rtl::EConvertError);
}

// Each number alone is in range; together they overflow, underflow or repeat without end. A
// picture like this is drawn as far as it can be, or refused, and never brings the program down.
TEST(SvgParse, OverflowingGeometryDrawsSafely) {
    // In the first picture 16 pixels over 1e-300 units is a scale of 1.6e301; times 100 and times
    // 999999 that is about 1.6e309, past the largest double of about 1.8e308, so the coordinate
    // becomes infinite. The second does the same downwards. The arc radii fail at the other end,
    // since 1e-200 squared is smaller than any double and becomes zero.
    const std::string pictures[] = {
        // A stretched view box and a transform that take one coordinate to infinity.
        R"~(<svg viewBox="0 0 1e-300 16" preserveAspectRatio="none"><path transform="scale(100 1)" d="M-999999 0 L999999 8 L-999999 16Z" fill="red" stroke="blue"/></svg>)~",
        R"~(<svg viewBox="0 0 16 1e-300" preserveAspectRatio="none"><path transform="scale(1 100)" d="M0 -999999 L8 999999 L16 -999999Z" fill="red" stroke="blue"/></svg>)~",
        // An arc whose radii square to nothing, closed into a filled shape.
        Svg16(R"~(<path d="M0 0 A1e-200 1e-200 0 0 1 10 10 L0 10Z" fill="red"/>)~"),
        // A view box scale that overflows the coordinates.
        R"~(<svg viewBox="0 0 1e-300 1e-300"><path d="M-999999 0 L999999 999999 L0 -999999Z" stroke="red" stroke-width="999999"/></svg>)~",
        // A chain of transforms.
        Svg16(R"~(<g transform="scale(999999)"><g transform="scale(999999) rotate(45)"><g transform="scale(999999)">)~"
              R"~(<g transform="matrix(999999 0 0 999999 999999 999999)"><rect width="16" height="16" stroke="red"/>)~"
              R"~(</g></g></g></g>)~"),
        // A stroke scaled to nothing and one scaled beyond every pixel.
        Svg16(R"~(<g transform="scale(1e-300)"><rect width="16" height="16" stroke="red" stroke-width="999999"/></g>)~"),
        // Arc radii whose squares underflow.
        Svg16(R"~(<path d="M0 0 A1e-200 1e-200 0 0 1 10 10 A1e-160 1e-300 30 1 0 3 3" fill="red" stroke="blue"/>)~"
              R"~(<rect width="8" height="8" rx="1e-200" ry="1e-200"/>)~"),
    };
    for (const std::string& text : pictures) {
        SCOPED_TRACE(text);
        svg::Document doc = svg::Document::Parse(text);
        // What is asked here is that rendering returns at all; the pixels are not compared. The
        // same document is drawn at two sizes because the size is part of the scale.
        for (int size : {16, 48}) EXPECT_NO_THROW(doc.Render(size, size));
    }
    // The arc that underflows draws as the straight line it is.
    EXPECT_EQ(Pixel(Svg16(R"~(<path d="M0 0 H16 A1e-200 1e-200 0 0 1 16 16 H0Z" fill="red"/>)~"), 16, 8, 8), 0xFFFF0000u);
}

TEST(SvgParse, LongPaintFallbackChainsAndHugeRoundStrokes) {
    // Tens of thousands of gradient references before the fallback colour.
    std::string chain;
    // Eight characters each, about a million in all, which must stay within the parser's text
    // limit or the test would see an exception. A parser that went one call deeper for each
    // reference would run out of stack.
    for (int i = 0; i < 128000; ++i) chain += "url(#a) ";
    EXPECT_EQ(Pixel(Svg16("<rect width='16' height='16' fill='" + chain + "red'/>"), 16, 8, 8), 0xFFFF0000u);
    // Without a colour at its end the whole chain paints nothing, just like a single reference
    // without fallback.
    EXPECT_EQ(Pixel(Svg16("<rect width='16' height='16' fill='" + chain + "'/>"), 16, 8, 8), 0u);

    // Thousands of round joins each covering the whole icon: drawn in part, in bounded time.
    std::string path = "M0 0";
    // Since 7 and 5 are odd, the points run through all 16 values in both directions, and
    // neighbours always differ, so no segment has zero length and every join is a real one.
    for (int i = 0; i < 20000; ++i) path += " L" + std::to_string(i * 7 % 16) + " " + std::to_string(i * 5 % 16);
    svg::Document strokes = svg::Document::Parse(
        Svg16("<path d='" + path + "' fill='none' stroke='red' stroke-width='99999' stroke-linejoin='round'/>"));
    // Half the stroke width is about 50000 units, so even the first segment covers the whole icon
    // and the pixel is red although later ones may be left out.
    EXPECT_EQ(strokes.Render(16, 16).At(8, 8), 0xFFFF0000u);
}

}  // namespace
