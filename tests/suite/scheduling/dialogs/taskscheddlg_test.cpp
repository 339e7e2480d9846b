// The scheduled-task wizard against the in-memory Task Scheduler under real windows: new tasks
// of every trigger kind created through the pages and read back, an existing task edited
// without losing what the user left alone, logon failures, refused names, a missing scheduler
// and the button row under the German "Done".
#include "tests/suite/scheduling/SchedulerFixture.h"

#include <oleauto.h>

#include "platform/runtime/files/FileNameParts.h"
#include "platform/ui/Application.h"
#include "suite/scheduling/service/WinTaskTimes.h"
#include "suite/scheduling/tasks/TaskQueries.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"
#include "tests/programs/german/GermanTexts.h"
#include "tests/support/Gui.h"

namespace {

using TT = TWinTaskTriggerType;

// The click is sent, not posted, so its handler has finished on return and the next line can check
// the page it switched to.
void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

class Wizard : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        ui::App().Initialize();
        scheduler_ = Connect();
        Renew();
    }

    // Each schedule page with a start time has its own date and time picker. Filling all five
    // pairs spares the caller from knowing which one the chosen cycle shows.
    void SetStart(rtl::TDateTime value) {
        for (size_t i = 0; i < 5; ++i) {
            wizard_->dpStart[i].SetDateTime(value);
            wizard_->tpStart[i].SetDateTime(value);
        }
    }

    // From the program page through the schedule (where `onSchedule` sets the page) and the
    // account page (`onAccount`) to Done.
    void Through(std::function<void()> onSchedule, std::function<void()> onAccount = {}) {
        // The step is only queued here and runs while Execute shows the wizard, so Through must be
        // called before Execute. The callbacks are captured by copy because this call has returned
        // by then; whatever they refer to must live until Execute is over.
        driver_->Then([this, onSchedule, onAccount](HWND) {
            // The wizard does not start on the program page in every mode, so Next is clicked only
            // when that page is showing.
            if (wizard_->tsProgram.Visible()) Click(wizard_->btnNext);
            EXPECT_TRUE(wizard_->tsSchedule.Visible());
            if (onSchedule) onSchedule();
            Click(wizard_->btnNext);
            EXPECT_TRUE(wizard_->pcSteps[5].Visible());
            EXPECT_EQ(wizard_->btnNext.Text(), L"Done");
            if (onAccount) onAccount();
            Click(wizard_->btnNext);
        });
    }

    // A step that closes the next message box with its default button.
    void AcceptMessage(std::wstring* text = nullptr) {
        // The text is written while Execute runs, so the string behind the pointer must outlive
        // that call.
        driver_->Then([text](HWND box) {
            if (text) {
                // The children of a message box include its button as well as the message. Keeping
                // the longest text picks the message, provided the string starts out empty.
                for (HWND child : test::Children(box))
                    if (test::WindowText(child).size() > text->size()) *text = test::WindowText(child);
            }
            test::PressKey(nullptr, VK_RETURN);
        });
    }

    // Refreshes the folder before the lookup, so that a task the wizard has just registered is
    // found. Gives null when no task has that name.
    TWinRegisteredTask* Registered(const std::wstring& name) {
        scheduler_->TaskFolder()->Refresh();
        const int index = scheduler_->TaskFolder()->IndexOfTask(name);
        return index < 0 ? nullptr : scheduler_->TaskFolder()->GetTask(index);
    }

    // Declared before the form, which gets a raw pointer to it: members are destroyed in reverse
    // order, so the scheduler outlives the form.
    std::unique_ptr<TWinTaskScheduler> scheduler_;
    // The programs keep one form; a test run that shows it twice makes a new one (the harness
    // drives each dialog window once).
    void Renew() {
        // The old form goes before the new driver watches for dialogs.
        wizard_.reset();
        // Reset on its own line because the assignment below would build the new driver before
        // destroying the old one, leaving two alive at once.
        driver_.reset();
        driver_ = std::make_unique<test::DialogDriver>(30000);
        wizard_ = std::make_unique<TTaskScheduleDialog>();
        wizard_->InitTaskScheduler(scheduler_.get());
    }
    std::unique_ptr<TTaskScheduleDialog> wizard_;
    std::unique_ptr<test::DialogDriver> driver_;
};

