// Triggers of every kind written through the wrapper, registered, and read back from a fresh
// connection to the in-memory Task Scheduler; their descriptions.
#include "tests/suite/scheduling/SchedulerFixture.h"

#include "platform/runtime/ClassErrors.h"
#include "platform/runtime/format/FormatSettings.h"
#include "platform/win32/TaskSchedulerTriggers.h"
#include "suite/scheduling/service/WinTaskTimes.h"

namespace {

using TT = TWinTaskTriggerType;

// Every property with a value that differs from the scheduler's default.
struct Values {
    // A date and time is one number counted in days, with the time of day as its fraction, so one
    // second is 1/86400.
    double start = rtl::EncodeDateTime(2025, 3, 1, 8, 30, 0, 0);
    double end = rtl::EncodeDateTime(2026, 3, 1, 8, 30, 0, 0);
    bool enabled = false;
    std::wstring id = L"trigger-1";
    std::uint32_t limit = 108000;  // 30 hours
    // Seconds, like the other spans here: a repetition every 15 minutes for 12 hours.
    std::uint32_t interval = 900, duration = 43200;
    bool stopAtEnd = true;
    std::int16_t daysInterval = 3;
    std::int32_t daysOfWeek = 0x22;  // Monday, Friday
    std::int32_t weeksInterval = 2;
    // Bit 0 is the first week and bit 1 the second. The last week is 0x10, which WriteAll sets
    // through a setter of its own.
    std::int32_t weeksOfMonth = 0x03;
    std::int32_t daysOfMonth = static_cast<std::int32_t>(0x80004001u);  // 1st, 15th and the last day
    std::int32_t monthsOfYear = 0x41;                                   // January, July
    std::uint32_t randomDelay = 600, delay = 120;
    std::wstring logonUser = L"OFFICE\\backup";
    std::wstring subscription = L"<QueryList><Query Id=\"0\"/></QueryList>";
};

// Calls the same setters whatever the trigger's kind, because a setter for a property that the
// kind lacks is expected to do nothing. Reading back then shows both that matching values are kept
// and that foreign ones leave no trace.
void WriteAll(TWinTaskTrigger& t, const Values& v) {
    t.SetStartTime(v.start);
    t.SetEndTime(v.end);
    t.SetEnabled(v.enabled);
    t.SetId(v.id);
    t.SetExecutionTimeLimit(v.limit);
    t.SetInterval(v.interval);
    t.SetDuration(v.duration);
    t.SetStopAtDurationEnd(v.stopAtEnd);
    t.SetDaysInterval(v.daysInterval);
    t.SetDaysOfWeek(v.daysOfWeek);
    t.SetWeeksInterval(v.weeksInterval);
    t.SetWeeksOfMonth(v.weeksOfMonth);
    // Adds 0x10 to the weeks, so that 0x03 reads back as 0x13. The last day of the month needs no
    // such call, since bit 31 of the day mask carries it.
    t.SetRunOnLastWeekOfMonth(true);
    t.SetDaysOfMonth(v.daysOfMonth);
    t.SetMonthsOfYear(v.monthsOfYear);
    t.SetRandomDelay(v.randomDelay);
    t.SetDelay(v.delay);
    t.SetLogonUserId(v.logonUser);
    t.SetSubscription(v.subscription);
}

// One row per trigger kind. Each flag says whether the kind has that property: where it is true
// the written value must come back, where it is false the getter must give zero or an empty text.
struct KindCase {
    TT kind;
    bool daily, weekly, monthly, monthlyDow, randomDelay, delay, logon, event;
};

// Holds two connections: tests build and register through scheduler_, while reread_ is opened
// afterwards, so that what it returns comes from the stored task and not from the objects the test
// wrote to.
class TriggerTest : public SchedulerTest {
protected:
    // Registers `task` as "t" and reads it back through a new connection.
    TWinRegisteredTask& RegisterAndReread(TWinTask& task) {
        // A refused registration is reported with the folder's message but does not stop the
        // helper, so read this failure first when later checks fail as well.
        EXPECT_EQ(scheduler_->TaskFolder()->RegisterTask(L"t", task, L"", L""), 0) << test::Narrow(scheduler_->TaskFolder()->ErrorMessage());
        reread_ = Connect();
        // The reference is reached through reread_. The next call replaces that connection, so a
        // test must be done with one result before it asks for another.
        return *reread_->TaskFolder()->Tasks(reread_->TaskFolder()->IndexOfTask(L"t"));
    }
    void SetUp() override {
        // The base fixture is set up first, before the first connection is made.
        SchedulerTest::SetUp();
        scheduler_ = Connect();
    }
    std::unique_ptr<TWinTaskScheduler> scheduler_, reread_;
};

TEST_F(TriggerTest, EveryKindKeepsItsPropertiesThroughRegistration) {
    const KindCase cases[] = {
        {TT::ttEvent, false, false, false, false, false, true, false, true},
        {TT::ttTime, false, false, false, false, true, false, false, false},
        {TT::ttDaily, true, false, false, false, true, false, false, false},
        {TT::ttWeekly, false, true, false, false, true, false, false, false},
        {TT::ttMonthly, false, false, true, false, true, false, false, false},
        {TT::ttMonthlyDow, false, false, false, true, true, false, false, false},
        {TT::ttBoot, false, false, false, false, false, true, false, false},
        {TT::ttLogon, false, false, false, false, false, true, true, false},
    };
    const Values v;
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(TriggerTypeAsString(c.kind)) + " " + std::to_string(static_cast<int>(c.kind)));
        // Empties the scheduler for each kind, so that the task "t" of the previous round cannot
        // be the one read back, and then connects anew.
        fake::ResetTaskScheduler();
        scheduler_ = Connect();
        auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
        WriteAll(*task->NewTrigger(c.kind), v);
        // Index 0 is the trigger just written, the only one this task was given.
        TWinTaskTrigger& t = *RegisterAndReread(*task).Definition().GetTrigger(0);

