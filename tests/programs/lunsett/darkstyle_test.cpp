// Lunsett's window in the dark style, read from the display: every control is dark and its
// text readable (buttons, group captions, the task list, the group box, edits).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/programs/lunsett/LunsettFixture.h"
#include "tests/support/Contrast.h"

namespace {

TEST(LunsettDarkStyle, LeavesNoControlLightOrUnreadable) {
    test::LunsettFixture f;
    lunsett::TStarterSettings s;
    lunsett::TTaskProperties group(L"Daily");
    group.User = L"user";
    group.AddTask(f.AddTaskFile(L"Daily.buj"), true);
    s.groups.push_back(group);
    f.WriteSettings(s);
    auto p = f.Start(L"Daily /dark");
    HWND main = nullptr;
    ASSERT_TRUE(test::WaitFor([&] { return (main = test::FindTopWindowOfClass(p->Id(), L"TLunsettMainForm")) != nullptr; }, 30000));
    SetForegroundWindow(main);
    std::vector<std::string> findings;
    // The first pictures may be taken before everything was painted.
    test::WaitFor([&] { return (findings = test::UnreadableDarkControls(main)).empty(); }, 10000);
    test::SaveScreenshot(test::BinaryDir() + L"\\lunsett-dark.bmp");
    EXPECT_TRUE(findings.empty()) << test::Lines(findings);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p->Wait(60000), 0);
}

}  // namespace
