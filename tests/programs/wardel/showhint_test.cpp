// The hint window in this process: its icon by the hint's kind (none for htNone), a size that
// follows its text, its title whole, and the delay after which it closes by itself.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "programs/wardel/ShowHint.h"
#include "suite/core/ui/WinUtils.h"
#include "tests/support/Gui.h"

namespace {

std::unique_ptr<TfrmShowHint> hint;

TfrmShowHint& Shown(int type, const std::wstring& title, const std::wstring& text, int delay = 0) {
    ui::App().Initialize();
    ShowHintWindow(hint, CenterOnMainFormPos, type, title, text, delay);
    test::PumpMessages();
    return *hint;
}

TEST(ShowHint, EachKindShowsItsIconAndNoneShowsNoIcon) {
    for (int type : {htWarning, htError, htInformation, htQuestion}) {
        TfrmShowHint& window = Shown(type, L"Kind", L"A hint");
        EXPECT_TRUE(IsWindowVisible(window.Icon().Handle())) << type;
        EXPECT_EQ(window.Icon().ImageIndex(), type);
        const test::Pixels pixels = test::RenderWindow(window.Icon().Handle());
        const COLORREF corner = pixels.At(0, 0);
        bool drawn = false;
        for (int y = 0; y < pixels.Height() && !drawn; ++y)
            for (int x = 0; x < pixels.Width() && !drawn; ++x) drawn = pixels.At(x, y) != corner;
        EXPECT_TRUE(drawn) << type;
    }
    TfrmShowHint& window = Shown(htNone, L"Kind", L"A hint");
    EXPECT_FALSE(IsWindowVisible(window.Icon().Handle()));
    // The text then starts where the icon would be.
    HWND text = test::FindChild(window.Handle(), L"A hint");
    ASSERT_NE(text, nullptr);
    EXPECT_LT(test::RectIn(text, window.Handle()).left, window.Scale(30));
    window.Close();
}

TEST(ShowHint, TheTextDecidesTheSizeAndTheTitleIsWhole) {
    const std::wstring title = L"File change monitoring with direct backup (Wardel - 64-bit 1.1.0)";
    TfrmShowHint& small = Shown(htError, title, L"Short");
    const SIZE smallSize = test::ClientSizeOf(small.Handle());
    const std::wstring lines = L"Backup destination \"Q:\\backup\" not available!\r\nMonitored directory \"01: C:\\data\"\r\n"
                               L"This was the case with the last 4 backups.\r\n"
                               L"Please check that the backup medium is connected correctly!";
    TfrmShowHint& large = Shown(htError, title, lines);
    const SIZE largeSize = test::ClientSizeOf(large.Handle());
    EXPECT_GT(largeSize.cx, smallSize.cx);
    EXPECT_GT(largeSize.cy, smallSize.cy);
    HWND text = test::FindChild(large.Handle(), lines);
    ASSERT_NE(text, nullptr);
    const RECT textRect = test::RectIn(text, large.Handle());
    // Every line fits: the widest one and all four lines in the text's rectangle.
    EXPECT_GE(textRect.right - textRect.left, GetMaxLineWidth(lines, large.FontHandle()));
    EXPECT_GE(textRect.bottom - textRect.top, GetTextExtent(lines, large.FontHandle()).cy);
    EXPECT_LE(textRect.right, largeSize.cx);
    // The "Close" button lies below the text, inside the window.
    HWND close = test::FindChild(large.Handle(), L"Close");
    ASSERT_NE(close, nullptr);
    const RECT closeRect = test::RectIn(close, large.Handle());
    EXPECT_GE(closeRect.top, textRect.bottom);
    EXPECT_LE(closeRect.bottom, largeSize.cy);
    EXPECT_EQ(test::WindowText(large.Handle()), title);
    large.Close();
    EXPECT_FALSE(IsWindowVisible(large.Handle()));
}

TEST(ShowHint, ADelayClosesItByItselfAndNoDelayKeepsIt) {
    TfrmShowHint& window = Shown(htInformation, L"Delay", L"Goes away", 1);
    EXPECT_TRUE(window.DelayTimer().Enabled());
    EXPECT_EQ(window.DelayTimer().Interval(), 1000u);
    // The timer is served by this thread's messages.
    EXPECT_TRUE(test::WaitForCondition(
        [&] {
            test::PumpMessages();
            return !IsWindowVisible(window.Handle());
        },
        5000));
    EXPECT_FALSE(window.DelayTimer().Enabled());

    Shown(htInformation, L"Delay", L"Stays", 0);
    const DWORD until = GetTickCount() + 1500;
    while (GetTickCount() < until) test::PumpMessages();
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    EXPECT_FALSE(window.DelayTimer().Enabled());
    // An empty hint shows nothing new.
    window.Close();
    Shown(htInformation, L"Delay", L"", 0);
    EXPECT_FALSE(IsWindowVisible(window.Handle()));
}

}  // namespace