        EXPECT_EQ(t.TriggerType(), c.kind);
        EXPECT_DOUBLE_EQ(t.StartTime(), v.start);
        EXPECT_DOUBLE_EQ(t.EndTime(), v.end);
        // The start was written without a zone, so none may appear after the round trip.
        EXPECT_FALSE(t.UseTimeZone());
        EXPECT_EQ(t.Enabled(), v.enabled);
        EXPECT_EQ(t.Id(), v.id);
        EXPECT_EQ(t.ExecutionTimeLimit(), v.limit);
        EXPECT_EQ(t.Interval(), v.interval);
        EXPECT_EQ(t.Duration(), v.duration);
        EXPECT_EQ(t.StopAtDurationEnd(), v.stopAtEnd);
        EXPECT_EQ(t.DaysInterval(), c.daily ? v.daysInterval : 0);
        // The condition groups as (weekly or monthlyDow) before the question mark: both kinds
        // carry a day-of-week mask, the others report 0.
        EXPECT_EQ(t.DaysOfWeek(), c.weekly || c.monthlyDow ? v.daysOfWeek : 0);
        EXPECT_EQ(t.WeeksInterval(), c.weekly ? v.weeksInterval : 0);
        // The bitwise or binds tighter than the conditional, so the expected value is 0x13 for the
        // monthlyDow kind and 0 for the rest.
        EXPECT_EQ(t.WeeksOfMonth(), c.monthlyDow ? v.weeksOfMonth | 0x10 : 0);
        EXPECT_EQ(t.RunOnLastWeekOfMonth(), c.monthlyDow);
        EXPECT_EQ(t.DaysOfMonth(), c.monthly ? v.daysOfMonth : 0);
        // True without a setter call of its own, because bit 31 was part of the day mask
        // 0x80004001.
        EXPECT_EQ(t.RunOnLastDayOfMonth(), c.monthly);
        EXPECT_EQ(t.MonthsOfYear(), c.monthly || c.monthlyDow ? v.monthsOfYear : 0);
        EXPECT_EQ(t.RandomDelay(), c.randomDelay ? v.randomDelay : 0u);
        EXPECT_EQ(t.Delay(), c.delay ? v.delay : 0u);
        EXPECT_EQ(t.LogonUserId(), c.logon ? v.logonUser : L"");
        EXPECT_EQ(t.Subscription(), c.event ? v.subscription : L"");
    }
}

