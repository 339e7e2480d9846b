// What Hendra's window shows only as pixels, read from the virtual display while the real
// hendra.exe runs: the dark style on the option "dark", the pictures of the buttons, the battery
// image by charge level and power source, and the content-type icon of each listed file.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
#include "tests/programs/hendra/gui/HendraWindow.h"
#include "tests/support/CaptionIcon.h"

namespace {

using namespace hendra_test;

// Some pixel of the whole picture within `tolerance` of `color` in each of red, green and blue
// (the pictures are drawn with smoothed edges and blended onto the background).
bool Shows(const test::Pixels& pixels, COLORREF color, int tolerance = 3) {
    for (int y = 0; y < pixels.Height(); ++y)
        for (int x = 0; x < pixels.Width(); ++x)
            if (test::NearColour(pixels.At(x, y), color, tolerance)) return true;
    return false;
}

// Waits until the window's picture on the display shows `color`; the last picture taken.
bool ShowsSoon(HWND wnd, COLORREF color) {
    return WaitFor([&] { return Shows(test::ScreenPixels(wnd), color); }, 10000);
}

// The colours that tell the pictures apart (the fills of their designs).
constexpr COLORREF kBattery100 = RGB(0x2e, 0x7d, 0x32), kBattery75 = RGB(0x7c, 0xb3, 0x42),
                   kBattery50 = RGB(0xf2, 0xa6, 0x00), kBattery25 = RGB(0xd3, 0x2f, 0x2f);
constexpr COLORREF kImageSky = RGB(0xcd, 0xe7, 0xff), kAudioNotes = RGB(0x6a, 0x3d, 0x9a),
                   kGenericBox = RGB(0xb0, 0xbe, 0xc5), kRefreshArrow = RGB(0x2a, 0x8a, 0x3a);

TEST_F(HendraWindow, TheBatteryImageFollowsTheChargeOnBatteryPowerOnly) {
    struct Case {
        const wchar_t* device;
        const char* control;
        bool shown;
        COLORREF fill;
    };
    const Case cases[] = {
        {L"At76", "PowerLevel=76", true, kBattery100},
        {L"At75", "PowerLevel=75", true, kBattery75},
        {L"At26", "PowerLevel=26", true, kBattery50},
        {L"At25", "PowerLevel=25", true, kBattery25},
        {L"Mains", "PowerSource=1\r\nPowerLevel=100", false, 0},
    };
    for (const Case& c : cases) AddDevice(c.device, 1, std::string("[Device]\r\n") + c.control + "\r\n");
    Start(L"");
    HWND group = nullptr;
    for (HWND b = nullptr; (b = FindWindowExW(main, b, L"Button", nullptr)) != nullptr;)
        if (FindWindowExW(b, nullptr, L"SuiteImage", nullptr)) group = b;
    ASSERT_TRUE(group);
    HWND battery = FindWindowExW(group, nullptr, L"SuiteImage", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.device));
        ChooseDevice(c.device);
        Flush(main);
        EXPECT_EQ(IsWindowVisible(battery) != FALSE, c.shown);
        if (!c.shown) continue;
        EXPECT_TRUE(ShowsSoon(battery, c.fill));
        for (COLORREF other : {kBattery100, kBattery75, kBattery50, kBattery25}) {
            if (other != c.fill) {
                EXPECT_FALSE(Shows(test::ScreenPixels(battery), other, 0));
            }
        }
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
}

TEST_F(HendraWindow, ListedFilesShowTheirContentTypes) {
    AddDevice(L"Phone", 0);
    const std::wstring card = devices + L"\\Phone\\Card";
    test::WriteFileBytes(card + L"\\a.jpg", "image");
    test::WriteFileBytes(card + L"\\b.mp3", "audio");
    test::WriteFileBytes(card + L"\\c.dat", "generic");
    // The content types by their place in the list of WPD content types: 3 image, 7 audio.
    test::WriteFileBytes(devices + L"\\Phone.ini", "[Card\\a.jpg]\r\nContentType=3\r\n[Card\\b.mp3]\r\nContentType=7\r\n");
    Start(L"");
    ChooseDevice(L"Phone");
    HWND files = FindWindowExW(main, nullptr, WC_LISTVIEWW, nullptr);
    ASSERT_TRUE(files);
    EXPECT_FALSE(Shows(test::ScreenPixels(files), kAudioNotes));
    // The storage's files are listed with Space on it (the caret brought there by the keyboard).
    CaretToFirstStorage();
    test::RealKey(VK_SPACE);
    ASSERT_TRUE(WaitFor([&] { return Ask(files, LVM_GETITEMCOUNT) == 3; }, 10000));
    EXPECT_TRUE(ShowsSoon(files, kImageSky));
    EXPECT_TRUE(ShowsSoon(files, kAudioNotes));
    EXPECT_TRUE(ShowsSoon(files, kGenericBox));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
}

TEST_F(HendraWindow, TheOptionDarkPaintsTheWindowDark) {
    struct Case {
        const wchar_t* args;
        const ui::Palette& palette;
        COLORREF refreshArrow;  // the dark style lifts the green to read on its faces
    };
    const Case cases[] = {{L"", ui::LightPalette(), kRefreshArrow},
                          {L"/dark", ui::DarkPalette(), ui::DarkStyleGlyphColor(kRefreshArrow, true, true)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.args));
        Start(c.args);
        // The form's own background between the two top labels, and the device list itself.
        RECT form{};
        GetWindowRect(main, &form);
        POINT gap{235, 14};
        ClientToScreen(main, &gap);
        // The first picture may be taken before the window was painted.
        EXPECT_TRUE(WaitFor([&] { return test::ScreenPixels(main).At(gap.x - form.left, gap.y - form.top) == c.palette.face; },
                            10000));
        EXPECT_TRUE(WaitFor([&] { return test::ScreenPixels(devicesList).At(20, 20) == c.palette.window; }, 10000));
        // The buttons carry their pictures in either style.
        EXPECT_TRUE(ShowsSoon(refresh, c.refreshArrow));
        PostMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_EQ(process->Wait(60000), 0);
    }
}

}  // namespace
