// Lunsett's unattended run end to end: the real lunsett.exe started with the option force
// against the backup program's stand-in through the recording logon launcher, checked by the
// launcher's and the stand-in's journals, the run log's bytes and the end actions asked for.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "suite/core/settings/IniFileUtils.h"
#include "tests/doubles/corvex/CorvexJournal.h"
#include "tests/programs/lunsett/LunsettFixture.h"

namespace {

using lunsett::TStarterSettings;
using lunsett::TTaskProperties;
using test::LunsettFixture;
using test::Narrow;

// Builds a group that can run with nobody at the screen: the password is stored and the prompt
// turned off. Every task starts enabled; tests that need a disabled task, parallel runs or delays
// change the fields of the returned group before saving the settings.
TTaskProperties Group(const std::wstring& name, const std::wstring& user, const std::vector<std::wstring>& tasks) {
    TTaskProperties g(name);
    g.User = user;
    g.Pwd = L"s3cret";
    g.PwdPrompt = false;
    for (const std::wstring& t : tasks) g.AddTask(t, true);
    return g;
}

std::vector<std::string> Without(const std::vector<std::string>& lines, size_t from, size_t count) {
    return std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(from + count));
}

// Runs lunsett.exe unattended ("/force G " + `args`) with one group "G" of one task file; the
// lines of its run log.
std::vector<std::string> RunOneGroup(LunsettFixture& f, const std::wstring& args,
                                     const std::map<std::wstring, std::wstring>& env = {}) {
    TStarterSettings s;
    s.groups.push_back(Group(L"G", L"backup", {f.AddTaskFile(L"t.buj")}));
    f.WriteSettings(s);
    // EXPECT instead of ASSERT, since a fatal gtest assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(f.Run(L"/force G " + args, env), 0);
    return f.LogLines();
}

// The kinds of the stand-in's journal lines "start" and "result", in journal order.
std::string StartsAndResults(const std::vector<std::string>& journal) {
    // The order of the letters shows whether runs overlapped: "SRSR" is one run after the other,
    // "SSRR" two at once. The tab belongs to the compared prefix, so a longer word that merely
    // begins the same way is not counted.
    std::string s;
    for (const std::string& line : journal) {
        if (line.rfind("start\t", 0) == 0) s += 'S';
        if (line.rfind("result\t", 0) == 0) s += 'R';
    }
    return s;
}

TEST(LunsettUnattended, RunsAGroupSequentiallyUnderItsAccountAndRestarts) {
    LunsettFixture f;
    // The space in the first name makes the quoting of task paths matter. The second task is
    // disabled below and must be absent from both the command line and the log.
    std::wstring a = f.AddTaskFile(L"daily a.buj"), b = f.AddTaskFile(L"b.buj"), c = f.AddTaskFile(L"c.buj");
    TStarterSettings s;
    s.groups.push_back(Group(L"Daily", L"OFFICE\\backup", {a, b, c}));
    s.groups[0].Tasks[1].enabled = false;
    f.WriteSettings(s);
    // The group is named in lower case and still found. Both an end action and a suspend action
    // are given, and the restart must win. The environment variable tells the launcher which
    // password to accept; its journal then says "ok" in place of the password.
    ASSERT_EQ(f.Run(L"/force daily /logmode:1 /end:restart /suspend:standby", {{L"LUNSETT_LOGON_PASSWORD", L"s3cret"}}), 0);

    const std::string cv = Narrow(f.programDir + L"\\Corvex.exe");
    // A sequential group gets a single command line with both enabled tasks at its end. It carries
    // /wait:5 but no /delay or /xinst, which belong to parallel runs.
    const std::string expectedCmd = "\"" + cv + "\" /startapp:lunsett /prompt:delay /ini:" + Narrow(f.settingsDir) +
                                    "\\ /nosound /wait:5 /force /noaction \"" + Narrow(a) + "\" \"" + Narrow(c) + "\"";
    // The account is split at the backslash into user and domain, and comparing the whole list
    // also proves there was just one launch.
    EXPECT_EQ(f.LauncherLines(), (std::vector<std::string>{"user=backup\tdomain=OFFICE\tpassword=ok\tflags=1\tapp=\tcmdline=" +
                                                           expectedCmd + "\tworkdir=\tcreation=32\tshow=5"}));
    EXPECT_EQ(StartsAndResults(f.CorvexLines()), "SR");

    std::vector<std::string> log = f.LogLines();
    // Two opening lines, the group, two tasks, the end line, the restart line and the empty line
    // that closes a run: 2 + 1 + 2 + 1 + 1 + 1 = 8.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0].rfind("Lunsett", 0), 0u) << log[0];
    EXPECT_EQ(log[1].rfind("  ==> Start: ", 0), 0u) << log[1];
    EXPECT_EQ(Without(log, 2, 3), (std::vector<std::string>{"  ->  Backup group: Daily - User name: OFFICE\\backup",
                                                             "      Backup task: " + Narrow(a),
                                                             "      Backup task: " + Narrow(c)}));
    EXPECT_EQ(log[5].rfind("  ==> End: ", 0), 0u) << log[5];
    EXPECT_EQ(log[6], "  ==> The system will be restarted!");
    EXPECT_EQ(log[7], "");
    // CRLF line ends, and a second run appends.
    EXPECT_NE(f.LogBytes().find("\r\n\r\n"), std::string::npos);
    // No SetSuspendState may appear here, although the command line also asked for standby.
    EXPECT_EQ(f.PowerActions(), (std::vector<std::string>{"ShutdownBlockReasonDestroy", "EnableShutdownPrivilege",
                                                          "InitiateSystemShutdownEx restart=1 reason=0x80000000"}));
    EXPECT_TRUE(f.Messages().empty());
    ASSERT_EQ(f.Run(L"/force Daily /logmode:1"), 0);
    // The second run has no end action and so no restart line: it adds 7 lines to the 8 already
    // there.
    EXPECT_EQ(f.LogLines().size(), 15u);
}