// The wrapper joins the last day to the day mask as bit 31, while the scheduler keeps it as a
// separate flag. The check reads the stored texts, since the wrapper's getter would join the two
// again and hide a wrong split.
TEST_F(TriggerTest, LastDayOfMonthIsStoredAsItsOwnSetting) {
    auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
    task->NewTrigger(TT::ttMonthly)->SetDaysOfMonth(static_cast<std::int32_t>(0x80000001u));
    RegisterAndReread(*task);
    EXPECT_EQ(fake::TaskTriggerText(L"\\t", 0, L"DaysOfMonth"), L"1");
    EXPECT_EQ(fake::TaskTriggerText(L"\\t", 0, L"RunOnLastDayOfMonth"), L"true");
}

// Spans of more than 24 hours must keep their day part: 108000 seconds are 86400 + 21600, one day
// and 6 hours, and 90000 are 86400 + 3600, one day and 1 hour.
TEST_F(TriggerTest, SpansBeyondADayAreStoredWhole) {
    auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
    TWinTaskTrigger* t = task->NewTrigger(TT::ttDaily);
    t->SetExecutionTimeLimit(108000);
    t->SetInterval(90000);
    RegisterAndReread(*task);
    EXPECT_EQ(fake::TaskTriggerText(L"\\t", 0, L"ExecutionTimeLimit"), L"P1DT6H");
    EXPECT_EQ(fake::TaskTriggerText(L"\\t", 0, L"Interval"), L"P1DT1H");
}

TEST_F(TriggerTest, WritesOutsideTheRangesAndOfOtherKindsAreIgnored) {
    auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
    TWinTaskTrigger* weekly = task->NewTrigger(TT::ttWeekly);
    weekly->SetDaysOfWeek(0x02);
    // Seven days give masks from 1 to 127, so 0 (no day) and 128 (an eighth bit) are both refused,
    // and the earlier 0x02 has to survive them.
    weekly->SetDaysOfWeek(0);
    weekly->SetDaysOfWeek(128);
    weekly->SetWeeksInterval(0);
    EXPECT_EQ(weekly->DaysOfWeek(), 0x02);
    // The refused 0 leaves the interval that a new weekly trigger starts with, which is 1.
    EXPECT_EQ(weekly->WeeksInterval(), 1);

    TWinTaskTrigger* monthly = task->NewTrigger(TT::ttMonthly);
    monthly->SetMonthsOfYear(0x01);
    // Twelve months fill bits 0 to 11, at most 4095; 4096 is bit 12 and must leave January in
    // place.
    monthly->SetMonthsOfYear(4096);
    monthly->SetDaysOfMonth(0);
    EXPECT_EQ(monthly->MonthsOfYear(), 0x01);

    TWinTaskTrigger* once = task->NewTrigger(TT::ttTime);
    // A one-time trigger has a random delay but no plain delay, and a logon trigger below has it
    // the other way round. The foreign write neither throws nor shows up in the getter.
    once->SetDelay(60);
    EXPECT_EQ(once->Delay(), 0u);
    TWinTaskTrigger* logon = task->NewTrigger(TT::ttLogon);
    logon->SetRandomDelay(60);
    EXPECT_EQ(logon->RandomDelay(), 0u);
    EXPECT_EQ(weekly->LogonUserId(), L"");
}

TEST_F(TriggerTest, NewTriggerStartsNowWithoutZoneAndLogonTakesTheTaskUser) {
    auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
    // Set before the trigger is made, because NewTrigger is expected to hand the task's user on to
    // a logon trigger.
    task->SetUserId(L"OFFICE\\anna");
    SYSTEMTIME now;
    // Taken before the trigger is created; the check allows 5 seconds either way, written as a
    // fraction of a day.
    GetLocalTime(&now);
    TWinTaskTrigger* logon = task->NewTrigger(TT::ttLogon);
    EXPECT_FALSE(logon->UseTimeZone());
    // Nineteen characters are exactly a date and time such as 2025-03-01T08:30:00, which leaves no
    // room for a zone suffix.
    EXPECT_EQ(logon->StartTimeBoundary().size(), 19u) << test::Narrow(logon->StartTimeBoundary());
    EXPECT_NEAR(logon->StartTime(), rtl::SystemTimeToDateTime(now), 5.0 / 86400);
    EXPECT_EQ(logon->LogonUserId(), L"OFFICE\\anna");
}

