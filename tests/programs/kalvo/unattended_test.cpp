// Kalvo's unattended steps end to end: the real kalvo.exe started as a scheduled task or a
// shortcut would start it, day after day with the clock fixed per run, against the backup
// program's stand-in; checked by the stand-in's journal, the counters in the settings file, the
// messages it would have shown and the events it wrote.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/core/settings/IniFileUtils.h"
#include "tests/programs/kalvo/KalvoFixture.h"

namespace {

using test::KalvoFixture;
using Start = KalvoFixture::Start;

// "<mode> <folder>" of each start of the stand-in from `first` on.
std::vector<std::wstring> StepsFrom(const KalvoFixture& f, std::size_t first) {
    // The journal grows over all runs of a fixture, so callers note its length before a run and
    // pass it as the first index.
    std::vector<std::wstring> steps;
    auto starts = f.Starts();
    for (std::size_t i = first; i < starts.size(); ++i) {
        std::wstring mode, folder;
        for (const std::wstring& a : starts[i].args) {
            // A match of rfind at position 0 is a test for the prefix; 6 and 11 are the lengths of
            // "/mode:" and "/backupdir:". A start lacking one of them gives an empty part, which
            // the comparison then shows.
            if (a.rfind(L"/mode:", 0) == 0) mode = a.substr(6);
            if (a.rfind(L"/backupdir:", 0) == 0) folder = a.substr(11);
        }
        steps.push_back(mode + L" " + folder);
    }
    return steps;
}

// Quotes go round a word only if it has a blank, so the expected command lines hold whether or not
// the test folder's path contains one.
std::wstring Quoted(const std::wstring& s) { return s.find(L' ') == std::wstring::npos ? s : L"\"" + s + L"\""; }

// An empty list is a real expectation: on that day nothing may be started.
struct Day {
    const wchar_t* date;
    std::vector<std::wstring> steps;  // started on that day, in order
};

// Runs one day after the other and checks what each day started.
void RunDays(KalvoFixture& f, const std::wstring& args, const std::vector<Day>& days, Start start = Start::Batch) {
    for (const Day& day : days) {
        // Taken before the run, so that the comparison below sees this day's starts alone.
        const std::size_t before = f.Starts().size();
        // The counters in the settings file carry over from day to day, so the order of the days
        // matters. A failed ASSERT leaves this helper but not the calling test, which goes on with
        // its own checks.
        ASSERT_EQ(f.Run(day.date, args, day.steps.size(), start), 0) << day.date;
        EXPECT_EQ(StepsFrom(f, before), day.steps) << day.date;
    }
}

TEST(KalvoUnattended, WeeklyScheduleRunsDayByDayOverItsCycles) {
    KalvoFixture f;
    f.WriteSettings({{.name = L"Weekly Data", .cycles = 2, .steps = 7, .firstDay = 1}});
    // The name is quoted for its blank and matches "Weekly Data" regardless of case. Wednesday
    // 2025-12-31 and Sunday 2026-01-04 start nothing, because the first full backup waits for a
    // Monday. The Mondays of January 12 and 19 are each expected to start their full backup twice,
    // into the same folder.
    RunDays(f, L"\"weekly data\"",
            {{L"2025-12-31", {}},
             {L"2026-01-04", {}},
             {L"2026-01-05", {L"full BuMo1F"}},
             {L"2026-01-06", {L"differential BuTu1D"}},
             {L"2026-01-07", {L"differential BuWe1D"}},
             {L"2026-01-08", {L"differential BuTh1D"}},
             {L"2026-01-09", {L"differential BuFr1D"}},
             {L"2026-01-10", {L"differential BuSa1D"}},
             {L"2026-01-11", {L"differential BuSu1D"}},
             {L"2026-01-12", {L"full BuMo2F", L"full BuMo2F"}},
             {L"2026-01-13", {L"differential BuTu2D"}},
             {L"2026-01-14", {L"differential BuWe2D"}},
             {L"2026-01-15", {L"differential BuTh2D"}},
             {L"2026-01-16", {L"differential BuFr2D"}},
             {L"2026-01-17", {L"differential BuSa2D"}},
             {L"2026-01-18", {L"differential BuSu2D"}}});
    // After step 14 the next step wraps round to 1. The last full was step 8, the Monday of cycle
    // 2, and 46040 is the day number of January 18.
    EXPECT_EQ(f.Counter(0, L"NextCycle"), L"1");
    EXPECT_EQ(f.Counter(0, L"LastFull"), L"8");
    EXPECT_EQ(f.Counter(0, L"LastDay"), L"46040");
    RunDays(f, L"\"weekly data\"", {{L"2026-01-19", {L"full BuMo1F", L"full BuMo1F"}}, {L"2026-01-20", {L"differential BuTu1D"}}});
    // Monday took step 1 and Tuesday step 2, so step 3 is next, and the day number has moved on by
    // two.
    EXPECT_EQ(f.Counter(0, L"NextCycle"), L"3");
    EXPECT_EQ(f.Counter(0, L"LastFull"), L"1");
    EXPECT_EQ(f.Counter(0, L"LastDay"), L"46042");

    auto starts = f.Starts();
    ASSERT_FALSE(starts.empty());
    // The whole command line is compared, so the order of the options counts as well. The part
    // from /hide on is the default that applies when the caller gives no other options.
    EXPECT_EQ(starts[0].cmdline, L"\"" + f.programDir + L"\\Corvex.exe\" " + Quoted(f.task) +
                                     L" /startapp:kalvo /mode:full /backupdir:BuMo1F /force /hide /logmode:1 " +
                                     Quoted(L"/ini:" + f.settingsFile));
    EXPECT_EQ(starts[0].task, f.task);

    // A Task Scheduler run reports to the event log only.
    EXPECT_TRUE(f.Messages().empty());
    auto events = f.Events();
    // The first two days started nothing and wrote one event each, naming the weekday waited for;
    // the event at index 2 is the first real start.
    ASSERT_GE(events.size(), 3u);
    // Type 4 is an information event, which agrees with the 0x4 at the head of the id; errors have
    // type 1 and ids beginning with 0xC.
    EXPECT_EQ(events[0].type, L"4");
    EXPECT_EQ(events[0].id, L"0x40000019");
    EXPECT_EQ(events[0].strings, (std::vector<std::wstring>{L"Monday", L"Weekly Data", f.task}));
    EXPECT_EQ(events[2].id, L"0x40000017");
    EXPECT_EQ(events[2].strings, (std::vector<std::wstring>{L"Weekly Data", f.task, L"Full", L"1"}));
}

TEST(KalvoUnattended, MissedFirstDayIsCaughtUpAndCyclesStayOnTheFirstDay) {
    KalvoFixture f;
    f.WriteSettings({{.name = L"W", .cycles = 2, .steps = 7, .firstDay = 1, .diff = false}});
    // The first week ran to its Sunday (2026-01-11); the Monday after is missed.
    f.SetCounters(0, 8, 1, 46033);
    // Tuesday takes step 8 and finds the full backup of cycle 2 missing, so that one is started
    // first, into Monday's folder, and the incremental step follows. By Sunday the week has used
    // steps 8 to 13 and the counter stands at 14, but the Monday goes to step 1, which keeps the
    // full backups on the first day.
    RunDays(f, L"W",
            {{L"2026-01-13", {L"full BuMo2F", L"incremental BuTu2I"}},
             {L"2026-01-14", {L"incremental BuWe2I"}},
             {L"2026-01-15", {L"incremental BuTh2I"}},
             {L"2026-01-16", {L"incremental BuFr2I"}},
             {L"2026-01-17", {L"incremental BuSa2I"}},
             {L"2026-01-18", {L"incremental BuSu2I"}},
             // The next Monday begins the next cycle, although a step of this one was missed.
             {L"2026-01-19", {L"full BuMo1F", L"full BuMo1F"}},
             {L"2026-01-20", {L"incremental BuTu1I"}}});
    // Monday was step 1 and Tuesday step 2, so the skipped step 14 leaves no trace in the
    // counters.
    EXPECT_EQ(f.Counter(0, L"NextCycle"), L"3");
    EXPECT_EQ(f.Counter(0, L"LastFull"), L"1");
}

TEST(KalvoUnattended, FailedCatchUpIsReportedAndTriedAgainNextDay) {
    KalvoFixture f;
    f.WriteSettings({{.name = L"W", .cycles = 2, .steps = 7, .firstDay = 1}});
    f.SetCounters(0, 8, 1, 46033);
    // The exit code is 260 = 256 + 4, and the message below shows its low byte, 4.
    f.WriteScenario("work=0\nexit=260\n");
    // The day's own step is started even though the full backup before it failed.
    RunDays(f, L"W", {{L"2026-01-13", {L"full BuMo2F", L"differential BuTu2D"}}}, Start::Shortcut);
    // LastFull stays at 1, and this is what makes the next day try the full backup again. The step
    // counter moves on from 8 to 9 all the same.
    EXPECT_EQ(f.Counter(0, L"LastFull"), L"1");
    EXPECT_EQ(f.Counter(0, L"NextCycle"), L"9");
    auto messages = f.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, L"error");
    // The doubled backslash stands for a literal backslash and n: the journal keeps each message
    // on one line.
    EXPECT_EQ(messages[0].text, L"\"Corvex.exe\" returned exit code: 4\\nSchedule: W\\nBackup task: " + f.task);
    EXPECT_EQ(messages[1].kind, L"information");
    EXPECT_EQ(messages[1].text, L"Backup started for schedule: W\\nBackup task: " + f.task + L"\\nMode: Differential / Step: 8");

