// Kalvo names its version as the suite's other programs do: the real kalvo.exe's caption shows
// three fields of its version resource after the word "Version"; the error box of a Task Scheduler
// that cannot be reached begins with the program's title in the same form.
#include <windows.h>

#include <gtest/gtest.h>

#include "programs/kalvo/KalvoMain.h"
#include "suite/core/settings/BuConsts.h"
#include "tests/doubles/FakeTaskScheduler.h"
#include "tests/programs/kalvo/KalvoFixture.h"
#include "tests/programs/kalvo/KalvoWindowFixture.h"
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

using KalvoSchedulerError = KalvoWindowFixture;

TEST_F(KalvoSchedulerError, TheErrorBoxBeginsWithTheProgramsTitle) {
    fake::FailOperation(L"Connect", E_ACCESSDENIED);
    {
        THauptForm form({L"/ini:" + settings});
        form.ShowModal();
    }
    fake::FailOperation(L"Connect", S_OK);
    const std::wstring shown = Messages();
    const std::wstring title = VersionInfo.InternalName + L" - 64-bit (Version " +
                               test::VersionFields(VersionInfo.Version, 3) + L")\\n";
    EXPECT_NE(shown.find(title), std::wstring::npos) << test::Narrow(shown);
}

}  // namespace