// One row of the trigger table. `cycle` is the button index in the cycle group, `set` fills in the
// page while the wizard is open, and `check` looks at the trigger read back after registration.
// The two monthly rows share cycle 2 because one page yields either trigger type.
struct KindCase {
    const char* name;
    int cycle;
    TT type;
    std::function<void(TTaskScheduleDialog&)> set;
    std::function<void(TWinTaskTrigger&)> check;
};

// Each row gets a fresh form but the same scheduler. The wizard runs to Done, then the task is
// fetched from the folder and its definition, action and single trigger are compared with what was
// entered.
TEST_F(Wizard, NewTaskOfEveryTriggerKindIsReadBackWithItsProperties) {
    // The 42 seconds are there to be dropped: the pickers receive 10:15:42 and the trigger is
    // expected to start at 10:15:00.
    const rtl::TDateTime start = rtl::EncodeDateTime(2031, 3, 4, 10, 15, 42, 0);
    const rtl::TDateTime written = rtl::EncodeDateTime(2031, 3, 4, 10, 15, 0, 0);
    const KindCase cases[] = {
        {"daily", 0, TT::ttDaily,
         [](TTaskScheduleDialog& w) {
             Click(w.rbSkipDays);
             w.reDays.SetValue(3);
         },
         [](TWinTaskTrigger& t) { EXPECT_EQ(t.DaysInterval(), 3); }},
        {"weekly", 1, TT::ttWeekly,
         [](TTaskScheduleDialog& w) {
             w.reWeeks.SetValue(2);
             // The check boxes run from Monday, so index 6 is Sunday. Monday is already checked on
             // a new task, and the trigger's mask counts from Sunday: Sunday 1 + Monday 2 = 3.
             Click(w.cbDays[6]);
         },
         [](TWinTaskTrigger& t) {
             EXPECT_EQ(t.WeeksInterval(), 2);
             EXPECT_EQ(t.DaysOfWeek(), 3);
         }},
        {"monthly", 2, TT::ttMonthly,
         [](TTaskScheduleDialog& w) {
             // Bit n stands for day n + 1, so these are the 1st and the 15th; bit 31 is the last
             // day of the month, whatever its number.
             w.ccMonthDays.SetSelected((1u << 0) | (1u << 14) | (1u << 31));
             // All months start checked, so this click takes February (bit 1, value 2) away and
             // leaves 4095 - 2.
             Click(w.cbMonths[1]);
         },
         [](TWinTaskTrigger& t) {
             // Compared as unsigned because bit 31 makes the signed mask negative.
             EXPECT_EQ(static_cast<std::uint32_t>(t.DaysOfMonth()), (1u << 0) | (1u << 14) | (1u << 31));
             EXPECT_TRUE(t.RunOnLastDayOfMonth());
             EXPECT_EQ(t.MonthsOfYear(), 4095 - 2);
         }},
        {"monthly day of week", 2, TT::ttMonthlyDow,
         [](TTaskScheduleDialog& w) {
             Click(w.rbSpecialday);
             w.ccMonthStart.SetSelected(2);
             // Bits 5 and 6 are Saturday and Sunday in the list that starts on Monday. The
             // trigger's mask starts on Sunday, so it reads 64 + 1 = 65.
             w.ccWeekdays.SetSelected((1u << 5) | (1u << 6));
         },
         [](TWinTaskTrigger& t) {
             EXPECT_EQ(t.WeeksOfMonth(), 2);
             EXPECT_EQ(t.DaysOfWeek(), 65);
             EXPECT_EQ(t.MonthsOfYear(), 4095);
         }},
        {"one time", 3, TT::ttTime,
         [](TTaskScheduleDialog& w) {
             Click(w.cbRandom);
             // The unit is left at its preset, seconds, so 90 comes back as 90.
             w.reRandom.SetValue(90);
         },
         [](TWinTaskTrigger& t) { EXPECT_EQ(t.RandomDelay(), 90u); }},
        {"logon", 4, TT::ttLogon,
         [](TTaskScheduleDialog& w) {
             EXPECT_TRUE(w.laUser.Visible());
             // Only the box is ticked; the expected 30 seconds are the form's preset value.
             Click(w.cbDelay);
         },
         [](TWinTaskTrigger& t) {
             EXPECT_EQ(t.Delay(), 30u);
             EXPECT_FALSE(t.LogonUserId().empty());
         }},
        {"wake up", 5, TT::ttEvent,
         [](TTaskScheduleDialog& w) {
             EXPECT_TRUE(w.btEventEdit.Visible());
             Click(w.cbActivate);
         },
         [](TWinTaskTrigger& t) {
             // The whole part of a TDateTime counts days, so a value below 1 carries no calendar
             // date: this kind does not take the start time set on the pickers.
             EXPECT_LT(t.StartTime(), 1);
             EXPECT_NE(t.Subscription().find(L"EventID=107 or EventID=507"), std::wstring::npos);
         }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        // All rows register in one folder, so each name must be unique. The cycle number alone
        // would give both monthly rows "Office-2"; the suffix makes the second "Office-2d".
        const std::wstring name = L"Office-" + std::to_wstring(c.cycle) + (c.type == TT::ttMonthlyDow ? L"d" : L"");
        Through([&] {
            // The cycle is chosen first because it decides which page the row's `set` then works
            // on.
            Click(wizard_->rgCycle.Button(c.cycle));
            SetStart(start);
            c.set(*wizard_);
        });
        // Starting values that are not valid indexes, so a number Execute failed to write would
        // show.
        int taskNr = -9, trgNr = -9;
        // The first argument selects the mode: -1 creates a task, 0 opens the picker, and a
        // positive number edits the task at that index plus one. A result of 1 means the task was
        // registered.
        ASSERT_EQ(wizard_->Execute(-1, TCvAction::paSchedule, L"C:\\Plans", name, L"/mode", taskNr, trgNr, false), 1);
        EXPECT_EQ(trgNr, 0);
        TWinRegisteredTask* task = Registered(L"Schedule-" + name);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(taskNr, task->TaskIndex() >= 0 ? task->TaskIndex() : taskNr);
        TWinTask& definition = task->Definition();
        EXPECT_EQ(definition.UserData(), L"Schedule-" + name);
        EXPECT_EQ(definition.LogonType(), TLogonType::ltToken);
        EXPECT_TRUE(definition.Settings().DisallowOnBatteries());
        EXPECT_TRUE(definition.Settings().StopOnBatteries());
        ASSERT_EQ(definition.IndexOfNextExecAction(0), 0);
        // The caller's line decides the switches; "/mode" names the kind and is not written again.
        EXPECT_EQ(definition.GetAction(0)->ExecArguments(), name + L"  /prompt:delay /wait:3");
        EXPECT_EQ(rtl::ExtractFileName(definition.GetAction(0)->ExecPath()), rtl::ExtractFileName(RunningProgramPath()));
        ASSERT_EQ(definition.TriggerCount(), 1);
        TWinTaskTrigger& trigger = *definition.GetTrigger(0);
        EXPECT_EQ(trigger.TriggerType(), c.type);
        EXPECT_TRUE(trigger.Enabled());
        // The event trigger has no start date to compare; its own check covers that.
        if (c.type != TT::ttEvent) {
            EXPECT_DOUBLE_EQ(trigger.StartTime(), written);
        }
        // Zero means no end and no repetition, neither of which was asked for.
        EXPECT_EQ(trigger.EndTime(), 0);
        EXPECT_EQ(trigger.Interval(), 0u);
        c.check(trigger);
        EXPECT_EQ(wizard_->edPwd.Text(), L"");
    }
}

// Stores a trigger with values the wizard could easily round or drop, changes a single month, and
// expects everything else to come back exactly.
TEST_F(Wizard, EditKeepsWhatTheUserDidNotTouch) {
    auto task = NewProgramTask(*scheduler_, RunningProgramPath(), L"Office  /hide /prompt:delay /wait:3");
    task->SetUserData(L"Schedule-Office");
    TWinTaskTrigger* trigger = task->NewTrigger(TT::ttMonthly);
    trigger->SetDaysOfMonth(static_cast<std::int32_t>((1u << 4) | (1u << 31)));
    trigger->SetMonthsOfYear(4095);
    // None of these fits a larger unit neatly: 90 s is a minute and a half, 3700 s is 61 minutes
    // 40 seconds, and 1500 minutes is 25 hours. Rounding on the way through the form would change
    // them.
    trigger->SetInterval(90);
    trigger->SetDuration(3700);
    trigger->SetExecutionTimeLimit(1500 * 60);
    // The boundaries are written straight to the COM trigger because a TDateTime has no room for
    // the +05:00 offset. The setters take the strings as input only, so they are freed here.
    BSTR startText = SysAllocString(L"2031-03-04T10:15:42+05:00");
    BSTR endText = SysAllocString(L"2032-01-02T03:04:05+05:00");
    ASSERT_EQ(trigger->TaskTrigger()->put_StartBoundary(startText), S_OK);
    ASSERT_EQ(trigger->TaskTrigger()->put_EndBoundary(endText), S_OK);
    SysFreeString(startText);
    SysFreeString(endText);
    ASSERT_GE(scheduler_->TaskFolder()->RegisterTask(L"Schedule-Office", *task, L"", L""), 0);
    scheduler_->TaskFolder()->Refresh();
    const int index = scheduler_->TaskFolder()->IndexOfTask(L"Schedule-Office");

    Through([&] {
        EXPECT_EQ(wizard_->rgCycle.ItemIndex(), 2);
        EXPECT_TRUE(wizard_->ccMonthDays.IsChecked(31));
        EXPECT_EQ(wizard_->laTrigger.Text(), L"1st Schedule");
        Click(wizard_->cbMonths[11]);  // one thing changed: December off
    });
    int taskNr = -1, trgNr = -1;
    // Tasks are numbered from 1 in this argument, hence index + 1. The empty line argument leaves
    // the stored command line as it was.
    ASSERT_EQ(wizard_->Execute(index + 1, TCvAction::paSchedule, L"C:\\Plans", L"Office", L"", taskNr, trgNr, false), 1);
    TWinRegisteredTask* stored = Registered(L"Schedule-Office");
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Definition().TriggerCount(), 1);
    TWinTaskTrigger& t = *stored->Definition().GetTrigger(0);
    // Read as raw text, since a parsed time would hide a lost offset.
    EXPECT_EQ(fake::TaskTriggerText(L"\\Schedule-Office", 0, L"StartBoundary"), L"2031-03-04T10:15:42+05:00");
    EXPECT_EQ(fake::TaskTriggerText(L"\\Schedule-Office", 0, L"EndBoundary"), L"2032-01-02T03:04:05+05:00");
    EXPECT_EQ(t.Interval(), 90u);
    EXPECT_EQ(t.Duration(), 3700u);
    EXPECT_EQ(t.ExecutionTimeLimit(), 1500u * 60);
    EXPECT_TRUE(t.RunOnLastDayOfMonth());
    EXPECT_EQ(static_cast<std::uint32_t>(t.DaysOfMonth()), (1u << 4) | (1u << 31));
    // December is bit 11, so 4095 - 2048 = 2047.
    EXPECT_EQ(t.MonthsOfYear(), 2047);
    EXPECT_EQ(stored->Definition().GetAction(0)->ExecArguments(), L"Office  /hide /prompt:delay /wait:3");
}

