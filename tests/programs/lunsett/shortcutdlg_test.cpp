// The group-and-options dialog under real windows: a command line read into the controls and
// written back with the changes, the terminate box offered only before a suspend or shutdown
// action, and OK refused with a message while no group is chosen or the name is missing or
// holds characters a file name may not hold.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "programs/lunsett/dialogs/LsShortcutDlg.h"
#include "tests/programs/lunsett/InProcessWindow.h"
#include "tests/support/Gui.h"

namespace {

using lunsett::TShortcutDialog;

// The helpers drive the controls by window messages. BM_CLICK is sent, not posted, so a button's
// click handling has finished when Click returns and the next line can check its effect. LB_SETSEL
// with TRUE adds one entry to a multiple selection and leaves the other entries as they are.
class ShortcutDialog : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
    static void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }
    static void Select(TShortcutDialog& d, int index) { SendMessageW(d.lbConfigs.Handle(), LB_SETSEL, TRUE, index); }

    // Each test gets a new fixture object, so message texts collected in one test can't reach
    // another.
    test::InProcessMessages messages;
};

// Execute blocks until the dialog closes, so the checks and clicks are queued in the driver
// beforehand and run while the dialog is open. `name` and `line` go in as start values and come
// back changed.
TEST_F(ShortcutDialog, ReadsTheCommandLineAndWritesItBackWithTheChanges) {
    TShortcutDialog dialog;
    std::wstring name = L"Nightly";
    std::wstring line = L"\"my photos\" /force /ini:C:\\Cfg\\ /logmode:1 /suspend:hibernate /term /erractions:3";
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_EQ(dialog.Text(), L"Edit Windows Scheduled Task");
        EXPECT_EQ(dialog.OKBtn.Text(), L"Next");
        EXPECT_EQ(dialog.laName.Text(), L"Name of task:");
        EXPECT_EQ(dialog.edName.Text(), L"Nightly");
        // A wrong count leaves the step here, before the entries are asked for by index.
        ASSERT_EQ(dialog.lbConfigs.Count(), 3);
        EXPECT_FALSE(dialog.lbConfigs.Selected(0));
        // The command line says "my photos" and the list "My Photos": groups are matched without
        // regard to case.
        EXPECT_TRUE(dialog.lbConfigs.Selected(1));
        EXPECT_EQ(dialog.rgAction.ItemIndex(), 3);
        EXPECT_TRUE(dialog.cbTerm.Enabled());
        EXPECT_TRUE(dialog.cbTerm.Checked());
        EXPECT_TRUE(dialog.cbWritelog.Checked());
        EXPECT_FALSE(dialog.cbLockScreen.Visible());
        EXPECT_EQ(dialog.lbIniPath.Text(), L"C:\\Cfg\\");
        // This adds entry 0 to the entry 1 already selected, so both groups appear in the result.
        Select(dialog, 0);
        Click(dialog.rgAction.Button(5));
        Click(dialog.OKBtn);
    });
    ASSERT_TRUE(dialog.Execute(L"Edit Windows Scheduled Task", L"Name of task:", false, L"Daily,\"My Photos\",Weekly", name,
                               line, L"Next"));
    EXPECT_EQ(name, L"Nightly");
    // Groups come out in list order and in the list's spelling, quoted where they hold a space.
    // Button 5 has turned /suspend:hibernate into /end:shutdown, while /ini and /erractions pass
    // through unchanged.
    EXPECT_EQ(line, L"Daily \"My Photos\" /force /ini:C:\\Cfg\\ /logmode:1 /end:shutdown /term /erractions:3");
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ShortcutDialog, OffersTheTerminateBoxOnlyBeforeSuspendOrShutdown) {
    TShortcutDialog dialog;
    std::wstring name = L"Night", line = L"/force /lockscreen";
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_TRUE(dialog.cbLockScreen.Visible());
        EXPECT_TRUE(dialog.cbLockScreen.Checked());
        EXPECT_FALSE(dialog.cbTerm.Enabled());
        Click(dialog.rgAction.Button(2));
        EXPECT_TRUE(dialog.cbTerm.Enabled());
        Click(dialog.cbTerm);
        // Moving to an action without the box must also clear its tick; otherwise /term would end
        // up in the line checked at the end, which has only the /prompt of button 1.
        Click(dialog.rgAction.Button(1));
        EXPECT_FALSE(dialog.cbTerm.Enabled());
        EXPECT_FALSE(dialog.cbTerm.Checked());
        Select(dialog, 0);
        Click(dialog.OKBtn);
    });
    ASSERT_TRUE(dialog.Execute(L"Create Desktop shortcut", L"Name of shortcut:", true, L"Daily", name, line, L""));
    EXPECT_EQ(line, L"Daily /force /lockscreen /prompt");
}

TEST_F(ShortcutDialog, RefusesOkWithoutGroupOrWithoutAValidName) {
    const struct {
        bool selectGroup;
        const wchar_t* name;
        const char* message;
    } cases[] = {
        {false, L"Night", "Please select at least one backup group!"},
        {true, L"", "Please specify a name for this task!"},
        {true, L"Night: full", "\"Night: full\" contains invalid characters (* ? < > : \" / \\ |)!"},
        {true, L"Why?", "\"Why?\" contains invalid characters (* ? < > : \" / \\ |)!"},
    };
    for (const auto& c : cases) {
        TShortcutDialog dialog;
        std::wstring name = c.name, line = L"/force";
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            // Entry 1 is "Weekly"; with no entry selected the group message comes even though the
            // name is valid.
            if (c.selectGroup) Select(dialog, 1);
            // The refused OK leaves the dialog open for the Cancel that follows.
            PostMessageW(dialog.OKBtn.Handle(), BM_CLICK, 0, 0);
            // Posted messages are handled in the order they were queued, after this step has
            // returned. Had OK been accepted, Execute would return true and the check below would
            // fail.
            PostMessageW(dialog.CancelBtn.Handle(), BM_CLICK, 0, 0);
        });
        EXPECT_FALSE(dialog.Execute(L"Create Desktop shortcut", L"Name of shortcut:", true, L"Daily,Weekly", name, line, L""));
        // The fixture is shared by all the passes, so the list may hold just the one text of this
        // pass.
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message}) << c.message;
        // A cancelled dialog must leave the caller's line as it was.
        EXPECT_EQ(line, L"/force");
    }
}

}  // namespace