    // Without an exit line the catch-up succeeds on January 14, LastFull becomes 8, and January 15
    // has just its own step to do.
    f.WriteScenario("work=0\n");
    RunDays(f, L"W", {{L"2026-01-14", {L"full BuMo2F", L"differential BuWe2D"}}, {L"2026-01-15", {L"differential BuTh2D"}}},
            Start::Shortcut);
    EXPECT_EQ(f.Counter(0, L"LastFull"), L"8");
}

TEST(KalvoUnattended, OtherSchedulesCountStepsAndWrapAround) {
    KalvoFixture f;
    // A firstDay of 0 counts runs, not calendar days. Five has 3 * 5 = 15 steps and so two digits
    // in its folder names; Long has 20 * 5 = 100 and needs three, as in Bu001F.
    f.WriteSettings({{.name = L"Five", .cycles = 3, .steps = 5, .firstDay = 0, .diff = false},
                     {.name = L"Long", .cycles = 20, .steps = 5, .firstDay = 0}});
    std::vector<Day> days;
    // February 8 is left out on purpose: the run on February 9 takes step 8, with no gap and no
    // catch-up.
    const wchar_t* dates[] = {L"2026-02-01", L"2026-02-02", L"2026-02-03", L"2026-02-04", L"2026-02-05",
                              L"2026-02-06", L"2026-02-07", L"2026-02-09", L"2026-02-10", L"2026-02-11",
                              L"2026-02-12", L"2026-02-13", L"2026-02-14", L"2026-02-15", L"2026-02-16", L"2026-02-17"};
    // Full backups fall on steps 1, 6 and 11, the first of each cycle. The 16th run is past step
    // 15 and wraps round to Bu01F.
    const wchar_t* folders[] = {L"full Bu01F", L"incremental Bu02I", L"incremental Bu03I", L"incremental Bu04I",
                                L"incremental Bu05I", L"full Bu06F", L"incremental Bu07I", L"incremental Bu08I",
                                L"incremental Bu09I", L"incremental Bu10I", L"full Bu11F", L"incremental Bu12I",
                                L"incremental Bu13I", L"incremental Bu14I", L"incremental Bu15I", L"full Bu01F"};
    for (int i = 0; i < 16; ++i) days.push_back({dates[i], {folders[i]}});
    RunDays(f, L"five", days);
    EXPECT_EQ(f.Counter(0, L"NextCycle"), L"2");
    // Each schedule keeps its own counters, so Long begins at step 1 on a day on which Five has
    // already run.
    RunDays(f, L"LONG", {{L"2026-02-17", {L"full Bu001F"}}, {L"2026-02-18", {L"differential Bu002D"}}});
}