// Runs the wizard twice for the same task name. The refused logon must give 4 and register
// nothing; the second run with the right password gives 1.
TEST_F(Wizard, WrongPasswordGives4AndTheNextRunRegisters) {
    fake::AddAccount(L"bob", L"right");
    for (const wchar_t* password : {L"wrong", L"right"}) {
        Renew();
        Through({}, [&, password] {
            Click(wizard_->rbAnyUser);
            EXPECT_TRUE(wizard_->edPwd.Visible());
            SetWindowTextW(wizard_->edUser.Handle(), L"bob");
            SetWindowTextW(wizard_->edPwd.Handle(), password);
        });
        // Queued after the wizard step because the box appears after Done is clicked. Only the
        // refused password brings one up.
        if (std::wstring(password) == L"wrong") AcceptMessage();
        const int result = wizard_->Execute(-1, TCvAction::paSchedule, L"C:\\Plans", L"Home", L"", false);
        EXPECT_EQ(result, std::wstring(password) == L"wrong" ? 4 : 1);
        // The password must not stay in the form after either outcome.
        EXPECT_EQ(wizard_->edPwd.Text(), L"");
        if (result == 4) {
            EXPECT_FALSE(fake::TaskExists(L"\\Schedule-Home"));
        }
    }
    EXPECT_EQ(fake::TaskUser(L"\\Schedule-Home"), L"bob");
    EXPECT_EQ(fake::TaskLogonType(L"\\Schedule-Home"), TASK_LOGON_PASSWORD);
}

