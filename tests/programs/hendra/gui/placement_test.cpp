// Where Hendra's window opens and how its file list is laid out: the place saved in
// "Hendra.ini" is taken back, moved within reach of the screen when it lies outside, and the
// file list's columns follow the window's DPI.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "suite/core/settings/IniFileUtils.h"
#include "tests/programs/hendra/gui/HendraWindow.h"

namespace {

using namespace hendra_test;

RECT WorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

TEST_F(HendraWindow, TheSavedPlaceIsTakenBackWithinReach) {
    const RECT work = WorkArea();
    const int margin = MulDiv(50, ScreenDpi(), 96);
    struct Case {
        const char* what;
        int left, top;
        bool inside;  // the saved place is kept as it is
    };
    const Case cases[] = {
        {"on the screen", work.left + 60, work.top + 40, true},
        {"beyond the right and above the top", work.right + 2000, work.top - 3000, false},
        {"left of and below the screen", work.left - 5000, work.bottom + 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto ini = TUnicodeIniFile::CreateForWrite(programDir + L"\\Hendra.ini", false);
            ini->WriteInteger(L"Config", L"Left", c.left);
            ini->WriteInteger(L"Config", L"Top", c.top);
            ini->Commit();
        }
        Start(L"");
        RECT r{};
        GetWindowRect(main, &r);
        if (c.inside) {
            EXPECT_EQ(r.left, c.left);
            EXPECT_EQ(r.top, c.top);
        } else {
            // Wholly on the screen, 50 pixels (scaled) in from the edge it went beyond.
            EXPECT_EQ(r.left, c.left > work.left ? work.right - (r.right - r.left) - margin : work.left + margin);
            EXPECT_EQ(r.top, c.top > work.top ? work.bottom - (r.bottom - r.top) - margin : work.top + margin);
        }
        PostMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_EQ(process->Wait(60000), 0);
        // The place it had is what the next start finds.
        auto saved = TUnicodeIniFile::CreateForRead(programDir + L"\\Hendra.ini");
        EXPECT_EQ(saved->ReadInteger(L"Config", L"Left", 0), r.left);
        EXPECT_EQ(saved->ReadInteger(L"Config", L"Top", 0), r.top);
    }
}

TEST_F(HendraWindow, FileListColumnsFollowTheDpi) {
    Start(L"");
    HWND files = FindWindowExW(main, nullptr, WC_LISTVIEWW, nullptr);
    ASSERT_TRUE(files);
    auto widthOf = [&](HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return static_cast<int>(r.right - r.left);
    };
    const int dpi = ScreenDpi();
    for (int newDpi : {dpi, dpi * 3 / 2}) {
        SCOPED_TRACE(newDpi);
        if (newDpi != dpi) {
            PostMessageW(main, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi), 0);
            // Handled once the columns have their new widths (the window answers other senders
            // while it handles the change, so a round trip alone proves nothing).
            WaitFor([&] { return Ask(files, LVM_GETCOLUMNWIDTH, 2) == MulDiv(70, newDpi, 96); }, 30000);
            Flush(main);
        }
        // Date and Size keep their widths at 96 DPI scaled; Filename takes the rest.
        EXPECT_EQ(Ask(files, LVM_GETCOLUMNWIDTH, 0), widthOf(files) - MulDiv(215, newDpi, 96));
        EXPECT_EQ(Ask(files, LVM_GETCOLUMNWIDTH, 1), MulDiv(120, newDpi, 96));
        EXPECT_EQ(Ask(files, LVM_GETCOLUMNWIDTH, 2), MulDiv(70, newDpi, 96));
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
}

}  // namespace