TEST_F(TriggerTest, StoredZoneIsKeptWhenATaskIsEdited) {
    TIME_ZONE_INFORMATION zone{};
    // Windows defines the bias as UTC minus local time in minutes, hence the minus sign. The dates
    // left at zero mean that there is no daylight saving change.
    zone.Bias = -120;  // UTC+2 all year
    SetTaskTimeZoneForTests(&zone);
    auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
    TWinTaskTrigger* t = task->NewTrigger(TT::ttDaily);
    // Written straight to the scheduler's interface, past the wrapper, to plant a boundary with a
    // zone suffix as another program could have stored it.
    w32::Bstr stored(L"2024-05-01T10:00:00Z");
    ASSERT_EQ(t->TaskTrigger()->put_StartBoundary(stored.Get()), S_OK);

    TWinTaskTrigger& reread = *RegisterAndReread(*task).Definition().GetTrigger(0);
    EXPECT_TRUE(reread.UseTimeZone());
    // 10:00 UTC is shown as 12:00 in the zone set above.
    EXPECT_DOUBLE_EQ(reread.StartTime(), rtl::EncodeDateTime(2024, 5, 1, 12, 0, 0, 0));
    reread.SetStartTime(reread.StartTime());  // an unchanged edit
    // The moment is the same, but the suffix changes from Z to the local offset. Losing the suffix
    // would turn a fixed moment into a plain local time.
    EXPECT_EQ(reread.StartTimeBoundary(), L"2024-05-01T12:00:00+02:00");
    // The zone was set outside the fixture, so it is taken back here before other tests run.
    SetTaskTimeZoneForTests(nullptr);
}

TEST_F(TriggerTest, RemovingTheFirstTriggerRemovesItFromTheDefinition) {
    auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
    task->NewTrigger(TT::ttDaily)->SetId(L"first");
    task->NewTrigger(TT::ttWeekly)->SetId(L"second");
    EXPECT_TRUE(task->DeleteTrigger(0));
    // Indexes on both sides of the range count as success and remove nothing. One trigger is left
    // by now, so TriggerCount() is 1, just past the last index 0.
    EXPECT_TRUE(task->DeleteTrigger(-1));
    EXPECT_TRUE(task->DeleteTrigger(task->TriggerCount()));
    ASSERT_EQ(task->TriggerCount(), 1);
    EXPECT_EQ(task->GetTrigger(0)->Id(), L"second");
    RegisterAndReread(*task);
    // Counts in the scheduler's own store, which shows that the trigger left the definition and
    // not just the wrapper's list.
    EXPECT_EQ(fake::TaskTriggerCount(L"\\t"), 1);
}

TEST_F(TriggerTest, RefusedWriteRaisesTheSchedulersError) {
    auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
    TWinTaskTrigger* t = task->NewTrigger(TT::ttDaily);
    fake::FailOperation(L"TriggerWrite", E_ACCESSDENIED);
    EXPECT_THROW(t->SetId(L"x"), rtl::EOleError);
    // S_OK lifts the failure again, so that the next step meets the CreateTrigger error alone.
    fake::FailOperation(L"TriggerWrite", S_OK);
    fake::FailOperation(L"CreateTrigger", E_NOTIMPL);
    EXPECT_THROW(task->NewTrigger(TT::ttWeekly), rtl::EOleError);
    // The failed creation must not leave a half-made entry in the list; the daily trigger is still
    // the only one.
    EXPECT_EQ(task->TriggerCount(), 1);
}

