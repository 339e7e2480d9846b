// What Quilmar's window shows only as pixels, read from the virtual display while the real
// quilmar.exe runs: the buttons' pictures drawn for the window's DPI and drawn again when it
// changes, the rows of the status list in the colours of the light and the dark style, and the
// command rows grown to their German captions.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/look/Palette.h"
#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/Gui.h"
#include "tests/support/WindowInspector.h"

namespace {

using test::QuilmarFixture;

bool Near(COLORREF p, COLORREF c, int tolerance) {
    return std::abs(GetRValue(p) - GetRValue(c)) <= tolerance && std::abs(GetGValue(p) - GetGValue(c)) <= tolerance &&
           std::abs(GetBValue(p) - GetBValue(c)) <= tolerance;
}

// The width of the columns of `area` that show `color` (the pictures are drawn with smoothed
// edges, so a pixel counts when it is near the colour); 0 when none does.
int WidthOf(const test::Pixels& pixels, const RECT& area, COLORREF color) {
    int left = area.right, right = area.left - 1;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Near(pixels.At(x, y), color, 24)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right >= left ? right - left + 1 : 0;
}

int WidthShown(HWND wnd, COLORREF color) {
    const test::Pixels pixels = test::ScreenPixels(wnd);
    return WidthOf(pixels, {0, 0, pixels.Width(), pixels.Height()}, color);
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

class QuilmarAppearance : public ::testing::Test {
protected:
    // Starts quilmar.exe with `args` and waits for its window with the backup folder shown (and
    // its quit button, by its caption in the window's language).
    void Start(const std::wstring& args, const std::wstring& quitCaption = L"Quit") {
        f.WriteProfiles({{L"default", L"x.default"}});
        f.WriteSettings(L"default");
        process = std::make_unique<test::ChildProcess>(f.CommandLine(args), f.Environment(), f.dir.Path());
        main = test::WaitForMainWindow(process->Id(), f.backupDir, quitCaption, quit);
        ASSERT_NE(main, nullptr);
        SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
    }

    void TearDown() override {
        if (!process) return;
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(process->Wait(60000), 0);
    }

    QuilmarFixture f;
    std::unique_ptr<test::ChildProcess> process;
    HWND main = nullptr, quit = nullptr;
};

TEST_F(QuilmarAppearance, ButtonPicturesAreDrawnAgainForANewDpi) {
    Start(L"");
    struct Case {
        const char* name;
        HWND button;
        COLORREF color;  // a fill of the button's picture
    };
    // The power sign of Quit (the command icons) and the folder of the destination button (the
    // small glyphs).
    const Case cases[] = {{"quit", quit, RGB(0xc6, 0x28, 0x28)},
                          {"destination", test::ButtonBesideField(main, f.backupDir), RGB(0xf0, 0xc1, 0x4b)}};
    const int dpi = ScreenDpi(), newDpi = dpi * 3 / 2;
    int before[2]{};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_NE(cases[i].button, nullptr);
        EXPECT_TRUE(test::WaitUntil([&] { return (before[i] = WidthShown(cases[i].button, cases[i].color)) > 0; }, 10000));
    }
    // The pictures are of the two lists' sizes: the folder fills 20 of its 24 units, the power
    // sign 17 (at 16 and 24 pixels for 96 DPI).
    EXPECT_NEAR(before[0], MulDiv(17, dpi, 96), 2);
    EXPECT_NEAR(before[1], MulDiv(20 * 16 / 24, dpi, 96), 2);

    RECT r{};
    GetWindowRect(main, &r);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(main, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi), 0, SMTO_ABORTIFHUNG, 10000, &ignored);
    // The window grows as the system would make it for the new DPI, so that every button shows.
    SetWindowPos(main, HWND_TOP, 0, 0, MulDiv(r.right - r.left, 3, 2), MulDiv(r.bottom - r.top, 3, 2), SWP_NOMOVE);
    test::FlushMessages(main);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        const int expected = MulDiv(before[i], 3, 2);
        int after = 0;
        EXPECT_TRUE(test::WaitUntil([&] { return std::abs((after = WidthShown(cases[i].button, cases[i].color)) - expected) <= 2; },
                                    10000))
            << "before " << before[i] << ", after " << after;
    }

    // Each exclusion list ends where its edit button ends (a list box keeps whole rows).
    ASSERT_NE(test::ShowOptionsPage(main, 3, L"ListBox"), nullptr);
    const auto lists = test::Children(main, L"ListBox");
    ASSERT_EQ(lists.size(), 2u);
    for (HWND list : lists) {
        const RECT l = test::RectIn(list, main);
        bool aligned = false;
        for (HWND b : test::Children(main, L"Button")) {
            const RECT r = test::RectIn(b, main);
            if (r.left >= l.right && r.left - l.right < MulDiv(10, newDpi, 96)) aligned = r.bottom == l.bottom;
        }
        EXPECT_TRUE(aligned);
    }
}

