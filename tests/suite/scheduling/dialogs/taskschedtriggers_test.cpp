// The wizard's trigger pages editing stored triggers: an untouched logon delay kept to the
// second, triggers the wizard does not edit refused by name, ends in the past and before the
// start, and an event query whose typed line breaks are not stored.
#include "tests/suite/scheduling/SchedulerFixture.h"

#include "platform/ui/Application.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"
#include "tests/support/Gui.h"

namespace {

using TT = TWinTaskTriggerType;

void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

class WizardTriggers : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        ui::App().Initialize();
        scheduler_ = Connect();
        wizard_.InitTaskScheduler(scheduler_.get());
    }

    // A task of the running program with one trigger of `type`; its 1-based number.
    int Register(TT type, const std::function<void(TWinTaskTrigger&)>& set) {
        auto task = NewProgramTask(*scheduler_, RunningProgramPath(), L"Office /hide");
        TWinTaskTrigger* trigger = task->NewTrigger(type);
        trigger->SetStartTime(kStart);
        if (set) set(*trigger);
        EXPECT_GE(scheduler_->TaskFolder()->RegisterTask(kName, *task, L"", L""), 0);
        scheduler_->TaskFolder()->Refresh();
        return scheduler_->TaskFolder()->IndexOfTask(kName) + 1;
    }
    TWinTaskTrigger& Stored() {
        scheduler_->TaskFolder()->Refresh();
        return *scheduler_->TaskFolder()->GetTask(scheduler_->TaskFolder()->IndexOfTask(kName))->Definition().GetTrigger(0);
    }
    // From the program page through the schedule page (`onSchedule`) and the account page to Done.
    void Through(std::function<void()> onSchedule) {
        driver_.Then([this, onSchedule](HWND) {
            if (wizard_.tsProgram.Visible()) Click(wizard_.btnNext);
            if (onSchedule) onSchedule();
            Click(wizard_.btnNext);
            Click(wizard_.btnNext);
        });
    }
    int Edit(int number) { return wizard_.Execute(number, TCvAction::paSchedule, L"C:\\Plans", L"Office", L"", false); }

    static constexpr const wchar_t* kName = L"Schedule-Office";
    const rtl::TDateTime kStart = rtl::EncodeDateTime(2031, 3, 4, 10, 15, 0, 0);
    std::unique_ptr<TWinTaskScheduler> scheduler_;
    TTaskScheduleDialog wizard_;
    test::DialogDriver driver_{40000};
};

// 43260 s shows as 12 hours; left alone, the stored seconds stay as they were.
TEST_F(WizardTriggers, AnUntouchedLogonDelayIsKeptToTheSecond) {
    const int number = Register(TT::ttLogon, [](TWinTaskTrigger& t) {
        t.SetLogonUserId(L"PC\\Office");
        t.SetDelay(43260);
    });
    Through([&] {
        EXPECT_EQ(wizard_.rgCycle.ItemIndex(), 4);
        EXPECT_TRUE(wizard_.cbDelay.Checked());
        EXPECT_EQ(wizard_.reDelay.Value(), 12);
        EXPECT_EQ(wizard_.cbDelUnit.ItemIndex(), 0);
    });
    ASSERT_EQ(Edit(number), 1);
    EXPECT_EQ(Stored().Delay(), 43260u);
    EXPECT_EQ(Stored().TriggerType(), TT::ttLogon);
}

// Triggers the wizard cannot show are refused with their kind's name, and nothing changes.
TEST_F(WizardTriggers, BootAndLogonWithoutUserAreRefusedByName) {
    struct Case {
        TT type;
        const wchar_t* name;
        std::function<void(TWinTaskTrigger&)> set;
    } cases[] = {
        {TT::ttBoot, L"At startup", nullptr},
        {TT::ttLogon, L"At log on", [](TWinTaskTrigger& t) { t.SetLogonUserId(L""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.name));
        const int number = Register(c.type, c.set);
        std::wstring shown;
        driver_.Then([&](HWND box) {
            for (HWND child : test::Children(box)) shown += test::WindowText(child) + L"\n";
            test::PressKey(nullptr, VK_RETURN);
        });
        EXPECT_EQ(Edit(number), 2);
        EXPECT_NE(shown.find(L"The trigger mode \"" + std::wstring(c.name) + L"\" is not supported by Corvane."),
                  std::wstring::npos)
            << test::Narrow(shown);
        EXPECT_EQ(Stored().TriggerType(), c.type);
    }
}

TEST_F(WizardTriggers, AnEndInThePastIsDroppedAndAnEndBeforeTheStartBecomesAMinuteAfterIt) {
    int number = Register(TT::ttDaily, [](TWinTaskTrigger& t) { t.SetEndTime(rtl::EncodeDateTime(2020, 1, 1, 0, 0, 0, 0)); });
    Through([&] { EXPECT_FALSE(wizard_.AdvSet.UseEndDate); });
    ASSERT_EQ(Edit(number), 1);
    EXPECT_EQ(Stored().EndTime(), 0.0);

    // A window is driven once: the second edit has a form of its own.
    number = Register(TT::ttDaily, nullptr);
    TTaskScheduleDialog second;
    second.InitTaskScheduler(scheduler_.get());
    driver_.Then([&](HWND) {
        Click(second.btnNext);
        second.AdvSet.UseEndDate = true;
        second.AdvSet.EndDate = kStart - 1;
        Click(second.btnNext);
        Click(second.btnNext);
    });
    ASSERT_EQ(second.Execute(number, TCvAction::paSchedule, L"C:\\Plans", L"Office", L"", false), 1);
    EXPECT_NEAR(Stored().EndTime(), kStart + 1.0 / 1440, 1.0 / 86400);
}

// The query is edited one element per line; what is stored has no line breaks.
TEST_F(WizardTriggers, LineBreaksTypedIntoTheEventQueryAreRemoved) {
    const std::wstring query = L"<QueryList><Query Id=\"0\"><Select Path=\"System\">*</Select></Query></QueryList>";
    const int number = Register(TT::ttEvent, [&](TWinTaskTrigger& t) { t.SetSubscription(query); });
    std::wstring shown;
    driver_.Then([&](HWND) {
        Click(wizard_.btnNext);
        EXPECT_EQ(wizard_.rgCycle.ItemIndex(), 5);
        // Sent: the query's editor runs (and is driven by the next step) before this goes on.
        Click(wizard_.btEventEdit);
        Click(wizard_.btnNext);
        Click(wizard_.btnNext);
    });
    driver_.Then([&](HWND memo) {
        for (HWND child : test::Children(memo, L"Edit"))
            if (GetWindowLongW(child, GWL_STYLE) & ES_MULTILINE) {
                shown = test::WindowText(child);
                SetWindowTextW(child, (shown + L"\r\n\r\n").c_str());
            }
        test::ClickButton(test::FindChild(memo, L"OK"));
    });
    ASSERT_EQ(Edit(number), 1);
    EXPECT_EQ(shown, L"<QueryList>\r\n<Query Id=\"0\">\r\n<Select Path=\"System\">*</Select>\r\n</Query>\r\n</QueryList>");
    EXPECT_EQ(Stored().Subscription(), query);
}

}  // namespace
