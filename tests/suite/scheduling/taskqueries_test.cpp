// The programs' task queries against the in-memory Task Scheduler.
#include "tests/suite/scheduling/SchedulerFixture.h"

#include <vector>

#include "platform/runtime/ClassErrors.h"
#include "platform/runtime/format/FormatSettings.h"
#include "suite/fileengine/ExtSysUtils.h"
#include "suite/scheduling/service/WinTaskTimes.h"
#include "suite/scheduling/tasks/TaskQueries.h"

namespace {

// Joins the queries under test to the fake scheduler and replaces their dialogs with recorders, so
// a test can set the password answer beforehand and read the reported errors afterwards.
class QueryTest : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        scheduler_ = Connect();
        queries_.InitTaskScheduler(scheduler_.get());
    }

    // `userData` is what GetUserTask searches, while GetActiveTasks looks at `program`. The two
    // triggers carry different ids, so a test can tell which one a deletion left behind.
    void Register(const std::wstring& name, const std::wstring& program, const std::wstring& userData,
                  TLogonType logon = TLogonType::ltToken, const std::wstring& user = L"", const std::wstring& password = L"") {
        auto task = NewProgramTask(*scheduler_, program);
        task->SetUserData(userData);
        task->SetLogonType(logon);
        task->NewTrigger(TWinTaskTriggerType::ttDaily)->SetId(L"first");
        task->NewTrigger(TWinTaskTriggerType::ttWeekly)->SetId(L"second");
        ASSERT_GE(scheduler_->TaskFolder()->RegisterTask(name, *task, user, password), 0)
            << test::Narrow(scheduler_->TaskFolder()->ErrorMessage());
    }

    std::vector<std::wstring> errors_;
    std::vector<std::wstring> passwordTitles_;
    std::wstring passwordAnswer_;
    // False plays the user who cancels the password question.
    bool passwordGiven_ = true;
    // Both callbacks use the members declared above, so those must stay ahead of `queries_` in the
    // class.
    TTaskQueries queries_{TTaskQueries::Dialogs{
        [this](const std::wstring& message) { errors_.push_back(message); },
        [this](const std::wstring& title, const std::wstring&, std::wstring& password) {
            passwordTitles_.push_back(title);
            password = passwordAnswer_;
            return passwordGiven_;
        }}};
    std::unique_ptr<TWinTaskScheduler> scheduler_;
};

TEST_F(QueryTest, WithoutSchedulerNothingIsAvailable) {
    // This object never gets a scheduler, and each query must then return its neutral answer
    // instead of failing: 0 for no task, an empty status, and 2 for a trigger not deleted.
    TTaskQueries none({});
    EXPECT_FALSE(none.IsAvailable());
    EXPECT_EQ(none.GetUserTask(TCvAction::paQmBackup, L"x"), 0);
    EXPECT_EQ(none.GetStatus(1), L"");
    EXPECT_EQ(none.DeleteTrigger(1, 0), 2);
    EXPECT_TRUE(queries_.IsAvailable());
}

TEST_F(QueryTest, GetUserTaskFindsTheProfilesTaskWithoutCase) {
    Register(L"Other", L"C:\\Suite\\Kalvo.exe", L"Schedule-Office");
    Register(L"Mail", L"C:\\Suite\\Quilmar.exe", L"Qm-Backup-Office");
    // The result is a number counted from 1, with 0 for no match. The profile name is compared
    // without case, but the action must fit too: "Qm-Backup-Office" is found for paQmBackup, while
    // paStarter finds neither task.
    EXPECT_EQ(queries_.GetUserTask(TCvAction::paQmBackup, L"OFFICE"), 2);
    EXPECT_EQ(queries_.GetUserTask(TCvAction::paSchedule, L"office"), 1);
    EXPECT_EQ(queries_.GetUserTask(TCvAction::paQmBackup, L"Home"), 0);
    EXPECT_EQ(queries_.GetUserTask(TCvAction::paStarter, L"Office"), 0);
}