// The command rows as wide as their captions need beside their pictures. In English as designed;
// in German the backup row needs more than its group has: the window widens by what it lacks,
// the group and what ends at the right edge follow, the rows keep their gaps and no caption runs
// into its button's frame.
TEST_F(QuilmarAppearance, CommandRowsGrowToTheirGermanCaptions) {
    struct Case {
        const wchar_t* args;
        const wchar_t* quit;
        const wchar_t* group;
        std::vector<std::wstring> backupRow;
        bool wider;
    };
    const Case cases[] = {
        {L"", L"Quit", L"Backup mail data", {L"Start backup", L"Show log", L"Scheduled task", L"Shortcut"}, false},
        {L"/lang:de", L"Beenden", L"E-Mail-Daten sichern",
         {L"Sicherung starten", L"Protokoll", L"Geplante Aufgabe", L"Verkn\u00fcpfung"}, true},
    };
    const int dpi = ScreenDpi();
    const auto scaled = [dpi](int value) { return MulDiv(value, dpi, 96); };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.args));
        Start(c.args, c.quit);
        const SIZE client = test::ClientSizeOf(main);
        EXPECT_EQ(client.cx > scaled(560), c.wider) << client.cx;
        HWND group = test::FindChild(main, c.group, L"Button");
        ASSERT_NE(group, nullptr);
        const RECT g = test::RectIn(group, main);
        EXPECT_EQ(client.cx - g.right, scaled(8));
        std::vector<RECT> row;
        for (const std::wstring& caption : c.backupRow) {
            HWND button = test::FindChild(main, caption, L"Button");
            ASSERT_NE(button, nullptr) << test::Narrow(caption);
            row.push_back(test::RectIn(button, main));
        }
        EXPECT_EQ(row.front().left - g.left, scaled(10));
        for (size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i].left - row[i - 1].right, scaled(6)) << i;
        EXPECT_EQ(g.right - row.back().right, scaled(10));
        EXPECT_EQ(client.cx - test::RectIn(quit, main).right, scaled(8));

        RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        test::FlushMessages(main);
        test::InspectOptions look;
        look.pixelRules = false;
        look.listEntries = false;
        EXPECT_EQ(test::ReportFindings(test::InspectWindow(main, look)), 0);
        TearDown();
        process.reset();
    }
}

TEST_F(QuilmarAppearance, StatusListRowsAreDrawnInTheStyleColours) {
    struct Case {
        const wchar_t* args;
        COLORREF window, text, highlight, grayText;
    };
    const ui::Palette& dark = ui::DarkPalette();
    // The light style is the system's own look: its colours are the system colours.
    const Case cases[] = {
        {L"", GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_GRAYTEXT)},
        {L"/dark", dark.window, dark.windowText, dark.highlight, dark.grayText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.args));
        Start(c.args);
        HWND combo = test::ShowOptionsPage(main, 2, L"ComboBox");
        ASSERT_NE(combo, nullptr);

        // The closed box: its item on the window colour, in the window text colour.
        const SIZE box = test::ClientSizeOf(combo);
        const RECT item{4, 4, box.cx - GetSystemMetrics(SM_CXVSCROLL) - 4, box.cy - 4};
        EXPECT_TRUE(test::WaitUntil([&] {
            const test::Pixels p = test::ScreenPixels(combo);
            return p.Contains(item, c.window) && p.Contains(item, c.text) && !p.Contains(item, c.highlight);
        }, 10000));

        // The open list: the current item on the highlight colour, the others on the window colour,
        // each with its text in the window text colour after a blank.
        DWORD_PTR rowHeight = 0, selected = 0;
        SendMessageTimeoutW(combo, CB_GETITEMHEIGHT, 0, 0, SMTO_NORMAL, 5000, &rowHeight);
        SendMessageTimeoutW(combo, CB_GETCURSEL, 0, 0, SMTO_NORMAL, 5000, &selected);
        ASSERT_EQ(selected, 1u);
        SendMessageTimeoutW(combo, CB_SHOWDROPDOWN, TRUE, 0, SMTO_NORMAL, 5000, nullptr);
        HWND list = nullptr;
        ASSERT_TRUE(test::WaitUntil([&] { return (list = test::FindProcessWindow(process->Id(), L"ComboLBox")) != nullptr; }, 10000));
        RECT frame{};
        GetWindowRect(list, &frame);
        POINT origin{0, 0};
        ClientToScreen(list, &origin);
        const int x0 = origin.x - frame.left, y0 = origin.y - frame.top, h = static_cast<int>(rowHeight);
        const int width = test::ClientSizeOf(list).cx;
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(row);
            const RECT r{x0, y0 + row * h, x0 + width, y0 + (row + 1) * h};
            const COLORREF back = row == 1 ? c.highlight : c.window;
            EXPECT_TRUE(test::WaitUntil([&] {
                const test::Pixels p = test::ScreenPixels(list);
                return p.At(r.left + 1, r.top + h / 2) == back && p.Contains(r, c.text) &&
                       !p.Contains(r, row == 1 ? c.window : c.highlight);
            }, 10000));
            // The blank before the text: its first columns show the background only.
            const test::Pixels p = test::ScreenPixels(list);
            EXPECT_FALSE(p.Contains({r.left, r.top, r.left + 2, r.bottom}, c.text));
        }
        SendMessageTimeoutW(combo, CB_SHOWDROPDOWN, FALSE, 0, SMTO_NORMAL, 5000, nullptr);

        // A disabled box shows its item in the grey text colour.
        EnableWindow(combo, FALSE);
        EXPECT_TRUE(test::WaitUntil([&] {
            const test::Pixels p = test::ScreenPixels(combo);
            return p.Contains(item, c.grayText) && !p.Contains(item, c.text);
        }, 10000));
        TearDown();
        process.reset();
    }
}

}  // namespace
