// Task definitions, settings and actions through the wrapper and the in-memory Task Scheduler.
#include "tests/suite/scheduling/SchedulerFixture.h"

#include "platform/runtime/ClassErrors.h"
#include "suite/scheduling/service/WinTaskTimes.h"

namespace {

// Keeps both connections as members, so that the tasks made from the first and the references read
// from the second stay valid until the test ends.
class DefinitionTest : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        scheduler_ = Connect();
    }
    // Registers the task and reads it back through a second connection, so the values checked have
    // passed through the service. The result belongs to reread_: a second call in the same test
    // would replace that connection and leave the earlier reference dangling. Index 0 is right
    // only while the folder holds no other task.
    TWinRegisteredTask& RegisterAndReread(TWinTask& task) {
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_EQ(scheduler_->TaskFolder()->RegisterTask(L"t", task, L"", L""), 0);
        reread_ = Connect();
        return *reread_->TaskFolder()->Tasks(0);
    }
    std::unique_ptr<TWinTaskScheduler> scheduler_, reread_;
};

TEST_F(DefinitionTest, RegistrationAndPrincipalKeepTheirValues) {
    auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
    task->SetAuthor(L"Anna");
    task->SetDescription(L"Nightly backup of \u00c4rger");
    task->SetDocumentation(L"docs");
    task->SetDate(rtl::EncodeDateTime(2024, 5, 1, 10, 5, 9, 0));
    task->SetUserData(L"Qm-Backup-Office");
    task->SetDisplayName(L"Display");
    task->SetGroupId(L"Users");
    task->SetId(L"Author");
    task->SetHighestRunLevel(true);

    TWinTask& d = RegisterAndReread(*task).Definition();
    EXPECT_EQ(d.Author(), L"Anna");
    EXPECT_EQ(d.Description(), L"Nightly backup of \u00c4rger");
    EXPECT_EQ(d.Documentation(), L"docs");
    EXPECT_DOUBLE_EQ(d.Date(), rtl::EncodeDateTime(2024, 5, 1, 10, 5, 9, 0));
    EXPECT_EQ(d.DateAsString(), DateTimeToDisplayText(rtl::EncodeDateTime(2024, 5, 1, 10, 5, 9, 0)));
    EXPECT_EQ(d.UserData(), L"Qm-Backup-Office");
    EXPECT_EQ(d.DisplayName(), L"Display");
    EXPECT_EQ(d.GroupId(), L"Users");
    EXPECT_EQ(d.Id(), L"Author");
    EXPECT_TRUE(d.HighestRunLevel());
    // The test sets no logon type, so this is the one a task has when nobody chooses.
    EXPECT_EQ(d.LogonType(), TLogonType::ltToken);

    // The change shows on the open definition at once, without registering it again.
    d.SetHighestRunLevel(false);
    EXPECT_FALSE(d.HighestRunLevel());
}

TEST_F(DefinitionTest, SettingsConvertTheirUnits) {
    auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
    TWinTaskSettings& s = task->Settings();
    s.SetAllowDemandStart(false);
    s.SetAllowHardTerminate(false);
    s.SetDisallowOnBatteries(false);
    s.SetStopOnBatteries(false);
    s.SetRunIfMissed(true);
    s.SetRunOnlyIfIdle(true);
    s.SetRunOnlyIfNetwork(true);
    s.SetWakeToRun(true);
    // In hours: 30 hours are 108000 seconds, a day and six hours, so the day part has to be
    // counted when the limit is read back.
    s.SetExecutionTimeLimit(30);
    s.SetDeleteExpiredTaskAfter(48);
    s.SetRestartInterval(90);
    s.SetRestartCount(3);
    s.SetMultipleInstances(TMultipleInstances::miQueue);
    s.SetPriority(TThreadPriority::tpLower);
    s.SetCompatibility(TWinTaskCompatibility::tcWin7);
    // Stops the test here if there are no idle settings, since the calls below go through the
    // pointer.
    ASSERT_NE(s.IdleSettings(), nullptr);
    s.IdleSettings()->SetIdleDuration(600);
    s.IdleSettings()->SetWaitTimeout(3600);
    s.IdleSettings()->SetRestartOnIdle(true);
    s.IdleSettings()->SetStopOnIdleEnd(false);

    TWinTaskSettings& r = RegisterAndReread(*task).Definition().Settings();
    EXPECT_FALSE(r.AllowDemandStart());
    EXPECT_FALSE(r.AllowHardTerminate());
    EXPECT_FALSE(r.DisallowOnBatteries());
    EXPECT_FALSE(r.StopOnBatteries());
    EXPECT_TRUE(r.RunIfMissed());
    EXPECT_TRUE(r.RunOnlyIfIdle());
    EXPECT_TRUE(r.RunOnlyIfNetwork());
    EXPECT_TRUE(r.WakeToRun());
    // Not set above. A hidden task would not be listed either, and RegisterAndReread could not
    // fetch it by index.
    EXPECT_FALSE(r.Hidden());
    EXPECT_EQ(r.ExecutionTimeLimit(), 30u) << "30 hours are more than a day and must not shrink to 24";
    EXPECT_EQ(r.DeleteExpiredTaskAfter(), 48);
    EXPECT_EQ(r.RestartInterval(), 90u);
    EXPECT_EQ(r.RestartCount(), 3u);
    EXPECT_EQ(r.MultipleInstances(), TMultipleInstances::miQueue);
    EXPECT_EQ(r.Priority(), TThreadPriority::tpLower);
    EXPECT_EQ(r.Compatibility(), TWinTaskCompatibility::tcWin7);
    EXPECT_EQ(r.IdleSettings()->IdleDuration(), 600u);
    EXPECT_EQ(r.IdleSettings()->WaitTimeout(), 3600u);
    EXPECT_TRUE(r.IdleSettings()->RestartOnIdle());
    EXPECT_FALSE(r.IdleSettings()->StopOnIdleEnd());
}