// In German "Done" reads "Fertig stellen": on the last page the button grows to its caption,
// the row keeps its right end and its gaps (Back moves left), and on the way back "Weiter" has
// the designed width again.
TEST_F(Wizard, GermanDoneGrowsToItsCaptionAndNextIsDesignedAgainOnTheWayBack) {
    // The language is switched before Renew because the form built in SetUp already has its
    // English captions.
    german_test::GermanScope german;
    Renew();
    TTaskScheduleDialog& w = *wizard_;
    // Checks the row from right to left: Cancel ends 10 scaled units before the client edge, and
    // each neighbour ends 5 before the next button. If Next grows by 30, Back must therefore move
    // left by 30.
    const auto expectRow = [&w](const char* page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(w.btnCancel.Left() + w.btnCancel.Width(), w.ClientSize().cx - w.Scale(10));
        EXPECT_EQ(w.btnNext.Left() + w.btnNext.Width() + w.Scale(5), w.btnCancel.Left());
        EXPECT_EQ(w.btnBack.Left() + w.btnBack.Width() + w.Scale(5), w.btnNext.Left());
        EXPECT_GE(w.btnNext.Width(), w.btnNext.FitWidth());
    };
    driver_->Then([&](HWND hwnd) {
        Click(w.btnNext);
        Click(w.btnNext);
        ASSERT_TRUE(w.pcSteps[5].Visible());
        EXPECT_EQ(w.btnNext.Text(), L"Fertig stellen");
        EXPECT_GT(w.btnNext.Width(), w.Scale(100));
        expectRow("last page");
        EXPECT_EQ(german_test::InspectDrawn(hwnd), 0);
        Click(w.btnBack);
        EXPECT_EQ(w.btnNext.Text(), L"Weiter");
        EXPECT_EQ(w.btnNext.Width(), w.Scale(100));
        expectRow("schedule page");
        // Cancelling gives the result 2 that is expected from Execute below.
        Click(w.btnCancel);
    });
    EXPECT_EQ(w.Execute(-1, TCvAction::paSchedule, L"C:\\Plans", L"Office", L"", false), 2);
}

