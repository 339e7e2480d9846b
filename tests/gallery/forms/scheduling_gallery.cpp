// The gallery of the suite's scheduling and mail dialogs: each page of the scheduled-task
// wizard and each kind of schedule, its advanced settings and error actions, the task picker
// with the program's tasks, and the mail settings with the delivery report.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTime.h"
#include "platform/win32/Com.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/mail/MailData.h"
#include "suite/mail/MailDlg.h"
#include "suite/mail/MailTestDlg.h"
#include "suite/mail/TestMail.h"
#include "suite/scheduling/service/WinTask.h"
#include "suite/scheduling/tasks/SelSchedTaskDlg.h"
#include "suite/scheduling/wizard/AdvancedScheduleDlg.h"
#include "suite/scheduling/wizard/ErrorActionDlg.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"
#include "tests/doubles/FakeTaskScheduler.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

class SchedulingForms : public testing::Test {
protected:
    void SetUp() override {
        fake::InstallTaskSchedulerDouble();
        fake::ResetTaskScheduler();
        gallery::PrepareVariant();
        ASSERT_EQ(CreateWinTaskScheduler(scheduler_), S_OK);
    }
    void Register(const std::wstring& name, const std::wstring& program, int triggers) {
        auto task = scheduler_->NewTask();
        TWinTaskAction* action = task->NewAction(TWinTaskActionType::taExec);
        action->SetExecPath(program);
        action->SetExecArguments(L"\"Daily schedule\" /hide");
        task->SetLogonType(TLogonType::ltToken);
        task->SetDescription(L"Backs up the documents of " + name);
        task->SetAuthor(L"Ann");
        for (int i = 0; i < triggers; ++i) task->NewTrigger(TWinTaskTriggerType::ttDaily);
        ASSERT_GE(scheduler_->TaskFolder()->RegisterTask(name, *task, L"", L""), 0);
        scheduler_->TaskFolder()->Refresh();
    }
    w32::ComInit com_;
    std::unique_ptr<TWinTaskScheduler> scheduler_;
};

void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

// A check-box combo's list, captured open and closed again; each entry follows its check box.
void DropDownChecks(TCheckComboBox& combo, const std::wstring& form) {
    std::vector<std::wstring> entries;
    for (int i = 0; i < combo.Count(); ++i) entries.push_back(combo.GetLongString(i));
    HWND list = gallery::CaptureDropDown(combo.Handle(), form, entries, GetSystemMetrics(SM_CXMENUCHECK) + 6);
    // The list drops down as many lines as the combo is made for, and scrolls for the rest.
    RECT client{};
    if (list && GetClientRect(list, &client)) {
        EXPECT_LE(client.bottom / std::max(combo.ItemHeight(), 1), combo.DropDownCount()) << test::Narrow(form);
    }
    SendMessageW(combo.Handle(), CB_SHOWDROPDOWN, FALSE, 0);
    test::PumpMessages();
}

TEST_F(SchedulingForms, WizardPages) {
    TTaskScheduleDialog wizard;
    wizard.InitTaskScheduler(scheduler_.get());
    std::vector<gallery::Page> pages{{L"scheduling.wizard-program", nullptr}};
    static const wchar_t* const kinds[] = {L"daily", L"weekly", L"monthly", L"one-time", L"event", L"logon"};
    for (int kind = 0; kind < 6; ++kind) {
        pages.push_back({std::wstring(L"scheduling.wizard-schedule-") + kinds[kind], [&wizard, kind](HWND) {
                             if (wizard.tsProgram.Visible()) Click(wizard.btnNext);
                             wizard.rgCycle.SetItemIndex(kind);
                             wizard.ShowTriggerPage();
                             test::PumpMessages();
                         }});
        // The monthly page's check-box combos dropped down: the days, then (the weekdays
        // chosen) the weeks of the month and the weekdays.
        if (kind == 2)
            pages.push_back({L"", [&wizard](HWND) {
                                 DropDownChecks(wizard.ccMonthDays, L"scheduling.wizard-month-days");
                                 Click(wizard.rbSpecialday);
                                 test::PumpMessages();
                                 DropDownChecks(wizard.ccMonthStart, L"scheduling.wizard-month-weeks");
                                 DropDownChecks(wizard.ccWeekdays, L"scheduling.wizard-month-weekdays");
                                 Click(wizard.rbDayOfMonth);
                                 test::PumpMessages();
                             }});
    }
    pages.push_back({L"scheduling.wizard-account", [&wizard](HWND) {
                         Click(wizard.btnNext);
                         test::PumpMessages();
                     }});
    gallery::CaptureModalPages(
        [&] {
            wizard.Execute(-1, TCvAction::paSchedule, L"C:\\Users\\Ann\\Documents\\Corvex", L"Daily documents",
                           L"/hide", false);
        },
        pages);
}

TEST_F(SchedulingForms, AdvancedScheduleAndErrorActions) {
    gallery::CaptureModal(L"scheduling.advanced", [] {
        TAdvancedSettings adv;
        // A trigger that expires has its date: a fixed one keeps the pictures comparable.
        adv.UseEndDate = true;
        adv.EndDate = rtl::EncodeDateTime(2027, 6, 30, 18, 0, 0, 0);
        adv.RepeatTask = true;
        adv.StopEndDuration = true;
        SelectAdvancedSchedule(adv);
    });
    gallery::CaptureModal(L"scheduling.error-actions", [] {
        int mask = 3;
        // Titled as the wizard titles it: the end action it follows.
        SelectErrorActions(CenterOnMainFormPos, _(L"Shutdown"), mask);
    });
}

TEST_F(SchedulingForms, TaskPicker) {
    Register(L"Documents, daily", L"C:\\Program Files\\Corvane\\Kalvo.exe", 2);
    Register(L"Pictures, weekly", L"C:\\Program Files\\Corvane\\kalvo.exe", 1);
    gallery::CaptureModal(L"scheduling.task-picker", [&] {
        int taskIndex = -1, trgIndex = -1;
        SelectScheduledTask(_(L"Alternating schedule"), scheduler_.get(), L"kalvo.exe", taskIndex, trgIndex);
    });
}

class NoSender : public TTestMailSender {
public:
    bool SendTestMail(const TMailData&, TSendErrors&) override { return false; }
    std::wstring LogFile() const override { return L""; }
};

TEST_F(SchedulingForms, MailSettingsAndReport) {
    test::TempDir dir;
    gallery::CaptureModal(L"mail.settings", [&] {
        NoSender sender;
        TMailData data = DefaultMailData();
        data.SMTP = L"smtp.example.com";
        data.Sender = L"Ann <ann@example.com>";
        data.Recipients = L"admin@example.com";
        data.Subject = L"%computername%";
        TMailMode mode = mmAlways;
        // Quilmar's caption: the German pictures show the program's own text.
        EditMailSettings(sender, dir.File(L"mail.ini"), _(L"Backup mail data"), data, mode);
    });
    const std::wstring log = dir.File(L"smtp.log");
    test::WriteFileBytes(log, "220 smtp.example.com ESMTP\r\nEHLO ann-pc\r\n250-smtp.example.com\r\n250 AUTH PLAIN\r\n");
    gallery::CaptureModal(L"mail.delivery-report", [&] {
        TMailData data = DefaultMailData();
        data.Recipients = L"admin@example.com";
        ShowMailDeliveryStatus(DeliveryStatusText(data, true, {}), log, msiInformation);
    });
}

}  // namespace