TEST_F(QueryTest, StatusOfATaskAndOfNumbersOutside) {
    // The format settings are shared by the whole process. Defaults are set so that the date text
    // below does not depend on the machine, and the old ones are put back at the end.
    rtl::FormatSettings saved = rtl::CurrentFormatSettings();
    rtl::CurrentFormatSettings() = rtl::FormatSettings{};
    Register(L"Mail", L"C:\\Suite\\Quilmar.exe", L"Qm-Backup-Office");
    fake::SetTaskRunInfo(L"\\Mail", 0, rtl::EncodeDateTime(2025, 3, 1, 8, 30, 0, 0), 0, 0);
    // A last run time of 0 shows as blank. Only one task exists, so the numbers 0 and 2 are
    // outside and give an empty status.
    EXPECT_EQ(queries_.GetStatus(1), L"Status: Ready\r\nLast run time: \r\nNext run time: 3/1/2025 8:30:00 AM");
    EXPECT_EQ(queries_.GetStatus(0), L"");
    EXPECT_EQ(queries_.GetStatus(2), L"");
    rtl::CurrentFormatSettings() = saved;
}

TEST_F(QueryTest, RunAndDeleteByNumber) {
    Register(L"Mail", L"C:\\Suite\\Quilmar.exe", L"Qm-Backup-Office");
    queries_.RunTask(1);
    // No task has number 2, so this call does nothing and the run count stays 1.
    queries_.RunTask(2);
    EXPECT_EQ(fake::TaskRunCount(L"\\Mail"), 1);

    // A failure set here lasts until S_OK replaces it. A refused run raises an exception, whereas
    // a refused deletion below is reported through the error callback and leaves the task in
    // place.
    fake::FailOperation(L"Run", E_ACCESSDENIED);
    EXPECT_THROW(queries_.RunTask(1), rtl::EOleError);
    fake::FailOperation(L"Run", S_OK);

    fake::FailOperation(L"DeleteTask", E_ACCESSDENIED, L"Refused by the scheduler.");
    queries_.DeleteTask(1);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], L"Refused by the scheduler.");
    EXPECT_TRUE(fake::TaskExists(L"\\Mail"));
    fake::FailOperation(L"DeleteTask", S_OK);

    // Number 0 is ignored without an error. The next call deletes the task, so the error count
    // stays at 1.
    queries_.DeleteTask(0);
    queries_.DeleteTask(1);
    EXPECT_FALSE(fake::TaskExists(L"\\Mail"));
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(QueryTest, ActiveTasksAreThoseThatStartTheProgram) {
    Register(L"A", L"C:\\Suite\\Kalvo.exe", L"Schedule-1");
    Register(L"B", L"C:\\Tools\\XKalvo.exe", L"Schedule-2");
    Register(L"C", L"\"C:\\My Suite\\KALVO.EXE\"", L"Schedule-3");
    rtl::StringList<int> list;
    // This old entry must be gone afterwards: the list is refilled, not extended.
    list.Add(L"stale", 9);
    EXPECT_EQ(queries_.GetActiveTasks(L"Kalvo.exe", list), 0);
    // The whole file name must match, so XKalvo.exe is left out, while quotes, folder and case do
    // not matter. The attached objects are indexes counted from 0: A has 0 and C has 2, unlike the
    // task numbers counted from 1 that GetUserTask returns.
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0], L"A");
    EXPECT_EQ(list.ObjectAt(0), 0);
    EXPECT_EQ(list[1], L"C");
    EXPECT_EQ(list.ObjectAt(1), 2);
}

TEST_F(QueryTest, DeleteTriggerWithTheUsersTokenNeedsNoPassword) {
    Register(L"Mail", L"C:\\Suite\\Quilmar.exe", L"Qm-Backup-Office");
    // The task number counts from 1 and the trigger index from 0, so (1, 0) removes "first" from
    // the first task and "second" remains.
    EXPECT_EQ(queries_.DeleteTrigger(1, 0), 1);
    EXPECT_TRUE(passwordTitles_.empty());
    EXPECT_EQ(fake::TaskTriggerCount(L"\\Mail"), 1);
    EXPECT_EQ(scheduler_->TaskFolder()->Tasks(0)->Definition().GetTrigger(0)->Id(), L"second");
}

