// Quilmar's desktop shortcut through its window, in a Wine prefix of its own (the link lands on
// the user's desktop): the real quilmar.exe offers the suite's shortcut dialog, and the link it
// makes starts Quilmar with an argument line that reads back to the same profile key. A key that
// would be read as an option gets no link.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/text/CommandLine.h"
#include "platform/runtime/text/StringList.h"
#include "platform/win32/Com.h"
#include "programs/quilmar/tasks/QmOptions.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/system/WinShell.h"
#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/Gui.h"

namespace {

using test::QuilmarFixture;

struct KeyCase {
    const wchar_t* key;
    bool refused;
};

class QuilmarDesktopShortcut : public ::testing::TestWithParam<KeyCase> {};

TEST_P(QuilmarDesktopShortcut, LinkArgumentsReadBackToTheProfileKey) {
    const std::wstring key = GetParam().key;
    QuilmarFixture f;
    f.WriteProfiles({{key, L"k.profile"}});
    f.WriteSettings(key);
    const std::wstring name = L"Backup qm-" + key;
    const std::wstring link = AppendPathDelimiter(GetDesktopFolder()) + name + L".lnk";
    DeleteFileW(link.c_str());

    test::ChildProcess p(f.CommandLine(L""), f.Environment(), f.dir.Path());
    HWND button = nullptr;
    HWND main = test::WaitForMainWindow(p.Id(), f.backupDir, L"Shortcut", button);
    ASSERT_NE(main, nullptr);
    test::ClickButton(button);
    if (GetParam().refused) {
        ASSERT_TRUE(test::WaitUntil([&] { return !f.Messages().empty(); }, 30000));
        EXPECT_EQ(f.Messages()[0].text, L"The profile name \"" + key + L"\" cannot be used for an unattended backup!");
    } else {
        // The shortcut dialog proposes the name; OK takes it.
        HWND dialog = nullptr, ok = nullptr;
        ASSERT_TRUE(test::WaitUntil([&] {
            for (HWND w : test::VisibleWindowsOf(p.Id()))
                if (w != main && (ok = test::FindChild(w, L"OK", L"Button")) != nullptr) dialog = w;
            return dialog != nullptr;
        }, 30000));
        EXPECT_TRUE(test::HasEditWithText(dialog, name));
        test::ClickButton(ok);
        ASSERT_TRUE(test::WaitUntil([&] { return test::FileExists(link); }, 30000));
    }
    ASSERT_TRUE(test::WaitUntil([&] { return test::VisibleWindowsOf(p.Id()).size() == 1; }, 30000));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.Wait(60000), 0);
    if (GetParam().refused) {
        EXPECT_FALSE(test::FileExists(link));
        return;
    }

    w32::ComInit com;
    std::wstring target, arguments, workDir, description;
    ASSERT_TRUE(ReadShellLink(link, target, arguments, workDir, description));
    EXPECT_TRUE(rtl::SameText(target, f.programDir + L"\\quilmar.exe")) << test::Narrow(target);
    const TQmOptions options = ParseQmOptions(rtl::SplitCommandLine(arguments));
    EXPECT_EQ(options.MailProfile, key) << test::Narrow(arguments);
    EXPECT_TRUE(options.Force) << test::Narrow(arguments);
    EXPECT_TRUE(SameDirName(workDir, f.taskDir)) << test::Narrow(workDir);
    EXPECT_EQ(description.rfind(L"Thunderbird mail backup: ", 0), 0u) << test::Narrow(description);
    DeleteFileW(link.c_str());
}

INSTANTIATE_TEST_SUITE_P(Keys, QuilmarDesktopShortcut,
                         ::testing::Values(KeyCase{L"my profile", false},
                                           KeyCase{L"J\u00fcrgen's work \u0141\u00f3d\u017a \u6771\u4eac", false},
                                           KeyCase{L"-end:shutdown", true}));

}  // namespace
