// Lunsett's desktop shortcut in a Wine prefix of its own (own_prefix.py), whose desktop is a
// folder of the prefix: the group dialog answered under real windows, the link read back with
// the groups and options it starts, and an existing link replaced after the question.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Application.h"
#include "platform/win32/Com.h"
#include "programs/lunsett/LsMainForm.h"
#include "suite/core/IniFileUtils.h"
#include "suite/core/InitProg.h"
#include "suite/core/WinShell.h"
#include "suite/scheduling/TaskSchedDlg.h"
#include "tests/programs/lunsett/InProcessMessages.h"
#include "tests/support/Gui.h"

namespace {

using lunsett::TMainForm;
using lunsett::TStarter;

class LunsettDesktop : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }

    // Runs "Create Desktop shortcut" choosing group `group` and Shutdown with "terminate".
    void CreateShortcut(TMainForm& form, int group) {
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

    test::InProcessMessages messages;
};

TEST_F(LunsettDesktop, CreatesAShortcutThatStartsTheChosenGroupsUnattended) {
    test::TempDir dir;
    lunsett::TStarterSettings s;
    s.groups.emplace_back(L"Daily");
    s.groups.emplace_back(L"My Photos");
    auto ini = TUnicodeIniFile::CreateForWrite(dir.File(L"Lunsett.ini"), false);
    lunsett::WriteStarterSettings(*ini, s);
    ini->Commit();
    TStarter starter({L"/ini:" + dir.Path() + L"\\"});
    TMainForm form(starter);
    form.Show();

    const std::wstring link = GetDesktopFolder() + L"\\Night backup.lnk";
    const std::wstring options = L" /force /ini:" + dir.Path() + L"\\ /logmode:1 /end:shutdown /term";
    w32::ComInit com;
    for (const auto& [group, arguments] : {std::pair{1, L"\"My Photos\"" + options}, std::pair{0, L"Daily" + options}}) {
        CreateShortcut(form, group);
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