TEST_F(QueryTest, DeleteTriggerAsksForTheAccountsPasswordInUnicode) {
    // If the password were narrowed anywhere on the way, characters would be lost and it would no
    // longer match the account's.
    const std::wstring password = L"\u0436\u00e9\u20ac-secret";  // not in any ANSI code page together
    fake::AddAccount(L"backup", password);
    Register(L"Mail", L"C:\\Suite\\Quilmar.exe", L"Qm-Backup-Office", TLogonType::ltPassword, L"backup", password);

    passwordAnswer_ = password;
    EXPECT_EQ(queries_.DeleteTrigger(1, 1), 1);
    ASSERT_EQ(passwordTitles_.size(), 1u);
    // The password question carries the task's name as its title.
    EXPECT_EQ(passwordTitles_[0], L"Mail");
    EXPECT_EQ(fake::TaskTriggerCount(L"\\Mail"), 1);
    // The changed task must still run under the same account.
    EXPECT_EQ(fake::TaskUser(L"\\Mail"), L"backup");
}

TEST_F(QueryTest, DeleteTriggerWithAWrongPasswordKeepsTheTrigger) {
    fake::AddAccount(L"backup", L"right");
    Register(L"Mail", L"C:\\Suite\\Quilmar.exe", L"Qm-Backup-Office", TLogonType::ltPassword, L"backup", L"right");
    passwordAnswer_ = L"wrong";
    // A refused logon has its own result, 4, apart from the 2 for a cancelled question further
    // down.
    EXPECT_EQ(queries_.DeleteTrigger(1, 0), 4);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], SystemErrorMessage(static_cast<std::int32_t>(HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE))) +
                              L"\r\nCould not create or modify scheduled task!");
    EXPECT_EQ(fake::TaskTriggerCount(L"\\Mail"), 2);
    // The definition held in memory must show both triggers again, not only the stored task;
    // otherwise a later edit would start from one trigger too few.
    EXPECT_EQ(scheduler_->TaskFolder()->Tasks(0)->Definition().TriggerCount(), 2) << "read again after the failure";

    // Without a password nothing is registered, so both triggers stay.
    passwordGiven_ = false;
    EXPECT_EQ(queries_.DeleteTrigger(1, 0), 2);
    EXPECT_EQ(fake::TaskTriggerCount(L"\\Mail"), 2);
}

TEST_F(QueryTest, DeleteTriggerReportsOtherFailuresWithTheSchedulersText) {
    Register(L"Mail", L"C:\\Suite\\Quilmar.exe", L"Qm-Backup-Office");
    fake::FailOperation(L"RegisterTaskDefinition", E_ACCESSDENIED, L"No right to change it.");
    EXPECT_EQ(queries_.DeleteTrigger(1, 0), 2);
    ASSERT_EQ(errors_.size(), 1u);
    // The message joins the system's text for the code with the scheduler's own explanation in
    // quotes.
    EXPECT_EQ(errors_[0], SystemErrorMessage(E_ACCESSDENIED) + L" - \"No right to change it.\"");
    EXPECT_EQ(fake::TaskTriggerCount(L"\\Mail"), 2);
}

// The first code gives a fixed text of its own, while the second gets the connection heading
// followed by the system's text. The casts are needed because these hex values do not fit a signed
// 32-bit integer.
TEST(TaskSchedErrorMessage, TellsXpAndConnectionFailures) {
    EXPECT_EQ(GetTaskSchedErrorMessage(static_cast<std::int32_t>(0xA0001322)),
              L"Windows Task Scheduler 2.0 is not available on Windows XP");
    EXPECT_EQ(GetTaskSchedErrorMessage(static_cast<std::int32_t>(0x80041315)),
              L"Error on connecting to Windows Task Scheduler:\r\n" + SystemErrorMessage(static_cast<std::int32_t>(0x80041315)));
}

}  // namespace
