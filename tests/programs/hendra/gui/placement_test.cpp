// Where Hendra's window opens and how it is laid out: the place saved in "Hendra.ini" is taken
// back, moved within reach of the screen when it lies outside, the file list's columns follow
// the window's DPI, and the command row gives its German captions the room they need.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/core/settings/IniFileUtils.h"
#include "tests/programs/hendra/gui/HendraWindow.h"
#include "tests/support/WindowInspector.h"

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

// The inspector's findings on the window's buttons, once it has drawn them: captions that run
// into their frames and buttons that overlap (a window scaled up may be taller than the screen,
// so what lies outside is left to the check of Quit's place); and Quit keeps to the right edge,
// 8 pixels (scaled) in.
void ExpectTheButtonsWhole(HWND main, HWND quit, int dpi) {
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Flush(main);
    test::InspectOptions options;
    options.formName = L"hendra.main";
    options.pixelRules = false;
    options.listEntries = false;
    std::vector<test::Finding> findings;
    for (const test::Finding& f : test::InspectWindow(main, options))
        if (f.control.rfind(L"Button#", 0) == 0 && (f.rule == test::kRuleCaptionClipped || f.rule == test::kRuleOverlap))
            findings.push_back(f);
    test::ReportFindings(findings);
    RECT client{}, r{};
    GetClientRect(main, &client);
    GetWindowRect(quit, &r);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(client.right - r.right, MulDiv(8, dpi, 96));
}

// Started in German, every button of the command row shows its caption whole beside its glyph,
// in its order and without overlap, Quit at the right edge: as the window opens, while a run
// turns the start button into its Cancel, once it is back and at a higher DPI.
TEST_F(HendraWindow, TheGermanCommandRowShowsEveryCaptionWhole) {
    // Each file arrives in several slow reads, so the run is still going when it is looked at.
    AddDevice(L"Phone", 150, "[Device]\r\nBufferSize=4096\r\nReadDelay=20\r\n");
    CopyGermanCatalogues(programDir);
    Start(L"/lang:de");
    ChooseDevice(L"Phone");
    Ask(destination, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((backup + L"\\%device%").c_str()));
    HWND quit = FindWindowExW(main, nullptr, L"Button", L"Beenden");
    ASSERT_TRUE(quit);
    const int dpi = ScreenDpi();
    ExpectTheButtonsWhole(main, quit, dpi);
    Click(start);
    ASSERT_TRUE(WaitFor([&] { return TextOf(start) == L"Abbrechen"; }, 60000));
    {
        SCOPED_TRACE("while the run goes");
        ExpectTheButtonsWhole(main, quit, dpi);
    }
    Click(start);
    ASSERT_TRUE(WaitFor([&] { return TextOf(start) == L"Sicherung starten"; }, 120000));
    {
        SCOPED_TRACE("after the run");
        ExpectTheButtonsWhole(main, quit, dpi);
    }
    const int newDpi = dpi * 3 / 2;
    PostMessageW(main, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi), 0);
    // Handled once the file list's columns have their new widths.
    HWND files = FindWindowExW(main, nullptr, WC_LISTVIEWW, nullptr);
    WaitFor([&] { return Ask(files, LVM_GETCOLUMNWIDTH, 2) == MulDiv(70, newDpi, 96); }, 30000);
    {
        SCOPED_TRACE("at a higher DPI");
        ExpectTheButtonsWhole(main, quit, newDpi);
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
}

}  // namespace