TEST_F(DefinitionTest, DeleteExpiredAndPriorityEdges) {
    auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
    TWinTaskSettings& s = task->Settings();
    // -1 and 0 have to stay apart: -1 is a value of its own and is not raised to 0. 30 again
    // crosses a full day with hours left over.
    struct Case {
        std::int32_t hours;
        std::int32_t readBack;
    } expiry[] = {{-1, -1}, {0, 0}, {48, 48}, {30, 30}};
    for (const auto& c : expiry) {
        s.SetDeleteExpiredTaskAfter(c.hours);
        EXPECT_EQ(s.DeleteExpiredTaskAfter(), c.readBack) << c.hours;
    }
    // Raw priorities 4 and 6 are "normal" as well.
    w32::ComPtr<ITaskSettings> raw;
    // A second way to the same settings object: what is written through raw is read through s, and
    // the other way round.
    ASSERT_EQ(task->Definition()->get_Settings(raw.Put()), S_OK);
    // Three stored values fall together in tpNormal, so reading a priority and writing it back is
    // not exact: a stored 4 reads as tpNormal and is written as 5.
    for (INT value : {4, 5, 6}) {
        raw->put_Priority(value);
        EXPECT_EQ(s.Priority(), TThreadPriority::tpNormal) << value;
    }
    s.SetPriority(TThreadPriority::tpNormal);
    INT stored = 0;
    raw->get_Priority(&stored);
    EXPECT_EQ(stored, 5);
}

TEST_F(DefinitionTest, ExecPathReadsWithoutEnclosingQuotes) {
    // Reading ends at the closing quote and drops what follows, while a doubled quote inside
    // stands for one: the third row loses " rest" and keeps single quotes around b. In the last
    // row the quote right after the opening one does not end the path; it stays as part of the
    // text.
    struct Case {
        const wchar_t* stored;
        const wchar_t* read;
    } cases[] = {
        {L"C:\\Suite\\Quilmar.exe", L"C:\\Suite\\Quilmar.exe"},
        {L"\"C:\\My Suite\\Quilmar.exe\"", L"C:\\My Suite\\Quilmar.exe"},
        {L"\"C:\\a \"\"b\"\".exe\" rest", L"C:\\a \"b\".exe"},
        {L"\"\"abc\"", L"\"abc"},
    };
    auto task = NewProgramTask(*scheduler_, L"x");
    TWinTaskAction* action = task->GetAction(0);
    for (const auto& c : cases) {
        action->SetExecPath(c.stored);
        EXPECT_EQ(action->ExecPath(), c.read) << test::Narrow(c.stored);
    }
    action->SetExecWorkingDirectory(L"C:\\Work Dir");
    EXPECT_EQ(action->ExecWorkingDirectory(), L"C:\\Work Dir");
    EXPECT_EQ(action->ActionTypeAsString(), L"Start a program");
}