TEST(KalvoUnattended, SecondCallOnTheSameDay) {
    KalvoFixture f;
    f.WriteSettings({{.name = L"Five", .cycles = 3, .steps = 5, .firstDay = 0}});
    RunDays(f, L"Five", {{L"2026-02-01", {L"full Bu01F"}}, {L"2026-02-02", {L"differential Bu02D"}}});
    // From the Task Scheduler: only the event.
    RunDays(f, L"Five", {{L"2026-02-02", {}}});
    auto events = f.Events();
    // The first two events are the starts of February 1 and 2; the third reports that this day is
    // already done.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].id, L"0x40000018");
    EXPECT_EQ(events[2].strings, (std::vector<std::wstring>{L"Five", f.task}));
    // From a shortcut: an information box.
    RunDays(f, L"Five", {{L"2026-02-02", {}}}, Start::Shortcut);
    // From a shortcut with "interactive", answered Yes: the step runs again.
    std::size_t before = f.Starts().size();
    // The answer 6 is IDYES and 7 further down is IDNO, standing in for a click on the message
    // box.
    ASSERT_EQ(f.Run(L"2026-02-02", L"Five /interactive", 1, Start::Shortcut, {{L"SUITE_MSG_ANSWER", L"6"}}), 0);
    EXPECT_EQ(StepsFrom(f, before), (std::vector<std::wstring>{L"differential Bu02D"}));
    // Answered No: nothing.
    before = f.Starts().size();
    ASSERT_EQ(f.Run(L"2026-02-02", L"Five /interactive", 0, Start::Shortcut, {{L"SUITE_MSG_ANSWER", L"7"}}), 0);
    EXPECT_EQ(f.Starts().size(), before);
    auto messages = f.Messages();
    // The four messages are the plain notice, the question answered Yes, the start that followed
    // it and the question answered No.
    ASSERT_EQ(messages.size(), 4u);
    const std::wstring done = L"Backup already done for this day!\\nSchedule: Five\\nBackup task: " + f.task;
    EXPECT_EQ(messages[0].kind, L"information");
    EXPECT_EQ(messages[0].text, done);
    EXPECT_EQ(messages[1].kind, L"confirm");
    EXPECT_EQ(messages[1].text, done + L"\\nRun again?");
    EXPECT_EQ(messages[2].text, L"Backup started for schedule: Five\\nBackup task: " + f.task + L"\\nMode: Differential / Step: 2");
    // Running step 2 again does not advance the counter a second time.
    EXPECT_EQ(f.Counter(0, L"NextCycle"), L"3");
}