TEST_F(Wizard, GeneratedNamesLoseRefusedCharacters) {
    Through({});
    ASSERT_EQ(wizard_->Execute(-1, TCvAction::paSchedule, L"C:\\Plans", L"Group\\A:B", L"", false), 1);
    EXPECT_TRUE(fake::TaskExists(L"\\Schedule-Group_A_B"));
    // Only the task name is cleaned, with the backslash and the colon each becoming an underscore;
    // the user data keeps the name as the caller gave it.
    EXPECT_EQ(Registered(L"Schedule-Group_A_B")->Definition().UserData(), L"Schedule-Group\\A:B");
}

// This action asks for a name, so three windows are answered in the order queued: the input, the
// refusal message, and the input again, now holding the refused text.
TEST_F(Wizard, AskedNameWithAColonIsRefusedAndCancelCreatesNothing) {
    driver_->Then([](HWND input) {
        std::vector<HWND> edits = test::Children(input, L"Edit");
        ASSERT_FALSE(edits.empty());
        EXPECT_EQ(test::WindowText(edits[0]), L"Quilmar-Office");
        SetWindowTextW(edits[0], L"bad:name");
        test::PressKey(nullptr, VK_RETURN);
    });
    AcceptMessage();
    driver_->Then([](HWND input) {
        // Asked again after the refusal.
        EXPECT_EQ(test::WindowText(test::Children(input, L"Edit")[0]), L"bad:name");
        test::PressKey(nullptr, VK_ESCAPE);
    });
    EXPECT_EQ(wizard_->Execute(-1, TCvAction::paQmBackup, L"C:\\Mail", L"Office", L"/force", false), 2);
    scheduler_->TaskFolder()->Refresh();
    EXPECT_EQ(scheduler_->TaskFolder()->TaskCount(), 0);
}

