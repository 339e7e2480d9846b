// The scheduled-task wizard editing stored tasks: chosen in the picker (with the task starter's
// group dialog), a trigger replaced by one of another kind, an untouched delay kept to the
// second, and a task that follows its program to another folder.
#include "tests/suite/scheduling/SchedulerFixture.h"

#include "platform/runtime/files/FileNameParts.h"
#include "platform/ui/Application.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"
#include "tests/support/Gui.h"

namespace {

using TT = TWinTaskTriggerType;

// Returns only after the button's handler has run, so checks may follow directly.
void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

// Registers tasks directly in the folder and then opens the wizard on them. Each test has one form
// and one driver, so a test that shows the wizard twice needs a second form of its own.
class WizardEdit : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        ui::App().Initialize();
        scheduler_ = Connect();
        wizard_.InitTaskScheduler(scheduler_.get());
    }

    // Registers a task of the running program with one trigger of `type`; its folder index.
    int Register(const std::wstring& name, TT type, const std::function<void(TWinTaskTrigger&)>& set,
                 const std::wstring& program = RunningProgramPath(), const std::wstring& arguments = L"Office  /hide") {
        auto task = NewProgramTask(*scheduler_, program, arguments);
        TWinTaskTrigger* trigger = task->NewTrigger(type);
        trigger->SetStartTime(rtl::EncodeDateTime(2031, 3, 4, 10, 15, 0, 0));
        // An empty function is allowed and leaves the trigger with its type and start time only.
        if (set) set(*trigger);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns the index.
        EXPECT_GE(scheduler_->TaskFolder()->RegisterTask(name, *task, L"", L""), 0);
        scheduler_->TaskFolder()->Refresh();
        return scheduler_->TaskFolder()->IndexOfTask(name);
    }

    // Refreshes first, so the definition is the one last registered. The name must exist, as its
    // index goes straight to GetTask.
    TWinTask& Stored(const std::wstring& name) {
        scheduler_->TaskFolder()->Refresh();
        return scheduler_->TaskFolder()->GetTask(scheduler_->TaskFolder()->IndexOfTask(name))->Definition();
    }

    // Walks the schedule page (`onSchedule`) and the account page to Done.
    void Through(std::function<void()> onSchedule) {
        // The two closing clicks are the same button: Next on the schedule page, then Done on the
        // account page.
        driver_.Then([this, onSchedule](HWND) {
            if (wizard_.tsProgram.Visible()) Click(wizard_.btnNext);
            if (onSchedule) onSchedule();
            Click(wizard_.btnNext);
            Click(wizard_.btnNext);
        });
    }

    // Must stay above the form, which keeps using this pointer and is destroyed first.
    std::unique_ptr<TWinTaskScheduler> scheduler_;
    TTaskScheduleDialog wizard_;
    test::DialogDriver driver_{40000};
};

TEST_F(WizardEdit, WeeklyTurnedMonthlyIsReplacedAndTheNumberNamesTheNewTrigger) {
    // 3 is Sunday 1 + Monday 2, which the form shows as its last and first day boxes.
    const int index = Register(L"Schedule-Office", TT::ttWeekly, [](TWinTaskTrigger& t) { t.SetDaysOfWeek(3); });
    Through([&] {
        EXPECT_EQ(wizard_.rgCycle.ItemIndex(), 1);
        EXPECT_TRUE(wizard_.cbDays[0].Checked());
        EXPECT_TRUE(wizard_.cbDays[6].Checked());
        Click(wizard_.rgCycle.Button(2));
        EXPECT_TRUE(wizard_.pcSteps[2].Visible());
        // Bit 30 is the 31st, not the last-day flag in bit 31, so RunOnLastDayOfMonth must stay
        // false.
        wizard_.ccMonthDays.SetSelected(1u << 30);
    });
    int taskNr = -1, trgNr = -1;
    ASSERT_EQ(wizard_.Execute(index + 1, TCvAction::paSchedule, L"C:\\Plans", L"Office", L"", taskNr, trgNr, false), 1);
    TWinTask& task = Stored(L"Schedule-Office");
    // A trigger cannot change its type, so the weekly one has to go; a count of 2 would mean it
    // was left beside the new one.
    ASSERT_EQ(task.TriggerCount(), 1);
    EXPECT_EQ(trgNr, 0);
    EXPECT_EQ(task.GetTrigger(0)->TriggerType(), TT::ttMonthly);
    EXPECT_EQ(task.GetTrigger(0)->DaysOfMonth(), 1 << 30);
    EXPECT_FALSE(task.GetTrigger(0)->RunOnLastDayOfMonth());
}