TEST_F(TriggerTest, DescriptionsTellEachKind) {
    // English (United States) formats and names.
    rtl::FormatSettings saved = rtl::CurrentFormatSettings();
    // The settings are shared by the whole program and the expected texts depend on them. Default
    // ones are put in place for this test and the saved ones put back at its end.
    rtl::CurrentFormatSettings() = rtl::FormatSettings{};
    const std::wstring at = L"08:30", date = L"3/1/2025";
    const std::wstring monday = L"Monday", friday = L"Friday", january = L"January", july = L"July";
    const rtl::TDateTime start = rtl::EncodeDateTime(2025, 3, 1, 8, 30, 0, 0);
    auto task = NewProgramTask(*scheduler_, L"C:\\p.exe");
    // Gives each trigger the same fixed start, since a new one would start at the current time and
    // its text would change from run to run.
    auto make = [&](TT kind) {
        TWinTaskTrigger* t = task->NewTrigger(kind);
        t->SetStartTime(start);
        return t;
    };

    TWinTaskTrigger* weekly = make(TT::ttWeekly);
    weekly->SetDaysOfWeek(0x22);
    // Mask 0x22 names Monday and Friday. The interval is still 1, which reads as "every week"
    // without a number.
    EXPECT_EQ(weekly->TriggerString(), L"At " + at + L" every " + monday + L", " + friday + L" of every week, starting " + date);
    weekly->SetWeeksInterval(2);
    EXPECT_EQ(weekly->TriggerString(), L"At " + at + L" every " + monday + L", " + friday + L" of every 2 weeks, starting " + date);

    TWinTaskTrigger* daily = make(TT::ttDaily);
    daily->SetInterval(900);
    daily->SetDuration(43200);
    // With an interval of one day the text leaves out the repetition, although one is set; it
    // appears once the interval is 3.
    EXPECT_EQ(daily->TriggerString(), L"At " + at + L" every day");
    daily->SetDaysInterval(3);
    EXPECT_EQ(daily->TriggerString(),
              L"At " + at + L" every 3 days - After triggered, repeat every 15 minutes for a duration of 12 hours");
    daily->SetInterval(5400);
    // Spans are told in their largest whole unit and the rest is dropped: 5400 seconds read as an
    // hour, 2 days and 5 hours as 2 days.
    daily->SetDuration(2 * 86400 + 5 * 3600);
    EXPECT_EQ(daily->TriggerString(), L"At " + at + L" every 3 days - After triggered, repeat every hour for a duration of 2 days");
    daily->SetDuration(86400);
    EXPECT_EQ(daily->TriggerString(), L"At " + at + L" every 3 days - After triggered, repeat every hour for a duration of 1 day");

    TWinTaskTrigger* monthly = make(TT::ttMonthly);
    // Bits 0 and 14 stand for the 1st and the 15th, as bit n is day n + 1; months count the same
    // way, so 0x41 is January and July.
    monthly->SetDaysOfMonth(0x4001);
    monthly->SetMonthsOfYear(0x41);
    EXPECT_EQ(monthly->TriggerString(), L"At " + at + L" on 1, 15 of " + january + L", " + july + L", starting " + date);
    monthly->SetDaysOfMonth(static_cast<std::int32_t>(0x80000001u));
    EXPECT_EQ(monthly->TriggerString(), L"At " + at + L" on 1, Last of " + january + L", " + july + L", starting " + date);

    TWinTaskTrigger* dow = make(TT::ttMonthlyDow);
    dow->SetDaysOfWeek(0x02);
    dow->SetWeeksOfMonth(0x01);
    dow->SetMonthsOfYear(0x01);
    dow->SetRunOnLastWeekOfMonth(true);
    EXPECT_EQ(dow->TriggerString(), L"Runs on the First, Last " + monday + L", each " + january + L" starting " + date);

    EXPECT_EQ(make(TT::ttTime)->TriggerString(), L"At " + at + L" on " + date);
    EXPECT_EQ(make(TT::ttBoot)->TriggerString(), L"At system startup, starting at " + at + L" on " + date);

    // Made through Triggers().New and not NewTrigger; it starts without a user, which the text
    // tells as any user.
    TWinTaskTrigger* logon = task->Triggers().New(TT::ttLogon);
    EXPECT_EQ(logon->TriggerString(), L"At logon of any user");
    logon->SetLogonUserId(L"anna");
    EXPECT_EQ(logon->TriggerString(), L"At logon of anna");

    struct Plain {
        TT kind;
        const wchar_t* text;
        const wchar_t* type;
    } plain[] = {
        {TT::ttIdle, L"When computer is idle", L"On idle"},
        {TT::ttRegistration, L"When task is created or modified", L"On task creation/modification"},
        {TT::ttSessionStateChange, L"Unknown", L"On session state change"},
        {TT::ttEvent, L"On an event", L"On an event"},
    };
    // No start time is set, because these texts do not mention one. A session state change has a
    // type name of its own, but its description is "Unknown".
    for (const auto& p : plain) {
        TWinTaskTrigger* t = task->Triggers().New(p.kind);
        EXPECT_EQ(t->TriggerString(), p.text);
        EXPECT_EQ(t->TriggerTypeAsString(), p.type);
    }
    // The checks above are all EXPECT, which carry on after a failure, so a failed one still
    // reaches this line. An ASSERT would return early and leave the changed settings behind.
    rtl::CurrentFormatSettings() = saved;
}

}  // namespace