TEST(LunsettUnattended, RunsParallelTasksAtOnceWithDelaysAndInstances) {
    LunsettFixture f;
    // Each instance waits until all three have started, however slow the machine is.
    const std::wstring release = f.dir.File(L"release");
    f.WriteScenario("work=0\nwaitfor=" + Narrow(release) + "\n");
    std::wstring a = f.AddTaskFile(L"a.buj"), b = f.AddTaskFile(L"b.buj"), c = f.AddTaskFile(L"c.buj");
    TStarterSettings s;
    s.groups.push_back(Group(L"Nightly", L"backup", {a, b, c}));
    s.groups[0].ParProc = true;
    // The delay grows by this value with each task: 0, 30 and 60 for the three of them.
    s.groups[0].StartDelay = 30;
    s.groups[0].Status = 2;
    f.WriteSettings(s);
    // Start returns while lunsett.exe is still running, which Run would not allow; the release
    // file has to be written in the meantime.
    auto run = f.Start(L"/force Nightly /logmode:1");
    // Releasing earlier would let the first instance finish before the last one starts, and the
    // order checked below would no longer be certain.
    test::WaitFor([&] { return StartsAndResults(f.CorvexLines()) == "SSS"; }, 60000);
    test::WriteFileBytes(release, "");
    ASSERT_EQ(run->Wait(120000), 0);

    // All three results come after all three starts, so no task waited for another.
    EXPECT_EQ(StartsAndResults(f.CorvexLines()), "SSSRRR");
    std::vector<std::string> launches = f.LauncherLines();
    ASSERT_EQ(launches.size(), 3u);
    const std::string base = "user=backup\tdomain=\tpassword=ok\tflags=1\tapp=\tcmdline=\"" +
                             Narrow(f.programDir + L"\\Corvex.exe") + "\" /startapp:lunsett /prompt:wait /ini:" +
                             Narrow(f.settingsDir) + "\\ /nosound /force /noaction";
    // The first task has a delay of 0 and its option is left out altogether; instance numbers
    // begin at 1. Unlike a sequential launch, none of these carries /wait.
    EXPECT_EQ(launches[0], base + " /xinst:1 \"" + Narrow(a) + "\"\tworkdir=\tcreation=32\tshow=5");
    EXPECT_EQ(launches[1], base + " /delay:30 /xinst:2 \"" + Narrow(b) + "\"\tworkdir=\tcreation=32\tshow=5");
    EXPECT_EQ(launches[2], base + " /delay:60 /xinst:3 \"" + Narrow(c) + "\"\tworkdir=\tcreation=32\tshow=5");
    std::vector<std::string> log = f.LogLines();
    // Two opening lines, the group, three tasks, the end line and the closing empty line make 8,
    // so the tasks stand at 3 to 5.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[3], "      Backup task: " + Narrow(a));
    EXPECT_EQ(log[5], "      Backup task: " + Narrow(c));
    EXPECT_EQ(log[6].rfind("  ==> End: ", 0), 0u);
}

