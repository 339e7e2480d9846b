// The real quilmar.exe in the dark style, read from the display: on every page of its options
// every control is dark and its text readable.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Contrast.h"
#include "tests/support/Gui.h"

namespace {

TEST(QuilmarDark, NoPageLeavesAControlLightOrUnreadable) {
    test::QuilmarFixture f;
    f.WriteProfiles({{L"default", L"x.default"}});
    f.WriteSettings(L"default");
    test::ChildProcess quilmar(f.CommandLine(L"/dark"), f.Environment(), f.dir.Path());
    HWND quit = nullptr;
    HWND main = test::WaitForMainWindow(quilmar.Id(), f.backupDir, L"Quit", quit);
    ASSERT_NE(main, nullptr);
    SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
    SetForegroundWindow(main);
    const std::vector<HWND> tabs = test::Children(main, WC_TABCONTROLW);
    ASSERT_EQ(tabs.size(), 1u);
    DWORD_PTR pages = 0;
    SendMessageTimeoutW(tabs[0], TCM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 5000, &pages);
    ASSERT_GT(pages, 1u);
    for (int page = 0; page < static_cast<int>(pages); ++page) {
        SCOPED_TRACE(page);
        ASSERT_NE(test::ShowOptionsPage(main, page, L"Button"), nullptr);
        std::vector<std::string> findings;
        // A page is painted within a few seconds of showing.
        test::WaitForCondition([&] { return (findings = test::UnreadableDarkControls(main)).empty(); }, 15000);
        test::SaveScreenshot(test::BinaryDir() + L"\\quilmar-dark-" + std::to_wstring(page) + L".bmp");
        EXPECT_TRUE(findings.empty()) << test::Lines(findings);
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(quilmar.Wait(60000), 0);
}

}  // namespace
