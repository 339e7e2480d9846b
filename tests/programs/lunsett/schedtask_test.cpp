// Lunsett's scheduled tasks against the in-memory Task Scheduler, under real windows: a new task
// made through the group dialog and the wizard starts Lunsett with the chosen groups and options;
// editing when Lunsett has no task offers a new one; no scheduler, no wizard.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Application.h"
#include "platform/win32/Com.h"
#include "programs/lunsett/main/LsMainForm.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/doubles/FakeTaskScheduler.h"
#include "tests/programs/lunsett/InProcessWindow.h"
#include "tests/support/Gui.h"

namespace {


// The main form runs inside the test process, so its controls are reached directly and clicks can
// be sent. A test queues its dialog answers in a DialogDriver, then calls the form's command,
// which opens the dialogs and meets those answers in order. What was made is read back from the
// scheduler double, not from the form. The double must be installed and emptied before that, which
// SetUp does.
void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

class LunsettSchedule : public test::InProcessLunsett {
protected:
    void SetUp() override {
        InProcessLunsett::SetUp();
        fake::InstallTaskSchedulerDouble();
        // Empties the double, since the editing test depends on finding no task left by another
        // test.
        fake::ResetTaskScheduler();
    }
    void Open() { InProcessLunsett::Open(Groups({L"Daily", L"My Photos"})); }

    // The group dialog: group 1, the name and Shutdown, then the wizard through to Done.
    void AnswerNewTask(test::DialogDriver& driver) {
        // Only queues the steps, so it must be called before the command that opens the dialogs.
        driver.Then([this](HWND) {
            lunsett::TShortcutDialog& d = form->ShortcutDialog;
            EXPECT_EQ(d.Text(), L"Create Windows Scheduled Task");
            EXPECT_EQ(d.OKBtn.Text(), L"Next");
            EXPECT_FALSE(d.cbLockScreen.Visible());
            // The index counts from 0, so 1 selects "My Photos" and leaves "Daily" out of the
            // arguments.
            SendMessageW(d.lbConfigs.Handle(), LB_SETSEL, TRUE, 1);
            d.edName.SetText(L"Night");
            Click(d.rgAction.Button(5));
            Click(d.OKBtn);
        });
        driver.Then([this](HWND) {
            TTaskScheduleDialog& w = form->TaskScheduleDialog;
            EXPECT_FALSE(w.tsProgram.Visible());
            Click(w.btnNext);
            Click(w.btnNext);
        });
    }

    // As a member it is built before SetUp and destroyed after TearDown, so COM is ready for the
    // whole test.
    w32::ComInit com;
};

TEST_F(LunsettSchedule, ANewTaskStartsLunsettWithTheChosenGroupsUnattended) {
    Open();
    test::DialogDriver driver(40000);
    AnswerNewTask(driver);
    form->bbNewWinTaskClick();
    ASSERT_TRUE(driver.Done());
    std::unique_ptr<TWinTaskScheduler> scheduler;
    ASSERT_EQ(CreateWinTaskScheduler(scheduler), S_OK);
    TWinTaskFolder* folder = scheduler->TaskFolder();
    folder->Refresh();
    // The name typed as "Night" is stored with the prefix "Starter-".
    const int index = folder->IndexOfTask(L"Starter-Night");
    ASSERT_GE(index, 0);
    TWinTask& task = folder->GetTask(index)->Definition();
    ASSERT_EQ(task.IndexOfNextExecAction(0), 0);
    // Only the selected group appears, quoted for its space; /end:shutdown comes from the action
    // button clicked in the dialog.
    EXPECT_EQ(task.GetAction(0)->ExecArguments(),
              L"\"My Photos\" /force /ini:" + dir.Path() + L"\\ /logmode:1 /end:shutdown");
    EXPECT_TRUE(rtl::SameText(task.GetAction(0)->ExecPath(), RunningProgramPath()));
}

TEST_F(LunsettSchedule, EditingWithoutATaskOfLunsettOffersANewOne) {
    Open();
    test::DialogDriver driver(40000);
    AnswerNewTask(driver);
    form->bbEditWinTaskClick();
    ASSERT_TRUE(driver.Done());
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_FALSE(texts.empty());
    // The recorded text holds a line break as a backslash and the letter n, hence the doubled
    // backslash.
    EXPECT_EQ(texts.back(), "No scheduled tasks using Lunsett found!\\nCreate new task?");
    EXPECT_TRUE(fake::TaskExists(L"\\Starter-Night"));
}

TEST_F(LunsettSchedule, WithoutTheSchedulerBothCommandsOnlyReportIt) {
    // Set before the form opens, so it never sees a working scheduler.
    fake::SetServiceState(1);
    Open();
    form->bbNewWinTaskClick();
    form->bbEditWinTaskClick();
    const std::vector<std::string> texts = messages.Texts();
    // One message for each command and no more; no driver is there to answer a dialog.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_FALSE(texts[0].empty());
    fake::SetServiceState(4);
}

}  // namespace