TEST(KalvoUnattended, OtherOptionsReplaceTheDefaultsAndStayOneWord) {
    KalvoFixture f;
    f.WriteSettings({{.name = L"Five", .cycles = 3, .steps = 5, .firstDay = 0}});
    // Kalvo keeps /delay:9 for itself, while the two options it does not know are passed on in
    // place of /hide, /logmode and /ini. The one with a blank gets its quotes back, or it would
    // reach the backup program as two words.
    ASSERT_EQ(f.Run(L"2026-02-01", L"Five \"/prompt:on error\" -nosound /delay:9", 1), 0);
    auto starts = f.Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].cmdline, L"\"" + f.programDir + L"\\Corvex.exe\" " + Quoted(f.task) +
                                     L" /startapp:kalvo /mode:full /backupdir:Bu01F /force \"/prompt:on error\" -nosound");
}

TEST(KalvoUnattended, SilentScheduleWithoutEventSourceReportsNothing) {
    KalvoFixture f;
    f.WriteSettings({{.name = L"Quiet", .cycles = 3, .steps = 5, .firstDay = 0, .silent = true}});
    const std::size_t before = f.Starts().size();
    // With the event source absent there is nowhere to report, yet the backup is still started; a
    // silent schedule does not fall back to message boxes.
    ASSERT_EQ(f.Run(L"2026-02-01", L"Quiet", 1, Start::Shortcut, {{L"SUITE_EVENT_SOURCE", L"absent"}}), 0);
    EXPECT_EQ(StepsFrom(f, before), (std::vector<std::wstring>{L"full Bu01F"}));
    EXPECT_TRUE(f.Messages().empty());
    EXPECT_TRUE(f.Events().empty());
    // With the source registered, a silent schedule writes events also from a shortcut.
    ASSERT_EQ(f.Run(L"2026-02-02", L"Quiet", 1, Start::Shortcut), 0);
    EXPECT_TRUE(f.Messages().empty());
    // The count of 1 also shows that the first run left no event behind.
    ASSERT_EQ(f.Events().size(), 1u);
    EXPECT_EQ(f.Events()[0].strings, (std::vector<std::wstring>{L"Quiet", f.task, L"Differential", L"2"}));
}

TEST(KalvoUnattended, MissingBackupProgram) {
    KalvoFixture f;
    f.WriteSettings({{.name = L"Five", .cycles = 3, .steps = 5, .firstDay = 0}});
    f.RemoveBackupProgram();
    ASSERT_EQ(f.Run(L"2026-02-01", L"Five", 0), 0);
    auto events = f.Events();
    // One missing program gives two reports: first that it was not found, then that the start
    // failed for this schedule.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, L"0xC0000016");
    EXPECT_EQ(events[0].type, L"1");
    EXPECT_TRUE(events[0].strings.empty());
    EXPECT_EQ(events[1].id, L"0xC0000015");
    ASSERT_EQ(events[1].strings.size(), 3u);
    // The first string is checked just for being there, since its wording is not fixed by this
    // test.
    EXPECT_FALSE(events[1].strings[0].empty());
    // Nothing ran, so the step is tried again next time.
    EXPECT_EQ(f.Counter(0, L"NextCycle"), L"");

    // The same day can be tried again, because the failed start did not mark it as done.
    ASSERT_EQ(f.Run(L"2026-02-01", L"Five", 0, Start::Shortcut), 0);
    auto messages = f.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, L"\"Corvex.exe\" not found on this system!");
    EXPECT_EQ(messages[1].kind, L"error");
    // The search skips the text before "on starting", which is left open here.
    EXPECT_NE(messages[1].text.find(L"on starting \"Corvex.exe\"!\\nSchedule: Five\\nBackup task: "), std::wstring::npos);
}