TEST(LunsettUnattended, RunsTheNamedGroupsOneAfterTheOther) {
    LunsettFixture f;
    // Each run lasts half a second, long enough for a second group started too early to show up as
    // "SSRR".
    f.WriteScenario("work=0\nsleep=500\n");
    TStarterSettings s;
    s.groups.push_back(Group(L"One", L"backup", {f.AddTaskFile(L"1.buj")}));
    s.groups.push_back(Group(L"Two", L"backup", {f.AddTaskFile(L"2.buj")}));
    f.WriteSettings(s);
    // The names differ in case from the saved groups; the log lines below must show the saved
    // spelling.
    ASSERT_EQ(f.Run(L"/force one,TWO /logmode:1"), 0);
    EXPECT_EQ(StartsAndResults(f.CorvexLines()), "SRSR");
    std::vector<std::string> log = f.LogLines();
    // Each group takes two lines, its heading and its one task: 2 + 2 * 2 + 1 + 1 = 8.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[2], "  ->  Backup group: One - User name: backup");
    EXPECT_EQ(log[4], "  ->  Backup group: Two - User name: backup");
}

// A sequential group hands its task files to one run of the backup program, which does each of
// them: both backups exist afterwards and both task files count their run.
TEST(LunsettUnattended, ASequentialGroupDoesEveryTask) {
    LunsettFixture f;
    // The other scenarios switch the work off with work=0. This one does not, because the copies
    // themselves are checked below.
    f.WriteScenario("");
    std::vector<std::wstring> tasks;
    for (const wchar_t* name : {L"first", L"second"}) {
        const std::wstring source = f.dir.Path() + L"\\" + name, dest = f.dir.Path() + L"\\Backup " + name;
        CreateDirectoryW(source.c_str(), nullptr);
        test::WriteFileBytes(source + L"\\" + name + L".txt", Narrow(name));
        tasks.push_back(f.taskDir + L"\\" + name + L".buj");
        // Each task copies one source folder. DriveId is the text that stands before the drive
        // letter in the backup's folder names, as the path built below shows.
        test::WriteFileBytes(tasks.back(), "[Global]\r\nDestination=" + Narrow(dest) + "\r\nDriveId=Drv\r\nDirCount=1\r\n"
                                           "[Dir000]\r\nSource=" + Narrow(source) + "\r\n");
    }
    TStarterSettings s;
    s.groups.push_back(Group(L"Daily", L"backup", tasks));
    f.WriteSettings(s);
    ASSERT_EQ(f.Run(L"/force Daily /logmode:1"), 0);

    const std::vector<corvex::Start> starts = corvex::ReadJournal(f.corvexJournal);
    // Two starts with one task each would leave the same copies behind, so the number of starts is
    // checked as well.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].tasks, tasks);
    ASSERT_EQ(starts[0].done.size(), 2u);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(starts[0].done[i].task, tasks[i]);
        EXPECT_EQ(starts[0].done[i].result, 0);
        // The default of 0 makes a missing entry fail; the 1 has to come from the run itself.
        EXPECT_EQ(TUnicodeIniFile::CreateForRead(tasks[i])->ReadInteger(L"Global", L"BackupCount", 0), 1);
    }
    const std::wstring drive = f.dir.Path().substr(0, 1);
    for (const wchar_t* name : {L"first", L"second"}) {
        // The source path is repeated under the destination with its drive colon removed. With a
        // temporary folder C:\T the copy of "first" is C:\T\Backup first\DrvC\T\first\first.txt:
        // substr(0, 1) gives the C and substr(2) gives \T.
        const std::wstring copy = f.dir.Path() + L"\\Backup " + name + L"\\Drv" + drive + f.dir.Path().substr(2) + L"\\" +
                                  name + L"\\" + name + L".txt";
        // A missing copy is compared as "(missing)", so the failure says so instead of stopping at
        // the read.
        EXPECT_EQ(test::FileExists(copy) ? test::ReadFileBytes(copy) : "(missing)", Narrow(name)) << Narrow(copy);
    }
    std::vector<std::string> log = f.LogLines();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[3], "      Backup task: " + Narrow(tasks[0]));
    EXPECT_EQ(log[4], "      Backup task: " + Narrow(tasks[1]));
}

// A screen lock that Windows refuses is logged and counted as an error; the groups run all the
// same.
TEST(LunsettUnattended, LogsAFailedScreenLock) {
    LunsettFixture f;
    // SUITE_POWER_FAIL names the one power action that is to be refused.
    std::vector<std::string> log = RunOneGroup(f, L"/logmode:1 /lockscreen", {{L"SUITE_POWER_FAIL", L"LockWorkStation"}});
    // The refused lock is recorded too, since the attempt is what counts. Without /end or /suspend
    // no shutdown or suspend call follows.
    EXPECT_EQ(f.PowerActions(), (std::vector<std::string>{"LockWorkStation", "ShutdownBlockReasonDestroy"}));
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[2], "  *** Locking the workstation failed:");
    EXPECT_EQ(log[3].rfind("      ", 0), 0u) << log[3];
    // The reason follows on a line of its own, indented by six blanks. Its wording is left open,
    // so only the indent and some text after it are checked.
    EXPECT_GT(log[3].size(), 6u);
    EXPECT_EQ(log[4], "  ->  Backup group: G - User name: backup");
    EXPECT_EQ(StartsAndResults(f.CorvexLines()), "SR");
}

