// Lunsett's desktop shortcut in a Wine prefix of its own (own_prefix.py), whose desktop is a
// folder of the prefix: the group dialog answered under real windows, the link read back with
// the groups and options it starts, and an existing link replaced after the question.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Application.h"
#include "platform/win32/Com.h"
#include "programs/lunsett/main/LsMainForm.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/system/WinShell.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"
#include "tests/programs/lunsett/InProcessWindow.h"
#include "tests/support/Gui.h"

namespace {


class LunsettDesktop : public test::InProcessLunsett {
protected:
    // Runs "Create Desktop shortcut" choosing group `group` and Shutdown with "terminate".
    void CreateShortcut(lunsett::TMainForm& form, int group) {
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            lunsett::TShortcutDialog& d = form.ShortcutDialog;
            EXPECT_EQ(d.Text(), L"Create Desktop shortcut");
            EXPECT_TRUE(d.cbLockScreen.Visible());
            SendMessageW(d.lbConfigs.Handle(), LB_SETSEL, TRUE, group);
            d.edName.SetText(L"Night backup");
            SendMessageW(d.rgAction.Button(5).Handle(), BM_CLICK, 0, 0);
            SendMessageW(d.cbTerm.Handle(), BM_CLICK, 0, 0);
            SendMessageW(d.OKBtn.Handle(), BM_CLICK, 0, 0);
        });
        form.bbDesktopClick();
        EXPECT_TRUE(driver.Done());
    }
};

TEST_F(LunsettDesktop, CreatesAShortcutThatStartsTheChosenGroupsUnattended) {
    Open(Groups({L"Daily", L"My Photos"}));

    const std::wstring link = GetDesktopFolder() + L"\\Night backup.lnk";
    const std::wstring options = L" /force /ini:" + dir.Path() + L"\\ /logmode:1 /end:shutdown /term";
    w32::ComInit com;
    for (const auto& [group, arguments] : {std::pair{1, L"\"My Photos\"" + options}, std::pair{0, L"Daily" + options}}) {
        CreateShortcut(*form, group);
        std::wstring target, args, workDir, description;
        bool runAs = true;
        ASSERT_HRESULT_SUCCEEDED(ReadShellLinkEx(link, target, args, workDir, description, runAs));
        EXPECT_TRUE(rtl::SameText(target, RunningProgramPath())) << test::Narrow(target);
        EXPECT_EQ(args, arguments);
        EXPECT_EQ(description, L"Night backup");
        EXPECT_FALSE(runAs);
    }
    // The second link replaced the first after the question (answered Yes).
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Replace existing desktop shortcut \"Night backup\"?"});
}

}  // namespace
