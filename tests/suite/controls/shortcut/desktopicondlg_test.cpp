// The desktop-shortcut dialog under real windows: options into the controls and back, the
// tasks field, the automatic backups, run as administrator, error actions and Cancel.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/ui/Application.h"
#include "suite/controls/shortcut/DesktopIconDlg.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInspector.h"

namespace {

// Runs the shortcut dialog modally with scripted input and checks both what its controls show and
// what it hands back. A test queues handlers on a driver and then calls Execute. The handlers run
// while that call is waiting, and the last one closes the dialog. Name, description, options,
// run-as flag and automatic-backup number go in and come out through the same variables, so they
// are compared after Execute returns. OK or Enter rewrites them, while Cancel must leave them as
// they were.
class DesktopIcon : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
    // The selector is set through a free function and outlives the test body. The lambda installed
    // by the error-action test captures locals by reference, so it must be removed before another
    // test could call it.
    void TearDown() override { SetShortcutErrorActionSelector(nullptr); }
};

// The message is sent, not posted, so the click has been handled by the time this returns and the
// next line can check its effect.
void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

TEST_F(DesktopIcon, OptionsShowInTheControlsAndComeBackUnchanged) {
    TDesktopIconDialog dialog;
    std::wstring name = L"Backup", desc = L"Daily", options = L" /prompt:error /hide /status:ontop /force";
    // -1 for runAs means the choice is not offered: the box stays hidden and -1 comes back. The 7
    // for autoTask is not kept, because no automatic backup gets chosen; OK returns -1.
    int runAs = -1, autoTask = 7;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_EQ(dialog.rgStatus.ItemIndex(), 3);
        EXPECT_TRUE(dialog.cbSplash.Checked());
        EXPECT_FALSE(dialog.cbRunAs.Visible());
        EXPECT_FALSE(dialog.cbParallel.Visible());
        EXPECT_EQ(dialog.edTasks.Text(), L"qm-default.buj");
        EXPECT_FALSE(dialog.bbErrorAction.Enabled());
        SetWindowTextW(dialog.edShortcut.Handle(), L"Mail backup");
        // Enter inside the edit field accepts the dialog, which is why Execute returns true
        // without a click on OK.
        test::PressKey(dialog.edShortcut.Handle(), VK_RETURN);
    });
    ASSERT_TRUE(dialog.Execute(L"Shortcut", L"qm-default.buj", L"", name, desc, options, runAs, autoTask));
    EXPECT_EQ(options, L" /prompt:error /hide /status:ontop /force");
    EXPECT_EQ(name, L"Mail backup");
    EXPECT_EQ(runAs, -1);
    EXPECT_EQ(autoTask, -1);
}

// The task list is split like a command line: the quotes hold "b c.buj" together, giving three
// tasks rather than four. The field shows only the count, and the hint lists the names one per
// line without their quotes.
TEST_F(DesktopIcon, SeveralTasksOfferParallelProcessingWhichHidesTheActionBox) {
    TDesktopIconDialog dialog;
    std::wstring name, desc, options;
    int runAs = 0, autoTask = 0;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_EQ(dialog.edTasks.Text(), L"3 selected tasks");
        EXPECT_EQ(dialog.edTasks.Hint(), L"a.buj\r\nb c.buj\r\nd.buj");
        // One automatic backup is passed to Execute, yet its button stays hidden because several
        // tasks are selected.
        EXPECT_FALSE(dialog.btAutoTask.Visible());
        EXPECT_TRUE(dialog.cbParallel.Visible());
        Click(dialog.cbParallel);
        EXPECT_FALSE(dialog.cbAction.Visible());
        Click(dialog.cbRunAs);
        Click(dialog.OKBtn);
    });
    ASSERT_TRUE(dialog.Execute(L"Shortcut", L"a.buj \"b c.buj\" d.buj", L"\"1: Daily\"", name, desc, options, runAs,
                               autoTask));
    // /prompt:delay and /hide come from the dialog's starting state; only /parallel stems from a
    // click. The run-as choice is not part of the option line but returns in runAs, here 0 turned
    // into 1.
    EXPECT_EQ(options, L" /prompt:delay /parallel /hide");
    EXPECT_EQ(runAs, 1);
}