struct ExitCase {
    const char* scenario;
    bool parallel;
    const char* line;  // the error line without the task suffix of a parallel run
};

TEST(LunsettUnattended, TurnsExitCodesIntoLogLines) {
    const ExitCase cases[] = {
        {"exit=4", false, "  *** Error reported by Corvane: Errors during backup!"},
        {"exit=4", true, "  *** Error reported by Corvane: Errors during backup!"},
        {"exit=6", false, "  *** Error reported by Corvane: Invalid task configuration!"},
        // Low byte 0 is no success.
        {"exit=256", false, "  *** Error reported by Corvane: Unexpected error!"},
        {"exit=0xC0000005", true, "  *** Error reported by Corvane: Unexpected error!"},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(std::string(c.scenario) + (c.parallel ? " parallel" : " sequential"));
        // Every case has its own fixture, so the log and the journals start empty and the line
        // indexes below hold for each.
        LunsettFixture f;
        f.WriteScenario(std::string("work=0\n") + c.scenario + "\n");
        std::wstring task = f.AddTaskFile(L"t.buj");
        TStarterSettings s;
        s.groups.push_back(Group(L"G", L"backup", {task}));
        s.groups[0].ParProc = c.parallel;
        f.WriteSettings(s);
        // A failed backup shows in the log only; lunsett.exe itself still returns 0.
        ASSERT_EQ(f.Run(L"/force G /logmode:1"), 0);
        std::vector<std::string> log = f.LogLines();
        // Two opening lines, the group, its task, the error, the end line and the empty line make
        // 7, which puts the error at index 4.
        ASSERT_EQ(log.size(), 7u);
        std::string expected = c.line;
        // A parallel run handles a single task file and can name it; a sequential run stands for
        // the whole group, so its error line names none.
        if (c.parallel) expected += " - Backup task: " + Narrow(task);
        EXPECT_EQ(log[4], expected);
        EXPECT_TRUE(f.Messages().empty());
    }
}

// One run meets a missing task file, an unknown group and a refused logon. None of them may stop
// the groups that follow, and the end action still takes place.
TEST(LunsettUnattended, ReportsBadInputInTheLog) {
    LunsettFixture f;
    std::wstring kept = f.AddTaskFile(L"kept.buj"), gone = f.AddTaskFile(L"gone.buj");
    TStarterSettings s;
    s.groups.push_back(Group(L"Wrong", L"backup", {kept, gone}));
    s.groups.push_back(Group(L"Stub", L"backup", {kept}));
    f.WriteSettings(s);
    // Deleted only after the settings were saved, so the group still refers to the file when
    // lunsett.exe reads them.
    DeleteFileW(gone.c_str());
    // The launcher expects a password other than the stored one, so every launch in this run fails
    // at the logon.
    ASSERT_EQ(f.Run(L"/force Wrong,Nobody,Stub /logmode:1 /end:poweroff /suspend:hibernate",
                    {{L"LUNSETT_LOGON_PASSWORD", L"other"}}),
              0);
    std::vector<std::string> log = f.LogLines();
    ASSERT_GE(log.size(), 11u);
    EXPECT_EQ(log[2], "  ->  Backup group: Wrong - User name: backup");
    // Missing tasks are reported ahead of those that will run, although this one stands second in
    // the group.
    EXPECT_EQ(log[3], "  *** Task not found! - Backup task: " + Narrow(gone));
    EXPECT_EQ(log[4], "      Backup task: " + Narrow(kept));
    EXPECT_EQ(log[5].rfind("  *** Error on starting Corvane: ", 0), 0u) << log[5];
    // The number is checked rather than the text around it, which is left open.
    EXPECT_NE(log[5].find("(0x0000052E)"), std::string::npos) << log[5];
    EXPECT_EQ(log[6], "  *** Unknown group: Nobody");
    EXPECT_EQ(log[7], "  ->  Backup group: Stub - User name: backup");
    // A wrong password stays unstarted; the password itself is never recorded.
    EXPECT_TRUE(f.CorvexLines().empty());
    EXPECT_EQ(f.LogBytes().find("s3cret"), std::string::npos);
    // Power-off shuts down and writes no suspend line.
    EXPECT_EQ(log[log.size() - 2].rfind("  ==> End: ", 0), 0u);
    // As with the restart, the shutdown wins over the suspend action given beside it; only the
    // restart value differs.
    EXPECT_EQ(f.PowerActions(), (std::vector<std::string>{"ShutdownBlockReasonDestroy", "EnableShutdownPrivilege",
                                                          "InitiateSystemShutdownEx restart=0 reason=0x80000000"}));
}

