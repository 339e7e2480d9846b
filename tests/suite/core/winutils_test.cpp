// Window placement, DPI scaling, text measuring and the other window helpers, on real windows.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/runtime/text/Unicode.h"
#include "suite/core/ui/WinUtils.h"

namespace {

TEST(SafeFormat, FormatsOrGivesTheFormatBackOnAnError) {
    EXPECT_EQ(SafeFormat(L"%d files in %s", {3, L"C:\\data"}), L"3 files in C:\\data");
    // The three failing cases are an argument of the wrong type, too few arguments and an unknown
    // conversion. None of them throws: the caller gets a text to show, with the format unexpanded.
    EXPECT_EQ(SafeFormat(L"%d items", {L"text"}), L"Format error: %d items");
    EXPECT_EQ(SafeFormat(L"%s and %s", {L"one"}), L"Format error: %s and %s");
    EXPECT_EQ(SafeFormat(L"%q", {1}), L"Format error: %q");
}

// At the far edges the position becomes edge - size - margin: 1160 - 200 - 30 = 930, and 1600 -
// 300 - 20 = 1280. For the oversized window that gives 1600 - 1700 - 20 = -120, so the left and
// top margins must win over the right and bottom ones.
TEST(FitRectIntoWorkArea, KeepsScaledMarginsInsideTheWorkArea) {
    const RECT work{0, 0, 1600, 1160};
    struct Case {
        int x, y, w, h, dpi;
        int expectX, expectY;
    };
    const Case cases[] = {
        {100, 100, 300, 200, 96, 100, 100},    // inside: unchanged
        {100, 1000, 300, 200, 96, 100, 930},   // past the bottom: 30 px free below
        {100, 1000, 300, 200, 144, 100, 915},  // 45 px at 144 DPI
        {1400, 100, 300, 200, 96, 1280, 100},  // past the right edge: 20 px
        {-50, -10, 300, 200, 96, 20, 20},      // left and top margins
        {-50, -10, 300, 200, 144, 30, 30},
        {0, 0, 1700, 1300, 96, 20, 20},        // larger than the area: left and top margin
    };
    for (const Case& c : cases) {
        // The function changes both values in place, so it gets copies; the row stays intact for
        // the failure message.
        int x = c.x, y = c.y;
        FitRectIntoWorkArea(x, y, c.w, c.h, work, c.dpi);
        EXPECT_EQ(x, c.expectX) << c.x << "," << c.y << " at " << c.dpi;
        EXPECT_EQ(y, c.expectY) << c.x << "," << c.y << " at " << c.dpi;
    }
}

class WindowHelpers : public testing::Test {
protected:
    // The test framework constructs the fixture, and `form` with it, before it calls SetUp, so the
    // form's constructor runs ahead of Initialize.
    void SetUp() override { ui::App().Initialize(); }
    // Expected positions are built from this rectangle, because the work area's top need not be 0
    // and its height depends on the screen.
    RECT WorkArea() const {
        MONITORINFO mi{sizeof(mi), {}, {}, 0};
        GetMonitorInfoW(MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTONEAREST), &mi);
        return mi.rcWork;
    }
    ui::Form form{{.caption = L"Helpers", .clientWidth = 300, .clientHeight = 200, .position = ui::Position::Designed}};
};

