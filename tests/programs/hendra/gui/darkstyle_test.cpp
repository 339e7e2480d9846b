// Hendra's window in the dark style, read from the display: every control is dark and its text
// readable (file list, folder tree, buttons, group captions, edits and lists).
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/programs/hendra/gui/HendraWindow.h"
#include "tests/support/Contrast.h"

namespace {

using namespace hendra_test;

TEST_F(HendraWindow, TheDarkStyleLeavesNoControlLightOrUnreadable) {
    AddDevice(L"Camera", 3);
    Start(L"/dark");
    ChooseDevice(L"Camera");
    std::vector<std::string> findings;
    // The first pictures may be taken before everything was painted.
    WaitFor([&] { return (findings = test::UnreadableDarkControls(main)).empty(); }, 10000);
    test::SaveScreenshot(test::BinaryDir() + L"\\hendra-dark.bmp");
    EXPECT_TRUE(findings.empty()) << test::Lines(findings);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(process->Wait(60000), 0);
}

}  // namespace