// Here the launcher answers like a stub. The launch still has to be logged as failed, with a
// definite error code.
TEST(LunsettUnattended, ReportsAStubLogonThatNamesNoError) {
    LunsettFixture f;
    std::vector<std::string> log = RunOneGroup(f, L"/logmode:1", {{L"LUNSETT_LOGON_STUB", L"1"}});
    // The same layout as for a failed exit code: the error follows the group and its task at index
    // 4.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[4].rfind("  *** Error on starting Corvane: ", 0), 0u) << log[4];
    EXPECT_NE(log[4].find("(0x00000078)"), std::string::npos) << log[4];
}

TEST(LunsettUnattended, LogsAMissingBackupProgramBeforeTheBox) {
    LunsettFixture f;
    TStarterSettings s;
    s.groups.push_back(Group(L"G", L"backup", {f.AddTaskFile(L"t.buj")}));
    f.WriteSettings(s);
    // Removed after the settings are in place, so the program is the one thing this run lacks.
    f.RemoveBackupProgram();
    ASSERT_EQ(f.Run(L"/force G /logmode:1"), 0);
    std::vector<std::string> log = f.LogLines();
    // Two opening lines, the error, the end line and the empty line: the search for the program
    // fails before any group is begun, so no group heading is written.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[2], "  *** \"Corvex.exe\" not found on this system!");
    // Other errors of an unattended run go to the log alone; this one also brings up a message
    // box.
    ASSERT_EQ(f.Messages().size(), 1u);
    EXPECT_NE(f.Messages()[0].find("not found on this system!"), std::string::npos);
    EXPECT_TRUE(f.LauncherLines().empty());
}

// Turning the log off must not turn the backup off. The returned lines are ignored, as the check
// is that the log file was never created.
TEST(LunsettUnattended, WritesNoLogWithoutLogmode) {
    LunsettFixture f;
    RunOneGroup(f, L"/logmode:0");
    EXPECT_FALSE(test::FileExists(f.logFile));
    EXPECT_EQ(StartsAndResults(f.CorvexLines()), "SR");
}

}  // namespace

namespace {

TEST(LunsettUnattended, AsksForTheEndActionFirst) {
    // `answer` is what the question box returns, `power` the calls that must follow, and `ran`
    // whether the groups were started at all.
    struct Case {
        const wchar_t* answer;
        std::vector<std::string> power;
        bool ran;
    };
    // The answer -1 gives up the whole run: no launch, no power call and not even a log file, so
    // the question has to come before the log is begun. Answers 4 and 1 select restart and
    // suspend.
    const Case cases[] = {
        {L"-1", {}, false},
        {L"4", {"ShutdownBlockReasonDestroy", "EnableShutdownPrivilege", "InitiateSystemShutdownEx restart=1 reason=0x80000000"}, true},
        {L"1", {"ShutdownBlockReasonDestroy", "SetSuspendState hibernate=0 force=0 disableWake=0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.answer));
        LunsettFixture f;
        TStarterSettings s;
        s.groups.push_back(Group(L"A", L"backup", {f.AddTaskFile(L"a.buj")}));
        s.groups.push_back(Group(L"B", L"backup", {f.AddTaskFile(L"b.buj")}));
        f.WriteSettings(s);
        ASSERT_EQ(f.Run(L"/force A,B /prompt /logmode:1", {{L"SUITE_MSG_ANSWER", c.answer}}), 0);
        std::vector<std::string> messages = f.Messages();
        ASSERT_EQ(messages.size(), 1u);
        // The message journal holds a line break as the two characters \n, hence the doubled
        // backslash. Both groups are named in one question.
        EXPECT_NE(messages[0].find("Start configurated backups as different user:\\nA, B"), std::string::npos) << messages[0];
        EXPECT_EQ(f.PowerActions(), c.power);
        EXPECT_EQ(test::FileExists(f.logFile), c.ran);
        // Each of the two sequential groups takes one launch.
        EXPECT_EQ(f.LauncherLines().size(), c.ran ? 2u : 0u);
    }
}

}  // namespace