TEST_F(WindowHelpers, SetFormPositionModesAndPoints) {
    form.SetLeftTop(200, 300);
    // The two centring modes set the form's position mode and leave its coordinates alone, as Left
    // and Top show below.
    SetFormPosition(form, CenterOnScreenPos);
    EXPECT_EQ(form.GetPosition(), ui::Position::ScreenCenter);
    SetFormPosition(form, CenterOnMainFormPos);
    EXPECT_EQ(form.GetPosition(), ui::Position::MainFormCenter);
    EXPECT_EQ(form.Left(), 200);
    EXPECT_EQ(form.Top(), 300);

    // An x of -1 keeps the present left edge, here 200. Giving a point also switches the form back
    // from centring to a designed position.
    SetFormPosition(form, POINT{-1, WorkArea().top + 5});
    EXPECT_EQ(form.GetPosition(), ui::Position::Designed);
    EXPECT_EQ(form.Left(), 200);
    EXPECT_EQ(form.Top(), WorkArea().top + 5);

    // Above a point 10 pixels below the top: the form would start above the work area.
    SetFormPosition(form, POINT{100, WorkArea().top + 10}, true);
    EXPECT_EQ(form.Left(), 100);
    EXPECT_EQ(form.Top(), WorkArea().top + 20);

    // Starting 10 pixels above the bottom, the form would run past it, so it moves up until 30
    // pixels are free below.
    SetFormPosition(form, POINT{100, WorkArea().bottom - 10});
    EXPECT_EQ(form.Top(), WorkArea().bottom - form.Height() - 30);
}

TEST_F(WindowHelpers, ScreenCornersOfAControl) {
    ui::Button button(form, {.bounds = {10, 20, 80, 30}, .caption = L"x"});
    POINT origin{0, 0};
    // Turns the client area's corner into screen coordinates, which leaves the frame and title bar
    // out of the sums. The button's right edge is then 10 + 80 = 90 and its bottom 20 + 30 = 50
    // from there.
    ClientToScreen(form.Handle(), &origin);
    const POINT bottomRight = GetScreenBottomRight(button);
    EXPECT_EQ(bottomRight.x, origin.x + 90);
    EXPECT_EQ(bottomRight.y, origin.y + 50);
    const POINT topLeft = GetScreenTopLeftOffset(button, POINT{3, 4});
    EXPECT_EQ(topLeft.x, origin.x + 13);
    EXPECT_EQ(topLeft.y, origin.y + 24);
    const POINT bottomLeft = GetScreenBottomLeftXY(button, 0, 2);
    EXPECT_EQ(bottomLeft.x, origin.x + 10);
    EXPECT_EQ(bottomLeft.y, origin.y + 52);
    EXPECT_EQ(GetScreenTopRight(button).x, origin.x + 90);
}

TEST_F(WindowHelpers, ScalingFollowsTheFormsDpi) {
    EXPECT_EQ(ScaleToFormDpi(17, form), 17);
    RECT r{};
    GetWindowRect(form.Handle(), &r);
    // Sent, not posted, so the form has the new DPI when the next line runs. The message carries a
    // suggested window rectangle; the current one is passed.
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(ScaleToFormDpi(17, form), 26);  // 25.5 rounds up
    // Scales from a given DPI instead of 96: 24 * 144 / 192 = 18.
    EXPECT_EQ(ScaleToFormDpiFrom(24, 192, form), 18);
}

TEST_F(WindowHelpers, ComboItemHeightsScaleOnlyForOwnerDrawnCombos) {
    // The owner-drawn combo sits inside a panel, so the scaling has to go down through nested
    // controls to find it.
    ui::Panel panel(form, {.bounds = {0, 0, 300, 100}});
    ui::ComboBox ownerDrawn(panel, {.bounds = {10, 10, 150, 20}, .style = ui::ComboStyle::OwnerDrawFixed, .itemHeight = 16});
    ui::ComboBox dropDown(form, {.bounds = {10, 120, 150, 20}, .style = ui::ComboStyle::DropDown});
    const int plainHeight = dropDown.ItemHeight();
    ASSERT_EQ(ownerDrawn.ItemHeight(), 16);
    ScaleComboItemHeights(form, 96, 96);
    EXPECT_EQ(ownerDrawn.ItemHeight(), 16);
    // 16 * 144 / 96 = 24. The equal DPI values before it must change nothing.
    ScaleComboItemHeights(form, 96, 144);
    EXPECT_EQ(ownerDrawn.ItemHeight(), 24);
    EXPECT_EQ(dropDown.ItemHeight(), plainHeight);
}

