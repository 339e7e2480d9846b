// Lunsett's units under Wine: the settings file with real UTF-16 INI bytes, the command line,
// the backup program's command line, exit codes, and the ending of other programs through a
// scripted window list and a recording process ender.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/Exceptions.h"
#include "programs/lunsett/run/LsRun.h"
#include "programs/lunsett/run/LsStarter.h"
#include "programs/lunsett/run/LsTerminate.h"
#include "programs/lunsett/settings/LsGroups.h"
#include "programs/lunsett/settings/LsOptions.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/scheduling/WinExecute.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace lunsett;

// Groups are stored in numbered sections from Task00 on, so a shorter list must also remove the
// sections past its end. Three groups are saved, then only the first of them to the same file.
TEST(LunsettSettings, SavingFewerGroupsRemovesTheSectionsOfDeletedOnes) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"Lunsett.ini");
    TStarterSettings s;
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
        s.groups.emplace_back(name);
        s.groups.back().User = L"OFFICE\\backup";
        // A different password for each group shows whether the one read back belongs to the right
        // group.
        s.groups.back().Pwd = L"pw of " + std::wstring(name);
        s.groups.back().PwdPrompt = false;
    }
    {
        auto ini = TUnicodeIniFile::CreateForWrite(file, false);
        WriteStarterSettings(*ini, s);
        ini->Commit();
    }
    // Keeps A alone, leaving Task01 and Task02 without a group.
    s.groups.erase(s.groups.begin() + 1, s.groups.end());
    {
        auto ini = TUnicodeIniFile::CreateForWrite(file, false);
        WriteStarterSettings(*ini, s);
        ini->Commit();
    }
    auto ini = TUnicodeIniFile::CreateForRead(file);
    EXPECT_TRUE(ini->SectionExists(L"Task00"));
    EXPECT_FALSE(ini->SectionExists(L"Task01"));
    EXPECT_FALSE(ini->SectionExists(L"Task02"));
    TStarterSettings back = ReadStarterSettings(*ini);
    ASSERT_EQ(back.groups.size(), 1u);
    EXPECT_EQ(back.groups[0].Pwd, L"pw of A");
    // FF FE is the byte-order mark of UTF-16 LE, so this checks the encoding on disk.
    EXPECT_EQ(test::ReadFileBytes(file).substr(0, 2), "\xFF\xFE");
}

// The entries are written by hand to reach states a normal save would not leave: a missing task
// file, a section beyond the count and groups with most values absent.
TEST(LunsettSettings, ReadsGroupsWithDisabledAndMissingTasks) {
    test::TempDir dir;
    const std::wstring task = dir.File(L"a b.buj"), gone = dir.File(L"gone.buj");
    test::WriteFileBytes(task, "x");
    const std::wstring file = dir.File(L"Lunsett.ini");
    {
        auto ini = TUnicodeIniFile::CreateForWrite(file, true);
        // The count decides how many sections are read: Task02 below exists but lies beyond it and
        // must not become a group.
        ini->WriteInteger(L"Config", L"TaskCount", 2);
        ini->WriteInteger(L"Task00", L"Count", 3);
        // A leading # marks a disabled task and is not part of the path. The same file follows
        // again without it as TaskFile02.
        ini->WriteString(L"Task00", L"TaskFile00", L"#" + task);
        ini->WriteString(L"Task00", L"TaskFile01", gone);
        ini->WriteString(L"Task00", L"TaskFile02", task);
        ini->WriteBool(L"Task00", L"PasswordPrompt", false);
        ini->WriteString(L"Task01", L"Description", L"Second");
        ini->WriteString(L"Task02", L"Description", L"Stale");
        ini->WriteString(L"Mail", L"SMTP", L"smtp.example.org");
        ini->WriteBool(L"Mail", L"Enabled", true);
        ini->Commit();
    }
    TStarterSettings s = ReadStarterSettings(*TUnicodeIniFile::CreateForRead(file));
    ASSERT_EQ(s.groups.size(), 2u);
    const TTaskProperties& g = s.groups[0];
    EXPECT_EQ(g.Desc, L"Task00");
    // Three entries give two tasks and one missing file. TaskFile00 and TaskFile02 become tasks 0
    // and 1, so the indexes close up over the gap; the same path given twice is kept twice.
    ASSERT_EQ(g.Tasks.size(), 2u);
    EXPECT_FALSE(g.IsChecked(0));
    EXPECT_TRUE(g.IsChecked(1));
    EXPECT_EQ(g.Missing, (std::vector<std::wstring>{gone}));
    EXPECT_TRUE(g.PlaySoundW);
    EXPECT_EQ(s.groups[1].Desc, L"Second");
    EXPECT_EQ(FindGroup(s.groups, L"SECOND"), 1);
    EXPECT_EQ(FindGroup(s.groups, L"Stale"), -1);
    // Without recipients the mail stays off.
    EXPECT_FALSE(s.mail.Enabled);
    EXPECT_EQ(s.mail.Sender, L"Lunsett");
}

