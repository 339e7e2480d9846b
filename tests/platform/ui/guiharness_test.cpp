// The GUI harness itself: a dialog that nobody closes is closed by the watchdog and fails the
// test (with a screenshot) instead of hanging the run.
#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(GuiHarness, WatchdogClosesAStuckDialogAndFailsTheTest) {
    ui::App().Initialize();
    ui::Form form({.caption = L"Stuck", .clientWidth = 200, .clientHeight = 80});
    int result = -1;
    bool timedOut = false;
    EXPECT_NONFATAL_FAILURE(
        {
            test::DialogDriver driver(500);
            driver.Then([](HWND) {});  // looks at the dialog and leaves it open
            result = form.ShowModal();
            timedOut = driver.TimedOut();
        },
        "watchdog");
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(result, 2);  // closed like the close box does
    EXPECT_TRUE(test::FileExists(test::BinaryDir() + L"\\gui-failures\\watchdog-" + std::to_wstring(GetCurrentProcessId()) + L".bmp"));
}

TEST(GuiHarness, AStepThatNeverRunsFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            test::DialogDriver driver(500);
            driver.Then([](HWND) {});
        },
        "never ran");
}

}  // namespace
