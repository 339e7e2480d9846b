// The real lunsett.exe answering its windows from this test: the password prompt of a group
// without a stored password (typed in or cancelled), a task file opened in the backup
// program's editor under the group's account, the missing run log, and the ending of other
// programs before an unattended run.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/programs/lunsett/LunsettFixture.h"
#include "tests/support/Gui.h"

namespace {

using lunsett::TStarterSettings;
using lunsett::TTaskProperties;
using test::LunsettFixture;

// Each test writes settings through a LunsettFixture, starts the program as a separate process,
// finds its windows by process id and answers them with window messages. The outcome is then read
// from the launcher, log and message records that the fixture offers. An edit field with
// ES_PASSWORD is what marks a window as the password prompt, both for finding it and for filling
// it in. Since the other process runs at its own pace, the tests wait for a window or record with
// a time limit before going on.
HWND PasswordEditOf(HWND dialog) {
    for (HWND edit : test::Children(dialog, L"Edit"))
        if (GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD) return edit;
    return nullptr;
}

// The text of every static child of `dialog`, joined.
std::wstring StaticTexts(HWND dialog) {
    std::wstring text;
    for (HWND label : test::Children(dialog, L"Static")) text += test::WindowText(label) + L"\n";
    return text;
}

HWND WaitForPasswordPrompt(DWORD pid) {
    HWND dialog = nullptr;
    // The condition stores the window as it tests it, so the last search result survives the wait.
    // After a timeout it is null, which callers must check.
    test::WaitFor([&] { return (dialog = test::FindTopWindow(pid, [](HWND w) { return PasswordEditOf(w) != nullptr; })); },
                  60000);
    return dialog;
}

// A null password presses Cancel; any other text is typed in and confirmed with OK.
void Answer(HWND dialog, const wchar_t* password) {
    if (password) {
        // WM_SETTEXT has to be sent: the system then copies the text into the other process, where
        // this pointer would mean nothing.
        SendMessageW(PasswordEditOf(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password));
        PostMessageW(test::FindChild(dialog, L"OK", L"Button"), BM_CLICK, 0, 0);
    } else {
        PostMessageW(test::FindChild(dialog, L"Cancel", L"Button"), BM_CLICK, 0, 0);
    }
}

TStarterSettings PromptingGroup(LunsettFixture& f, const std::wstring& task) {
    TStarterSettings s;
    TTaskProperties g(L"Daily");
    g.User = L"OFFICE\\backup";
    g.AddTask(f.AddTaskFile(task), true);
    // The list takes a copy of the group, so the task has to be added before this.
    s.groups.push_back(g);
    return s;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(LunsettPrompts, AnUnattendedRunAsksForThePasswordOfAGroupWithoutOne) {
    const struct {
        const wchar_t* answer;
        bool started;
    } cases[] = {{L"s3cret", true}, {nullptr, false}};
    // A new fixture for each case keeps the launches and log lines of the first run out of the
    // second.
    for (const auto& c : cases) {
        LunsettFixture f;
        f.WriteSettings(PromptingGroup(f, L"a.buj"));
        auto p = f.Start(L"/force Daily /logmode:1", {{L"LUNSETT_LOGON_PASSWORD", L"s3cret"}});
        HWND dialog = WaitForPasswordPrompt(p->Id());
        ASSERT_TRUE(dialog);
        EXPECT_NE(StaticTexts(dialog).find(L"\"OFFICE\\backup\""), std::wstring::npos) << test::Narrow(StaticTexts(dialog));
        Answer(dialog, c.answer);
        // Both cases end with exit code 0, so only the records tell them apart. Waiting for the
        // end first means they are complete when read.
        ASSERT_EQ(p->Wait(60000), 0);
        const std::vector<std::string> launches = f.LauncherLines();
        if (c.started) {
            ASSERT_EQ(launches.size(), 1u);
            // The account OFFICE\backup arrives split into user and domain. The closing tab makes
            // the password field match as a whole, not just its beginning.
            EXPECT_NE(launches[0].find("user=backup\tdomain=OFFICE\tpassword=ok\t"), std::string::npos) << launches[0];
        } else {
            EXPECT_TRUE(launches.empty());
            EXPECT_TRUE(Contains(f.LogLines(), "  *** Canceled by user"));
        }
    }
}

TEST(LunsettPrompts, EditsATaskFileUnderTheGroupsAccountAndReportsAMissingRunLog) {
    LunsettFixture f;
    const std::wstring release = f.dir.File(L"release");
    // The started editor stays open until the release file exists, which gives the test time to
    // look at the disabled buttons.
    f.WriteScenario("work=0\nwaitfor=" + test::Narrow(release) + "\n");
    f.WriteSettings(PromptingGroup(f, L"night run.buj"));
    auto p = f.Start(L"Daily", {{L"LUNSETT_LOGON_PASSWORD", L"s3cret"}});
    HWND main = nullptr;
    ASSERT_TRUE(test::WaitFor([&] { return (main = test::FindTopWindowOfClass(p->Id(), L"TLunsettMainForm")); }, 30000));
    // FindWindowExW looks at direct children only and compares the whole caption.
    HWND edit = FindWindowExW(main, nullptr, L"Button", L"Edit");
    ASSERT_TRUE(edit);
    // Posted, not sent: a sent click could keep this thread waiting on the prompt that it has to
    // answer itself.
    PostMessageW(edit, BM_CLICK, 0, 0);

    HWND dialog = WaitForPasswordPrompt(p->Id());
    ASSERT_TRUE(dialog);
    const std::wstring prompt = StaticTexts(dialog);
    EXPECT_NE(prompt.find(L"\"OFFICE\\backup\""), std::wstring::npos) << test::Narrow(prompt);
    EXPECT_NE(prompt.find(L"\"night run.buj\""), std::wstring::npos) << test::Narrow(prompt);
    Answer(dialog, L"s3cret");
    ASSERT_TRUE(test::WaitFor([&] { return !f.CorvexLines().empty(); }, 30000));
    test::Flush(main);
    // The editor runs: the group cannot be changed or started meanwhile.
    EXPECT_FALSE(IsWindowEnabled(edit));
    EXPECT_FALSE(IsWindowEnabled(FindWindowExW(main, nullptr, L"Button", L"Start backup")));
    // Creating the file lets the editor end; the Edit button coming back shows that Lunsett
    // noticed.
    test::WriteFileBytes(release, "");
    ASSERT_TRUE(test::WaitFor([&] { return IsWindowEnabled(edit) != FALSE; }, 30000));

    const std::vector<std::string> launches = f.LauncherLines();
    ASSERT_EQ(launches.size(), 1u);
    const std::string cv = test::Narrow(f.programDir + L"\\Corvex.exe");
    EXPECT_NE(launches[0].find("user=backup\tdomain=OFFICE\tpassword=ok\t"), std::string::npos) << launches[0];
    // Program and task path are quoted separately, which the space in "night run.buj" makes
    // necessary. The tab after /edit shows that no further argument follows.
    EXPECT_NE(launches[0].find("cmdline=\"" + cv + "\" /startapp:lunsett \"" + test::Narrow(f.taskDir) +
                               "\\night run.buj\" /edit\t"),
              std::string::npos)
        << launches[0];

    // The group was only edited and never started, so no run has written a log.
    PostMessageW(FindWindowExW(main, nullptr, L"Button", L"Show log"), BM_CLICK, 0, 0);
    ASSERT_TRUE(test::WaitFor([&] { return !f.Messages().empty(); }, 30000));
    EXPECT_NE(f.Messages()[0].find("Log file not found: " + test::Narrow(f.logFile)), std::string::npos) << f.Messages()[0];
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p->Wait(60000), 0);
}

// Two windows of this test's process stand for a running program: it is ended once, Lunsett
// itself never; the recording ender ends nothing.
TEST(LunsettPrompts, EndsEveryOtherProgramOnceBeforeTheRun) {
    LunsettFixture f;
    TStarterSettings s = PromptingGroup(f, L"a.buj");
    // With a stored password and the prompt switched off, no window needs an answer, and this
    // thread is free to serve its own two windows.
    s.groups[0].Pwd = L"s3cret";
    s.groups[0].PwdPrompt = false;
    f.WriteSettings(s);
    HINSTANCE inst = GetModuleHandleW(nullptr);
    HWND first = CreateWindowExW(0, L"STATIC", L"Editor - notes.txt", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, inst, nullptr);
    HWND second = CreateWindowExW(0, L"STATIC", L"Editor - todo.txt", WS_OVERLAPPED | WS_VISIBLE, 60, 0, 50, 50,
                                  nullptr, nullptr, inst, nullptr);
    const std::wstring journal = f.dir.File(L"terminate.txt");
    auto p = f.Start(L"/force Daily /term /logmode:1", {{L"LUNSETT_LOGON_PASSWORD", L"s3cret"},
                                                        {L"LUNSETT_TERMINATE_JOURNAL", journal}});
    // Keep this process's windows answering while Lunsett enumerates them.
    while (p->Running()) {
        // PeekMessageW returns at once when the queue is empty, so the loop also notices the end
        // of the process; GetMessageW would block.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(20);
    }
    EXPECT_EQ(p->Wait(1000), 0);
    DestroyWindow(first);
    DestroyWindow(second);
    // The space after the process id keeps 123 from matching 1234.
    const std::string own = "TerminateProcess " + std::to_string(GetCurrentProcessId()) + " 5 ";
    const std::string lunsett = "TerminateProcess " + std::to_string(p->Id()) + " ";
    int ownLines = 0;
    // A missing journal counts as empty, so the count below fails with 0 instead of the read
    // failing.
    std::string text = test::FileExists(journal) ? test::ReadFileBytes(journal) : "";
    // Takes only lines closed by a line feed. For "a\nb\n" the pairs of start and end are 0 and 1,
    // then 2 and 3, and the next search finds nothing.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        // Searching backwards from position 0 can match only there, which makes this a test for
        // the beginning of the line.
        if (line.rfind(own, 0) == 0) ++ownLines;
        EXPECT_NE(line.rfind(lunsett, 0), 0u) << line;
    }
    // Two windows with one process id must give one line, not two.
    EXPECT_EQ(ownLines, 1);
    EXPECT_EQ(f.LauncherLines().size(), 1u);
}

}  // namespace