TEST_F(DesktopIcon, AutomaticBackupSetsTasksAndDescriptionAndNoneRestoresThem) {
    TDesktopIconDialog dialog;
    std::wstring name = L"n", desc = L"My description", options;
    int runAs = -1, autoTask = -1;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_TRUE(dialog.btAutoTask.Visible());
        // Two backups give five entries. For the backup entries the number is the index less one:
        // index 1 gives 0, index 2 gives 1 and index 3 gives 2. The last entry, "None", gives -1.
        ASSERT_EQ(dialog.cbAutoTask.Count(), 5);
        dialog.cbAutoTask.SetItemIndex(3);  // "2: Weekly"
        // Setting the index from code makes a combo box send no notification, so the test sends
        // CBN_CLOSEUP itself, the way the control reports that its list has closed.
        SendMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(dialog.cbAutoTask.Id(), CBN_CLOSEUP),
                     reinterpret_cast<LPARAM>(dialog.cbAutoTask.Handle()));
        EXPECT_EQ(dialog.AutoTaskNr, 2);
        EXPECT_EQ(dialog.edTasks.Text(), L"Automatic backup 2: Weekly");
        EXPECT_EQ(dialog.edDescription.Text(), L"Automatic backup 2: Weekly");
        EXPECT_FALSE(dialog.cbAction.Visible());
        dialog.cbAutoTask.SetItemIndex(1);
        SendMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(dialog.cbAutoTask.Id(), CBN_CLOSEUP),
                     reinterpret_cast<LPARAM>(dialog.cbAutoTask.Handle()));
        EXPECT_EQ(dialog.AutoTaskNr, 0);
        dialog.cbAutoTask.SetItemIndex(4);  // "None"
        SendMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(dialog.cbAutoTask.Id(), CBN_CLOSEUP),
                     reinterpret_cast<LPARAM>(dialog.cbAutoTask.Handle()));
        EXPECT_EQ(dialog.AutoTaskNr, -1);
        // The dialog has to remember the caller's task and description while a backup is chosen,
        // since both fields were overwritten above and must now show the old texts again.
        EXPECT_EQ(dialog.edTasks.Text(), L"task.buj");
        EXPECT_EQ(dialog.edDescription.Text(), L"My description");
        EXPECT_TRUE(dialog.cbAction.Visible());
        dialog.cbAutoTask.SetItemIndex(2);
        SendMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(dialog.cbAutoTask.Id(), CBN_CLOSEUP),
                     reinterpret_cast<LPARAM>(dialog.cbAutoTask.Handle()));
        Click(dialog.OKBtn);
    });
    ASSERT_TRUE(dialog.Execute(L"Shortcut", L"task.buj", L"\"1: Daily\",\"2: Weekly\"", name, desc, options, runAs, autoTask));
    // The last choice was index 2, so number 1 comes back together with the description made from
    // its entry.
    EXPECT_EQ(autoTask, 1);
    EXPECT_EQ(desc, L"Automatic backup 1: Daily");
}

// The list of automatic backups lies over the end of the task field: it is seen only while the
// gear button has it dropped down, and the form at rest passes the inspector.
TEST_F(DesktopIcon, AutomaticBackupListShowsOnlyWhileDroppedDown) {
    TDesktopIconDialog dialog;
    std::wstring name = L"n", desc = L"d", options;
    int runAs = -1, autoTask = -1;
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        EXPECT_FALSE(IsWindowVisible(dialog.cbAutoTask.Handle()));
        // The task field ends five scaled units before the gear button, so the hidden list takes
        // no room from the layout at rest.
        EXPECT_EQ(dialog.edTasks.Left() + dialog.edTasks.Width(), dialog.btAutoTask.Left() - dialog.Scale(5));
        test::InspectOptions look;
        look.pixelRules = false;
        EXPECT_EQ(test::ReportFindings(test::InspectWindow(hwnd, look), test::KnownFindings()), 0);
        Click(dialog.btAutoTask);
        EXPECT_TRUE(IsWindowVisible(dialog.cbAutoTask.Handle()));
        EXPECT_TRUE(SendMessageW(dialog.cbAutoTask.Handle(), CB_GETDROPPEDSTATE, 0, 0));
        SendMessageW(dialog.cbAutoTask.Handle(), CB_SETCURSEL, 2, 0);  // "1: Daily"
        // Closing a dropped list makes the combo box send CBN_CLOSEUP on its own. This covers the
        // real path, where the test above sends the notification by hand.
        SendMessageW(dialog.cbAutoTask.Handle(), CB_SHOWDROPDOWN, FALSE, 0);
        EXPECT_FALSE(IsWindowVisible(dialog.cbAutoTask.Handle()));
        EXPECT_EQ(dialog.edTasks.Text(), L"Automatic backup 1: Daily");
        EXPECT_EQ(test::ReportFindings(test::InspectWindow(hwnd, look), test::KnownFindings()), 0);
        Click(dialog.OKBtn);
    });
    ASSERT_TRUE(dialog.Execute(L"Shortcut", L"task.buj", L"\"1: Daily\",\"2: Weekly\"", name, desc, options, runAs, autoTask));
    EXPECT_EQ(autoTask, 1);
}