// The service is stopped after SetUp has connected, so only the new connection fails. A separate
// form is used because the fixture's form already has a working scheduler.
TEST_F(Wizard, WithoutSchedulerTheMessageIsShownAndTheResultIs2) {
    fake::SetServiceState(SERVICE_STOPPED);
    std::unique_ptr<TWinTaskScheduler> none;
    const HRESULT hr = CreateWinTaskScheduler(none);
    EXPECT_EQ(hr, kTaskServiceNotRunning);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(GetTaskSchedErrorMessage(hr).find(L"Error on connecting to Windows Task Scheduler:"), std::wstring::npos);
    TTaskScheduleDialog wizard;
    wizard.InitTaskScheduler(none.get());
    std::wstring message;
    AcceptMessage(&message);
    EXPECT_EQ(wizard.Execute(-1, TCvAction::paSchedule, L"C:\\Plans", L"Office", L"", false), 2);
    EXPECT_EQ(message, L"Scheduled tasks are not available on this computer!");
}

// The first Execute ends in a message box without showing the wizard, which is why the same form
// can be used again for the second.
TEST_F(Wizard, TaskNumberOutsideTheFolderGives2AndTriggerBeyondAddsOne) {
    std::wstring message;
    AcceptMessage(&message);
    EXPECT_EQ(wizard_->Execute(5, TCvAction::paSchedule, L"C:\\Plans", L"Office", L"", false), 2);
    EXPECT_FALSE(message.empty());

    auto task = NewProgramTask(*scheduler_, RunningProgramPath(), L"Office /hide");
    task->NewTrigger(TT::ttDaily);
    ASSERT_GE(scheduler_->TaskFolder()->RegisterTask(L"Schedule-Office", *task, L"", L""), 0);
    scheduler_->TaskFolder()->Refresh();
    Through({});
    int taskNr = 0, trgNr = 0;
    // Trigger 7 does not exist in a task with one trigger, so a new one is appended and its index,
    // 1, is reported.
    EXPECT_EQ(wizard_->Execute(1, 7, TCvAction::paSchedule, L"C:\\Plans", L"Office", L"", taskNr, trgNr, false), 1);
    EXPECT_EQ(trgNr, 1);
    EXPECT_EQ(fake::TaskTriggerCount(L"\\Schedule-Office"), 2);
}

TEST(WizardHelpers, DayMasksDelaysNamesAndFailures) {
    // Sunday is bit 0 in the trigger's mask and bit 6 in the Monday-first one: Sunday + Monday is
    // 1 + 2 on one side and 64 + 1 on the other.
    EXPECT_EQ(DaysToMondayFirst(3), 1 + 64);
    EXPECT_EQ(DaysToSundayFirst(1 + 64), 3);
    EXPECT_EQ(DaysToMondayFirst(65), 32 + 64);
    EXPECT_EQ(DaysToSundayFirst(32 + 64), 65);
    // Unit 0 is hours, 1 minutes and 2 seconds. The remainder is dropped: 43260 s is 12 hours and
    // 60 seconds and shows as 12, while 3599 s shows as 59 minutes.
    struct {
        int seconds, unit, value;
    } const delays[] = {{90, 2, 90}, {120, 1, 2}, {1800, 1, 30}, {7200, 0, 2}, {43260, 0, 12}, {3599, 1, 59}};
    for (const auto& d : delays) {
        EXPECT_EQ(DelayDisplay(d.seconds).unit, d.unit) << d.seconds;
        EXPECT_EQ(DelayDisplay(d.seconds).value, d.value) << d.seconds;
    }
    EXPECT_EQ(ValidTaskName(L"Schedule-a\\b/c:d*e?f\"g<h>i|j"), L"Schedule-a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(RegistrationFailureResult(0x8007052E), 4);  // logon failure
    EXPECT_EQ(RegistrationFailureResult(0x80070057), 4);  // invalid parameter
    // Access denied is not put down to the account entered, so it gives 2 rather than 4.
    EXPECT_EQ(RegistrationFailureResult(0x80070005), 2);
}

}  // namespace