TEST_F(WizardEdit, UntouchedRandomDelayIsKeptToTheSecondAndAChangedOneIsWritten) {
    // 43260 s is 12 hours and one minute. The form can show only 12 hours, so writing the
    // displayed value back would lose 60 seconds.
    const int index = Register(L"Schedule-Office", TT::ttTime, [](TWinTaskTrigger& t) { t.SetRandomDelay(43260); });
    Through([&] {
        EXPECT_EQ(wizard_.cbRndUnit.ItemIndex(), 0);
        EXPECT_EQ(wizard_.reRandom.Value(), 12);
    });
    ASSERT_EQ(wizard_.Execute(index + 1, TCvAction::paSchedule, L"C:\\Plans", L"Office", L"", false), 1);
    EXPECT_EQ(Stored(L"Schedule-Office").GetTrigger(0)->RandomDelay(), 43260u);

    TTaskScheduleDialog second;
    second.InitTaskScheduler(scheduler_.get());
    // Queued by hand because Through works on the fixture's own form.
    driver_.Then([&](HWND) {
        Click(second.btnNext);
        second.reRandom.SetValue(11);  // typed: the edit reports the change
        Click(second.btnNext);
        Click(second.btnNext);
    });
    ASSERT_EQ(second.Execute(index + 1, TCvAction::paSchedule, L"C:\\Plans", L"Office", L"", false), 1);
    // Once edited, the displayed value counts: 11 hours, or 39600 s, with the extra minute gone.
    EXPECT_EQ(Stored(L"Schedule-Office").GetTrigger(0)->RandomDelay(), 11u * 3600);
}

TEST_F(WizardEdit, ATaskOfAProgramInAnotherFolderFollowsTheEditingProgram) {
    const std::wstring old = L"C:\\Old place\\" + rtl::ExtractFileName(RunningProgramPath());
    // The folder name contains a space, so the path is registered in quotes.
    const int index = Register(L"Schedule-Office", TT::ttDaily, {}, L"\"" + old + L"\"");
    Through({});
    ASSERT_EQ(wizard_.Execute(index + 1, TCvAction::paSchedule, L"C:\\Plans", L"Office", L"", false), 1);
    std::wstring path = Stored(L"Schedule-Office").GetAction(0)->ExecPath();
    // Quotes around the stored path are optional here; both are cut off before comparing.
    if (path.size() > 1 && path.front() == L'"') path = path.substr(1, path.size() - 2);
    EXPECT_EQ(path, RunningProgramPath());
}

TEST_F(WizardEdit, ThePickerChoosesTheTaskAndTheGroupDialogRenamesIt) {
    Register(L"Starter-Office", TT::ttDaily, {}, RunningProgramPath(), L"Office /force");
    std::wstring shownName, shownLine, shownGroups;
    // `name` and `line` go both ways: they arrive with the stored values, which are kept for the
    // checks below, and leave with the new ones. Returning true accepts the dialog.
    wizard_.SetGroupDialog([&](const std::wstring& title, const std::wstring&, bool showLock, const std::wstring& groups,
                               std::wstring& name, std::wstring& line, const std::wstring& prompt) {
        EXPECT_EQ(title, L"Edit Windows Scheduled Task");
        EXPECT_FALSE(showLock);
        EXPECT_EQ(prompt, L"Next");
        shownName = name;
        shownLine = line;
        shownGroups = groups;
        name = L"Starter-Home";
        line = L"Home /force /end:shutdown";
        return true;
    });
    // The picker is the first window and the wizard the second. The group dialog between them is
    // the callback above, not a window, so it needs no driver step.
    driver_.Then([](HWND picker) {
        HWND edit = test::FindChild(picker, L"Edit task");
        ASSERT_NE(edit, nullptr);
        test::ClickButton(edit);
    });
    driver_.Then([this](HWND) {
        EXPECT_TRUE(wizard_.tsSchedule.Visible());
        // The group dialog takes the place of the program page, so there is nothing to go back to.
        EXPECT_FALSE(wizard_.btnBack.Enabled());
        Click(wizard_.btnNext);
        Click(wizard_.btnNext);
    });
    int taskNr = -1, trgNr = -1;
    // Task number 0 opens the picker instead of naming a task.
    ASSERT_EQ(wizard_.Execute(0, TCvAction::paStarter, L"C:\\Groups", L"", L"Office,Home", taskNr, trgNr, false), 1);
    EXPECT_EQ(shownName, L"Starter-Office");
    EXPECT_EQ(shownLine, L"Office /force");
    EXPECT_EQ(shownGroups, L"Office,Home");
    // A new name registers the edited definition beside the old task.
    EXPECT_TRUE(fake::TaskExists(L"\\Starter-Office"));
    EXPECT_EQ(Stored(L"Starter-Home").GetAction(0)->ExecArguments(), L"Home /force /end:shutdown");
    // The old task must keep its own line, showing that the rename did not write through to it.
    EXPECT_EQ(Stored(L"Starter-Office").GetAction(0)->ExecArguments(), L"Office /force");
}

// With an empty folder there is nothing to pick: a message box is closed with Return and Execute
// gives 7, distinct from the 2 for a cancelled wizard.
TEST_F(WizardEdit, StarterWithoutTasksGives7) {
    driver_.Then([](HWND) { test::PressKey(nullptr, VK_RETURN); });
    EXPECT_EQ(wizard_.Execute(0, TCvAction::paStarter, L"C:\\Groups", L"", L"Office", false), 7);
}

}  // namespace