TEST_F(DesktopIcon, ActionWithErrorMaskAndUntickedChangeableBox) {
    std::wstring askedFor;
    // Stands in for the real selector. It receives the name of the chosen action and the current
    // mask, 0 at first; returning true accepts the changed mask, and 5 then appears as
    // /erractions:5.
    SetShortcutErrorActionSelector([&](POINT, const std::wstring& action, int& mask) {
        askedFor = action;
        EXPECT_EQ(mask, 0);
        mask = 5;
        return true;
    });
    TDesktopIconDialog dialog;
    std::wstring name, desc, options;
    int runAs = -1, autoTask = -1;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // Index 5 is Shutdown, as the hint and the /end:shutdown option show. Choosing it is what
        // enables the error button, which was disabled without an end action in the first test.
        Click(dialog.rbAction[5]);
        EXPECT_TRUE(dialog.bbErrorAction.Enabled());
        EXPECT_EQ(dialog.bbErrorAction.Hint(), L"Disable Shutdown on errors");
        Click(dialog.bbErrorAction);
        // The box starts ticked, so this click clears it and adds /noaction.
        Click(dialog.cbAction);
        Click(dialog.OKBtn);
    });
    ASSERT_TRUE(dialog.Execute(L"Shortcut", L"t.buj", L"", name, desc, options, runAs, autoTask));
    EXPECT_EQ(askedFor, L"Shutdown");
    EXPECT_EQ(options, L" /prompt:delay /hide /noaction /end:shutdown /erractions:5");
}

// The first handler gets the dialog and presses F11; the second gets the box which that key opens.
// The box's own text and its children's are collected, so the test does not depend on which window
// carries the label.
TEST_F(DesktopIcon, F11DescribesAFieldWithoutHintByItsLabel) {
    TDesktopIconDialog dialog;
    std::wstring name = L"Backup", desc = L"Daily", options, texts;
    int runAs = -1, autoTask = -1;
    test::DialogDriver driver;
    driver
        .Then([&](HWND) {
            dialog.edShortcut.SetFocus();
            test::PressKey(dialog.edShortcut.Handle(), VK_F11);
        })
        .Then([&](HWND box) {
            texts = test::WindowText(box) + L"\n";
            for (HWND child : test::Children(box)) texts += test::WindowText(child) + L"\n";
            test::PressKey(nullptr, VK_SPACE);
            // Posted so that this handler can return before the dialog closes. WM_CLOSE counts as
            // Cancel, hence the false from Execute.
            PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
        });
    EXPECT_FALSE(dialog.Execute(L"Shortcut", L"qm-default.buj", L"", name, desc, options, runAs, autoTask));
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(texts.find(L"Name of desktop shortcut:"), std::wstring::npos) << test::Narrow(texts);
}

// Goes through the free function, which gives no access to the dialog object, so the field to
// change is found as the first Edit child. Even autoTask keeps its 3 here, although OK resets an
// unused number to -1.
TEST_F(DesktopIcon, CancelLeavesEverything) {
    std::wstring name = L"n", desc = L"d", options = L" /end:restart";
    int runAs = 0, autoTask = 3;
    test::DialogDriver driver;
    driver.Then([](HWND hwnd) {
        SetWindowTextW(test::Children(hwnd, L"Edit").front(), L"changed");
        test::PressKey(nullptr, VK_ESCAPE);
    });
    EXPECT_FALSE(EditDesktopShortcut(L"S", L"t.buj", L"", name, desc, options, runAs, autoTask));
    EXPECT_EQ(name, L"n");
    EXPECT_EQ(desc, L"d");
    EXPECT_EQ(options, L" /end:restart");
    EXPECT_EQ(runAs, 0);
    EXPECT_EQ(autoTask, 3);
}

}  // namespace
