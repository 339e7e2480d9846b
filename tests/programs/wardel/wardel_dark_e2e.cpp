// Wardel's window in the dark style, read from the display: every control is dark and its text
// readable (Start, Stop, Settings and Quit, the folder list, the log, the interval controls).
#include "tests/programs/wardel/WardelFixture.h"
#include "tests/support/Contrast.h"
#include "tests/support/Gui.h"

namespace {

using namespace wardel_test;

TEST_F(Wardel, TheDarkStyleLeavesNoControlLightOrUnreadable) {
    WriteTask({});
    Start(L" /force /dark");
    HWND main = Window();
    ASSERT_TRUE(main);
    SetForegroundWindow(main);
    std::vector<std::string> findings;
    // The splash screen goes and the window is painted within a few seconds.
    test::WaitForCondition([&] { return (findings = test::UnreadableDarkControls(main)).empty(); }, 15000);
    test::SaveScreenshot(test::BinaryDir() + L"\\wardel-dark.bmp");
    EXPECT_TRUE(findings.empty()) << test::Lines(findings);
    Quit();
}

}  // namespace
