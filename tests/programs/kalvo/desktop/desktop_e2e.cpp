// Kalvo's desktop shortcut for a schedule, in a Wine prefix of its own: the suite's shortcut
// dialog offered with the schedule's names, and the link on the user's desktop (replacing an older
// one after the question) starting this program with the quoted schedule name, the options and
// "/interactive".
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/runtime/text/StringList.h"
#include "programs/kalvo/KalvoMain.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/system/WinShell.h"
#include "tests/programs/kalvo/KalvoWindowFixture.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

using KalvoDesktop = KalvoWindowFixture;

TEST_F(KalvoDesktop, TheShortcutStartsThisProgramWithTheQuotedScheduleInteractively) {
    const std::wstring link = AppendPathDelimiter(GetDesktopFolder()) + L"CvSched-Daily.lnk";
    // An older shortcut of the same name is replaced only after the question (answered with its
    // proposed Yes by the message seam).
    ASSERT_TRUE(SUCCEEDED(CreateShellLink(link, L"C:\\windows\\notepad.exe", L"old", L"C:\\", L"old", false)));
    THauptForm form({L"/ini:" + settings});
    std::wstring offered;
    test::DialogDriver driver(60000);
    driver.Then([&](HWND) {
        ASSERT_EQ(form.edName.Text(), L"Daily");
        test::ClickButton(form.btShortcut.Handle());
    });
    driver.Then([&](HWND dialog) {
        offered = test::WindowText(dialog) + L"\n";
        for (HWND edit : test::Children(dialog, L"Edit")) offered += test::WindowText(edit) + L"\n";
        test::PressKey(test::Children(dialog, L"Edit").at(0), VK_RETURN);
        PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    });
    form.ShowModal();
    EXPECT_TRUE(driver.Done());

    EXPECT_NE(offered.find(L"Create desktop shortcut for alternating backup\n"), std::wstring::npos) << test::Narrow(offered);
    EXPECT_NE(offered.find(L"\nCvSched-Daily\n"), std::wstring::npos) << test::Narrow(offered);
    EXPECT_NE(offered.find(L"\nDaily\n"), std::wstring::npos) << test::Narrow(offered);
    EXPECT_NE(Messages().find(L"Replace existing desktop shortcut: CvSched-Daily?"), std::wstring::npos)
        << test::Narrow(Messages());

    std::wstring target, arguments, workDir, description;
    ASSERT_TRUE(ReadShellLink(link, target, arguments, workDir, description));
    EXPECT_TRUE(rtl::SameText(target, RunningProgramPath())) << test::Narrow(target);
    // The quoted name, the options from the dialog (the planner's defaults), then interactive.
    EXPECT_EQ(arguments.rfind(L"\"Daily\" ", 0), 0u) << test::Narrow(arguments);
    EXPECT_NE(arguments.find(L" /hide /logmode:1 /ini:" + settings), std::wstring::npos) << test::Narrow(arguments);
    const std::wstring tail = L" /interactive";
    ASSERT_GE(arguments.size(), tail.size());
    EXPECT_EQ(arguments.substr(arguments.size() - tail.size()), tail);
    EXPECT_TRUE(SameDirName(workDir, form.Planner.JobDir)) << test::Narrow(workDir);
    EXPECT_EQ(description, L"CvSched-Daily");
}

}  // namespace