TEST(KalvoUnattended, UnknownScheduleOrMissingSettingsFromTheTaskScheduler) {
    KalvoFixture f;
    // This run comes before WriteSettings, so there is no settings file at all. It is reported
    // with the name and the path, just as an unknown schedule is.
    ASSERT_EQ(f.Run(L"2026-02-01", L"Five", 0), 0);
    f.WriteSettings({{.name = L"Five", .cycles = 3, .steps = 5, .firstDay = 0}});
    // "Fivefold" begins with an existing name but must not match it: names are compared whole.
    ASSERT_EQ(f.Run(L"2026-02-01", L"Fivefold", 0), 0);
    // Under the Task Scheduler even an empty name ends in an event; nobody is there to use the
    // window.
    ASSERT_EQ(f.Run(L"2026-02-01", L"", 0), 0);
    EXPECT_TRUE(f.Starts().empty());
    EXPECT_TRUE(f.Messages().empty());
    auto events = f.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].id, L"0xC000001A");
    EXPECT_EQ(events[0].strings, (std::vector<std::wstring>{L"Five", f.settingsFile}));
    EXPECT_EQ(events[1].strings, (std::vector<std::wstring>{L"Fivefold", f.settingsFile}));
    EXPECT_EQ(events[2].strings, (std::vector<std::wstring>{L"", f.settingsFile}));
}

TEST(KalvoUnattended, MissingSettingsFromAShortcutThenTheWindowWithoutScheduler) {
    KalvoFixture f;
    ASSERT_EQ(f.Run(L"2026-02-01", L"Five", 0, Start::Shortcut), 0);
    auto messages = f.Messages();
    // Wine's Task Scheduler is not running, so the window reports that and ends.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, L"error");
    EXPECT_EQ(messages[0].text, L"Corvane\\nFile\\n\"" + f.settingsFile + L"\"\\nnot found!");
    EXPECT_EQ(messages[1].kind, L"error");
    // Just the beginning of the text is compared, as the rest is left open.
    EXPECT_EQ(messages[1].text.rfind(L"Kalvo", 0), 0u);
    EXPECT_TRUE(f.Starts().empty());
}

TEST(KalvoUnattended, UnknownScheduleFromAShortcut) {
    KalvoFixture f;
    f.WriteSettings({{.name = L"Five", .cycles = 3, .steps = 5, .firstDay = 0}});
    ASSERT_EQ(f.Run(L"2026-02-01", L"Fivefold", 0, Start::Shortcut), 0);
    auto messages = f.Messages();
    // At least one message, since the window may add its own after this one.
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"Schedule \"Fivefold\" not found!");
    EXPECT_TRUE(f.Starts().empty());
    // The failed lookup must leave the settings as they were.
    EXPECT_EQ(f.Counter(0, L"Name"), L"Five");
}

TEST(KalvoUnattended, BrokenCountersStartTheScheduleAnewWithAFullBackup) {
    KalvoFixture f;
    f.WriteSettings({{.name = L"Five", .cycles = 3, .steps = 5, .firstDay = 0},
                     {.name = L"Week", .cycles = 2, .steps = 7, .firstDay = 1}});
    {
        auto ini = TUnicodeIniFile::CreateForWrite(f.settingsFile, false);
        // "7x" is not a number as a whole, and 99 is beyond the 2 * 7 = 14 steps of Week, so both
        // schedules lose their counters.
        ini->WriteString(L"Sched00", L"NextCycle", L"7x");
        ini->WriteString(L"Sched00", L"LastDay", L"46054");
        ini->WriteString(L"Sched01", L"NextCycle", L"99");
        ini->WriteString(L"Sched01", L"LastFull", L"1");
        // The file must be committed before the runs, since kalvo.exe reads it in a process of its
        // own.
        ini->Commit();
    }
    RunDays(f, L"Five", {{L"2026-02-03", {L"full Bu01F"}}});
    // The weekly one waits for its first day instead of a differential step on nothing.
    RunDays(f, L"Week", {{L"2026-02-03", {}}, {L"2026-02-09", {L"full BuMo1F"}}});
}

}  // namespace
