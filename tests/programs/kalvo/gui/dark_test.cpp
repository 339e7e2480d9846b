// The real kalvo.exe showing its window in the dark style, read from the display: every control
// is dark and its text readable (the schedule list and its header, the fields, the buttons).
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/programs/kalvo/KalvoFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Contrast.h"
#include "tests/support/Gui.h"

namespace {

TEST(KalvoDark, TheWindowLeavesNoControlLightOrUnreadable) {
    test::KalvoFixture f;
    f.WriteSettings({{.name = L"Daily"}, {.name = L"Weekly", .cycles = 4, .steps = 5, .diff = false}});
    test::TempDir scheduler;
    test::ChildProcess kalvo(L"\"" + f.programDir + L"\\kalvo.exe\" /dark \"/ini:" + f.settingsFile + L"\"",
                             {{L"SUITE_TASK_SCHEDULER", scheduler.Path()}, {L"SUITE_MSG_JOURNAL", f.messageJournal}},
                             f.dir.Path());
    HWND main = nullptr;
    ASSERT_TRUE(test::WaitForCondition([&] { return (main = test::FindProcessWindow(kalvo.Id(), L"THauptForm")) != nullptr; },
                                       60000));
    SetForegroundWindow(main);
    std::vector<std::string> findings;
    // The window is painted within a few seconds of showing.
    test::WaitForCondition([&] { return (findings = test::UnreadableDarkControls(main)).empty(); }, 15000);
    test::SaveScreenshot(test::BinaryDir() + L"\\kalvo-dark.bmp");
    EXPECT_TRUE(findings.empty()) << test::Lines(findings);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(kalvo.Wait(60000), 0);
}

}  // namespace