TEST_F(WindowHelpers, ReadOnlyTabStopsReachStaticTextsAndReadOnlyEdits) {
    ui::Panel panel(form, {.bounds = {0, 0, 300, 100}});
    ui::Label label(panel, {.bounds = {10, 10, 100, 16}, .caption = L"Name"});
    ui::Edit readOnly(panel, {.bounds = {10, 30, 100, 20}, .tabStop = false, .readOnly = true});
    ui::Edit editable(form, {.bounds = {10, 120, 100, 20}, .tabStop = false});
    // Reads the style from the real window, so the test sees what keyboard navigation uses and not
    // a stored property.
    auto tabStop = [](const ui::Window& w) { return (GetWindowLongW(w.Handle(), GWL_STYLE) & WS_TABSTOP) != 0; };
    SetReadOnlyTabStops(form, true);
    EXPECT_TRUE(tabStop(label));
    EXPECT_TRUE(tabStop(readOnly));
    // An edit that can be typed into keeps the setting it was created with, here no tab stop.
    EXPECT_FALSE(tabStop(editable));
    SetReadOnlyTabStops(form, false);
    EXPECT_FALSE(tabStop(label));
}

TEST_F(WindowHelpers, TextMeasuringCountsEveryLine) {
    HFONT font = form.FontHandle();
    struct Lines {
        const wchar_t* text;
        int count;
    };
    // Lines are parted by "\r\n": a closing break opens one more, empty line, and a lone "\n" does
    // not count. Empty text is still one line.
    for (const Lines& c : {Lines{L"", 1}, Lines{L"a\r\nb", 2}, Lines{L"a\r\n", 2}, Lines{L"a\nb", 1}})
        EXPECT_EQ(CountTextLines(c.text), c.count) << c.text;
    const int wide = GetTextWidth(L"a much wider line", font);
    EXPECT_GT(wide, GetTextWidth(L"W", font));
    EXPECT_EQ(GetMaxLineWidth(L"a much wider line\r\nW", font), wide);
    EXPECT_EQ(GetMaxLineWidth(L"W\r\na much wider line", font), wide);
    // Which of the two is wider depends on the font, so the expected value is measured too.
    EXPECT_EQ(GetMaxLineWidth(L"ab\r\nW", font), std::max(GetTextWidth(L"ab", font), GetTextWidth(L"W", font)));
    EXPECT_EQ(GetMaxStringsWidth({}, font), 0);
    EXPECT_EQ(GetMaxStringsWidth({L"W", L"a much wider line"}, font), wide);
    const SIZE x = GetTextExtent(L"X", font);
    const SIZE three = GetTextExtent(L"a much wider line\r\nb\r\nc", font);
    EXPECT_EQ(three.cx, wide);
    // The height is the number of lines times the height of one line, even though the lines differ
    // in width.
    EXPECT_EQ(three.cy, 3 * x.cy);
}

TEST(GetCodePageList, ListsValidCodePagesWithTheFirstEntryOnTop) {
    rtl::StringList<unsigned> list;
    ASSERT_TRUE(GetCodePageList(list, L"Default"));
    ASSERT_GT(list.Count(), 2u);
    // The caller's text goes in with a space before it and 0 as its object.
    EXPECT_EQ(list[0], L" Default");
    EXPECT_EQ(list.ObjectAt(0), 0u);
    bool found = false;
    for (size_t i = 0; i < list.Count(); ++i) {
        // Entries are found by the code page number kept as their object, so a wrong text cannot
        // hide the entry from the checks below.
        if (list.ObjectAt(i) != 1252) continue;
        found = true;
        const std::wstring& entry = list[i];
        EXPECT_TRUE(entry.ends_with(L" - (1252)")) << rtl::WideToUtf8(entry);
        // The name must come first and the number last: an entry may not start with a bracket or
        // repeat 1252 in front.
        EXPECT_NE(entry.front(), L'(');
        EXPECT_NE(entry.substr(0, 4), L"1252");
    }
    // Without this the test would pass if 1252 were not listed, as the checks in the loop would
    // never run.
    EXPECT_TRUE(found);
}

}  // namespace
