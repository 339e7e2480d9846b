// Kalvo names its version as the suite's other programs do: the real kalvo.exe's caption shows
// three fields of its version resource after the word "Version".
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/programs/kalvo/KalvoFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Gui.h"
#include "tests/support/VersionResource.h"

namespace {

TEST(KalvoVersion, TheCaptionShowsThreeFieldsOfTheResourcesVersion) {
    test::KalvoFixture f;
    f.WriteSettings({{.name = L"Daily"}});
    const std::wstring version = test::FileVersionOf(f.programDir + L"\\kalvo.exe");
    ASSERT_FALSE(version.empty());
    test::TempDir scheduler;
    test::ChildProcess kalvo(L"\"" + f.programDir + L"\\kalvo.exe\" \"/ini:" + f.settingsFile + L"\"",
                             {{L"SUITE_TASK_SCHEDULER", scheduler.Path()}, {L"SUITE_MSG_JOURNAL", f.messageJournal}},
                             f.dir.Path());
    HWND main = nullptr;
    ASSERT_TRUE(test::WaitForCondition([&] { return (main = test::FindProcessWindow(kalvo.Id(), L"THauptForm")) != nullptr; },
                                       60000));
    EXPECT_EQ(test::WindowText(main),
              L"Configure backup schedules - 64-bit (Version " + test::VersionFields(version, 3) + L")");
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(kalvo.Wait(60000), 0);
}

}  // namespace