TEST_F(DefinitionTest, IndexOfAppMatchesTheProgramNotAnEnding) {
    // The actions are 0 the message, 1 XQuilmar, 2 the quoted path in capitals and 3 the path with
    // forward slashes; the expected indices below refer to this order.
    auto task = scheduler_->NewTask();
    task->NewAction(TWinTaskActionType::taMessage);
    task->NewAction(TWinTaskActionType::taExec)->SetExecPath(L"C:\\Tools\\XQuilmar.exe");
    task->NewAction(TWinTaskActionType::taExec)->SetExecPath(L"\"C:\\Program Files\\Suite\\QUILMAR.EXE\"");
    task->NewAction(TWinTaskActionType::taExec)->SetExecPath(L"D:/portable/quilmar.exe");
    struct Case {
        const wchar_t* filter;
        int index;
    } cases[] = {
        {L"Quilmar.exe", 2}, {L"xquilmar.exe", 1}, {L"C:\\Tools\\XQuilmar.exe", 1},
        {L"uilmar.exe", -1}, {L"Kalvo.exe", -1},   {L"", 1},
    };
    // "Quilmar.exe" passes over action 1, which only ends that way, and stops at 2, the first
    // match, although 3 fits as well. An empty filter takes the first action that starts a
    // program.
    for (const auto& c : cases) {
        EXPECT_EQ(task->IndexOfApp(c.filter), c.index) << test::Narrow(c.filter);
        // The search also moves the selection, and a search without a match leaves it at -1.
        EXPECT_EQ(task->SelectedAction(), c.index);
    }
    // Checked directly, because action 2 matches first and IndexOfApp never returns 3 here.
    EXPECT_TRUE(PathMatchesProgram(L"D:/portable/quilmar.exe", L"Quilmar.exe"));
    // The search includes the index it is given: 2 answers 2, while 0 is the message and moves on
    // to 1. A start past the last action gives -1.
    EXPECT_EQ(task->IndexOfNextExecAction(0), 1);
    EXPECT_EQ(task->IndexOfNextExecAction(2), 2);
    EXPECT_EQ(task->IndexOfNextExecAction(4), -1);
}

TEST_F(DefinitionTest, ExecPropertiesOfOtherActionsRaise) {
    auto task = scheduler_->NewTask();
    TWinTaskAction* message = task->NewAction(TWinTaskActionType::taMessage);
    EXPECT_EQ(message->ActionType(), TWinTaskActionType::taMessage);
    EXPECT_EQ(task->SelectedAction(), 0);
    // A message action lacks the program properties, so both reading and writing them raise
    // instead of giving an empty text.
    EXPECT_THROW(message->ExecPath(), rtl::EIntfCastError);
    EXPECT_THROW(message->SetExecArguments(L"x"), rtl::EIntfCastError);
    EXPECT_THROW(task->GetAction(1), rtl::EListError);
}

TEST_F(DefinitionTest, SetItemRebindsAnActionItem) {
    auto task = NewProgramTask(*scheduler_, L"C:\\first.exe");
    TWinTaskAction* message = task->NewAction(TWinTaskActionType::taMessage);
    TWinTaskActions& actions = task->Actions();
    // Item 0 now wraps the same action object as message. Only the list of wrappers changes, not
    // the definition behind it.
    actions.SetItem(0, *message);
    EXPECT_EQ(actions.GetItem(0)->ActionType(), TWinTaskActionType::taMessage);
    EXPECT_EQ(actions.GetItem(0)->TaskAction(), message->TaskAction());
    EXPECT_EQ(actions.IndexOf(actions.GetItem(0)), 0);
    // With two items, index 2 is one past the end: SetItem replaces and does not append.
    EXPECT_THROW(actions.SetItem(2, *message), rtl::EListError);
    EXPECT_THROW(actions.SetItem(-1, *message), rtl::EListError);
    // The definition itself is untouched: its actions are still the program and the message.
    ASSERT_EQ(task->ActionCount(), 2);
    auto other = NewProgramTask(*scheduler_, L"C:\\other.exe");
    // Goes through the XML because item 0 of task no longer shows what its definition holds; other
    // builds its actions afresh from that text.
    other->SetXmlText(task->XmlText());
    EXPECT_EQ(other->GetAction(0)->ExecPath(), L"C:\\first.exe");
}

TEST_F(DefinitionTest, DeletingActionsAndRefreshingFromXml) {
    auto task = NewProgramTask(*scheduler_, L"C:\\first.exe");
    task->NewAction(TWinTaskActionType::taExec)->SetExecPath(L"C:\\second.exe");
    EXPECT_TRUE(task->DeleteAction(0));
    // An index outside the list removes nothing and still counts as success. One action is left,
    // so ActionCount() is 1, just past the end.
    EXPECT_TRUE(task->DeleteAction(-1));
    EXPECT_TRUE(task->DeleteAction(task->ActionCount()));
    ASSERT_EQ(task->ActionCount(), 1);
    EXPECT_EQ(task->GetAction(0)->ExecPath(), L"C:\\second.exe");

    auto other = NewProgramTask(*scheduler_, L"C:\\other.exe");
    other->NewTrigger(TWinTaskTriggerType::ttWeekly);
    other->NewTrigger(TWinTaskTriggerType::ttDaily);
    // The XML replaces the definition as a whole: second.exe is gone, and the action and trigger
    // lists now follow the new text, triggers in their order.
    task->SetXmlText(other->XmlText());
    ASSERT_EQ(task->ActionCount(), 1);
    EXPECT_EQ(task->GetAction(0)->ExecPath(), L"C:\\other.exe");
    ASSERT_EQ(task->TriggerCount(), 2);
    EXPECT_EQ(task->GetTrigger(0)->TriggerType(), TWinTaskTriggerType::ttWeekly);
    // Well-formed XML is not enough; a task element without content is refused with an exception.
    EXPECT_THROW(task->SetXmlText(L"<Task/>"), rtl::EOleError);
}

}  // namespace