// A group without a password could not log on unasked, so the save turns the prompt on whatever
// the field says. An empty description is replaced by the section's name.
TEST(LunsettSettings, AGroupWithoutPasswordIsSavedPrompting) {
    TStarterSettings s;
    s.groups.emplace_back(L"");
    s.groups[0].PwdPrompt = false;
    test::TempDir dir;
    auto ini = TUnicodeIniFile::CreateForWrite(dir.File(L"Lunsett.ini"), true);
    WriteStarterSettings(*ini, s);
    // The default is false, so true can only come from the save. The values are read from the
    // image in memory; no Commit is needed.
    EXPECT_TRUE(ini->ReadBool(L"Task00", L"PasswordPrompt", false));
    EXPECT_EQ(ini->ReadString(L"Task00", L"Description", L""), L"Task00");
}

// A password that cannot be stored (no key in the build, or too long) stops the save before the
// image of the file changes at all, whether it is the mail password or a group's.
TEST(LunsettSettings, APasswordThatCannotBeStoredChangesNothing) {
    TStarterSettings s;
    s.groups.emplace_back(L"Daily");
    s.groups[0].User = L"OFFICE\\backup";
    s.mail.SMTP = L"mail.example.org";
    test::TempDir dir;
    auto ini = TUnicodeIniFile::CreateForWrite(dir.File(L"Lunsett.ini"), true);
    WriteStarterSettings(*ini, s);
    // The whole text is kept for comparison, so a change in any section would be noticed.
    const std::wstring before = ini->Text();
    struct Case {
        const char* what;
        bool noKey;
        std::wstring mailPassword, groupPassword;
    };
    // Each of the two causes is tried with each of the two passwords, the other password being
    // empty, so neither check can stand in for the other. 65 characters are already too many.
    const Case cases[] = {
        {"mail password without a key", true, L"smtp-pw", L""},
        {"group password without a key", true, L"", L"s3cret"},
        {"mail password too long", false, std::wstring(65, L'x'), L""},
        {"group password too long", false, L"", std::wstring(65, L'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStarterSettings changed = s;
        // The added group gives the save something to change. If it wrote before checking the
        // passwords, the new section would show in the text.
        changed.groups.emplace_back(L"Weekly");
        changed.mail.Password = c.mailPassword;
        changed.groups[0].Pwd = c.groupPassword;
        changed.groups[0].PwdPrompt = false;
        if (c.noKey) SetEnvironmentVariableW(L"SUITE_TEST_NO_SETTING_KEY", L"1");
        EXPECT_THROW(WriteStarterSettings(*ini, changed), rtl::Exception);
        // Cleared in each pass, since the environment belongs to the whole process and the cases
        // for long passwords need the key. EXPECT_THROW does not leave the test on failure, so
        // this line is still reached.
        SetEnvironmentVariableW(L"SUITE_TEST_NO_SETTING_KEY", nullptr);
        EXPECT_EQ(ini->Text(), before);
    }
}

// `args` holds the arguments without the program's name; the other fields are the results expected
// for them.
struct OptionCase {
    std::vector<std::wstring> args;
    TDownMode mode;
    bool lock, log;
    const wchar_t* configList;
};

TEST(LunsettOptions, ParsesTheCommandLine) {
    // Values may be shortened, and the letters decide: "/end:log" logs off, while "/end:lo" locks
    // the screen and keeps the shutdown that an empty "/end:" also gives. A dash serves as well as
    // a slash, and case does not matter. The log is on for any /logmode value but 0, even an empty
    // one, and off without the option. Plain words are joined with commas into the group list.
    const OptionCase cases[] = {
        {{L"/force", L"Daily", L"/logmode:1"}, TDownMode::dmNone, false, true, L"Daily"},
        {{L"a", L"b"}, TDownMode::dmNone, false, false, L"a,b"},
        {{L"/end:lo"}, TDownMode::dmShutdown, true, false, L""},
        {{L"/end:log"}, TDownMode::dmLogOff, false, false, L""},
        {{L"/end:"}, TDownMode::dmShutdown, false, false, L""},
        {{L"-END:poweroff", L"/logmode:x"}, TDownMode::dmPowerOff, false, true, L""},
        {{L"/logmode:0"}, TDownMode::dmNone, false, false, L""},
        {{L"/logmode:"}, TDownMode::dmNone, false, true, L""},
    };
    for (const OptionCase& c : cases) {
        TLsOptions o = ParseLsOptions(c.args);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(o.LogOffMode, c.mode);
        EXPECT_EQ(o.LockScreen, c.lock);
        EXPECT_EQ(o.WriteLog, c.log);
        EXPECT_EQ(o.ConfigList, c.configList);
    }
    EXPECT_TRUE(ParseLsOptions({L"/f"}).Force);
    EXPECT_EQ(ParseLsOptions({L"/suspend:h"}).SuspendMode, TSuspendMode::smHibernate);
}

// Begins with a group as constructed, then changes its fields to see which options appear, vanish
// or change.
TEST(LunsettRun, BuildsTheBackupProgramsCommandLine) {
    TGroupRun run;
    run.CvPath = L"C:\\Program Files\\Corvane\\Corvex.exe";
    TTaskProperties g(L"G");
    EXPECT_EQ(run.BuildBackupCommandLine(g),
              L"\"C:\\Program Files\\Corvane\\Corvex.exe\" /startapp:lunsett /prompt:delay /nosound /wait:5 /force /noaction");
    // Status chooses the /prompt word: the untouched group gives delay, 3 gives error and 4 gives
    // silent.
    g.Status = 3;
    g.Delay = 9;
    // The blank in this folder puts the quotes around the whole option, not just the path. The
    // /ini path has no blank and stays unquoted.
    g.AltLogDir = L"D:\\my logs";
    // Sound works the other way round: /nosound is written while the flag is off and disappears
    // here.
    g.NoSplash = g.PlaySoundW = g.RunAs = true;
    run.AIniPath = L"D:\\cfg\\";
    EXPECT_EQ(run.BuildBackupCommandLine(g),
              L"\"C:\\Program Files\\Corvane\\Corvex.exe\" /startapp:lunsett /prompt:error /ini:D:\\cfg\\ "
              L"\"/logdir:D:\\my logs\" /hide /elevate /wait:9 /force /noaction");
    g.Status = 4;
    EXPECT_NE(run.BuildBackupCommandLine(g).find(L"/prompt:silent /ini"), std::wstring::npos);
}

// One number carries two kinds of result. With ChildExitFlag set the rest is the backup program's
// exit code; without it a non-zero value is a failure of the launch or the wait.
TEST(LunsettRun, TurnsWaitResultsIntoCodes) {
    std::wstring msg;
    EXPECT_EQ(WaitResultToCode(0, msg), 0);
    EXPECT_EQ(WaitResultToCode(WaitTimedOut, msg), -1);
    EXPECT_EQ(WaitResultToCode(ChildExitFlag | 4, msg), 4);
    EXPECT_EQ(msg, L"Error reported by Corvane: Errors during backup!");
    // 256 has a low byte of 0, yet must not pass for success: unknown exit codes become 8.
    EXPECT_EQ(WaitResultToCode(ChildExitFlag | 256, msg), 8);
    EXPECT_EQ(msg, L"Error reported by Corvane: Unexpected error!");
    // Also 8, but the message begins differently, which tells a failed start from a failed backup.
    EXPECT_EQ(WaitResultToCode(ERROR_ACCESS_DENIED, msg), 8);
    EXPECT_EQ(msg.rfind(L"Error on executing Corvane: ", 0), 0u);
    std::wstring user, domain;
    // Only the first backslash divides; the second stays in the user name.
    SplitAccount(L"OFFICE\\backup\\x", user, domain);
    EXPECT_EQ(domain, L"OFFICE");
    EXPECT_EQ(user, L"backup\\x");
    // `domain` still holds OFFICE from the call before, so this shows that it is emptied for a
    // plain name.
    SplitAccount(L"backup", user, domain);
    EXPECT_EQ(domain, L"");
}

// Plays three outcomes by process number: 30 can't be opened, 40 is opened but can't be ended, and
// the rest end normally.
class ScriptedEnder : public TProcessEnder {
public:
    bool End(DWORD pid, std::wstring& name, bool& opened, DWORD& error) override {
        // Noted before the outcome is decided, so failed attempts count as well.
        ended.push_back(pid);
        opened = pid != 30;
        // Returns without setting `name`, because a process that can't be opened can't be asked
        // for it.
        if (pid == 30) {
            error = ERROR_ACCESS_DENIED;
            return false;
        }
        name = L"prog" + std::to_wstring(pid) + L".exe";
        if (pid == 40) {
            error = ERROR_INVALID_HANDLE;
            return false;
        }
        return true;
    }
    std::vector<DWORD> ended;
};

TEST(LunsettTerminate, EndsEachProcessOnceAndReportsFailures) {
    ScriptedEnder ender;
    std::vector<std::pair<std::wstring, std::wstring>> reports;
    // Process 10 owns two windows and is ended once; 99 is the caller's own process and is
    // skipped. The title of 1024 characters checks that a very long one does no harm.
    TerminateAllPrograms({{L"Editor", 10}, {L"Own", 99}, {L"Editor 2", 10}, {L"Locked", 30}, {L"Stuck", 40},
                          {std::wstring(1024, L'x'), 50}},
                         99, ender, [&](const std::wstring& e, const std::wstring& s) { reports.push_back({e, s}); });
    EXPECT_EQ(ender.ended, (std::vector<DWORD>{10, 30, 40, 50}));
    ASSERT_EQ(reports.size(), 2u);
    // Without a program name the report falls back on the window's title; process 40 could be
    // opened and is reported by its program name instead.
    EXPECT_EQ(reports[0].first, L"Terminating of \"Locked\" failed:");
    EXPECT_EQ(reports[1].first, L"Terminating of \"prog40.exe\" failed:");
    EXPECT_FALSE(reports[0].second.empty());
}

// Uses real windows that differ from `plain` in one respect each: not visible, tool window style,
// or an owner.
TEST(LunsettTerminate, CountsOnlyVisibleUnownedAppWindows) {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    auto make = [&](DWORD ex, DWORD style, HWND owner) {
        return CreateWindowExW(ex, L"STATIC", L"t", style, 0, 0, 10, 10, owner, nullptr, inst, nullptr);
    };
    HWND plain = make(0, WS_OVERLAPPED | WS_VISIBLE, nullptr);
    HWND hidden = make(0, WS_OVERLAPPED, nullptr);
    HWND tool = make(WS_EX_TOOLWINDOW, WS_OVERLAPPED | WS_VISIBLE, nullptr);
    // The application window style outweighs the tool window style, so this one counts.
    HWND toolApp = make(WS_EX_TOOLWINDOW | WS_EX_APPWINDOW, WS_OVERLAPPED | WS_VISIBLE, nullptr);
    HWND owned = make(0, WS_OVERLAPPED | WS_VISIBLE, plain);
    EXPECT_TRUE(IsVisibleTopWindow(plain));
    EXPECT_FALSE(IsVisibleTopWindow(hidden));
    EXPECT_FALSE(IsVisibleTopWindow(tool));
    EXPECT_TRUE(IsVisibleTopWindow(toolApp));
    EXPECT_FALSE(IsVisibleTopWindow(owned));
    // Owned windows go first, because Windows destroys them together with their owner and the
    // handle would then be invalid.
    for (HWND w : {owned, toolApp, tool, hidden, plain}) DestroyWindow(w);
}

// The run log held open by another program without write sharing: the first failed try is
// followed by a pause and a second try; when both fail the log is left as it was.
TEST(LunsettRunLog, TriesTwiceWithAPauseAfterEachFailure) {
    test::TempDir dir;
    const std::wstring log = dir.File(L"Lunsett.log");
    test::WriteFileBytes(log, "earlier\r\n");
    // The first pass frees the file during the pause, the second keeps it locked throughout. Both
    // use the same log, so the last check covers them together.
    for (bool releasedInPause : {true, false}) {
        // Sharing for reading only makes every attempt to open the file for writing fail while
        // this handle is open.
        HANDLE holder = CreateFileW(log.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        int pauses = 0;
        const bool written = AppendRunLog(log, {L"Lunsett run", L"  *** Task not found!"}, [&] {
            ++pauses;
            if (releasedInPause && holder != INVALID_HANDLE_VALUE) {
                CloseHandle(holder);
                // Marks the handle as closed, so that the line after the call doesn't close it a
                // second time.
                holder = INVALID_HANDLE_VALUE;
            }
        });
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        EXPECT_EQ(written, releasedInPause);
        // The pause follows each failed try, the last one included: one failure and a success give
        // 1, two failures give 2.
        EXPECT_EQ(pauses, releasedInPause ? 1 : 2);
    }
    // The entry appears once, from the first pass, with the empty line that ends a run; the failed
    // pass has added nothing, and the earlier text is kept.
    EXPECT_EQ(test::ReadFileBytes(log), "earlier\r\nLunsett run\r\n  *** Task not found!\r\n\r\n");
}

}  // namespace
