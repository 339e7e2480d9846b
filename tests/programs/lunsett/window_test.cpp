// Lunsett's window around an interactive run: the real lunsett.exe shown on the virtual display,
// its "Start backup" pressed while the backup program's stand-in waits; a group change and a
// close posted meanwhile are refused or deferred until the run has ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/programs/lunsett/LunsettFixture.h"
#include "tests/programs/quilmar/ChildProcess.h"

namespace {

using lunsett::TStarterSettings;
using lunsett::TTaskProperties;

struct Found {
    DWORD pid;
    HWND wnd;
};

HWND MainWindowOf(DWORD pid) {
    Found f{pid, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Found*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t cls[64];
            if (owner == f->pid && IsWindowVisible(w) && GetClassNameW(w, cls, 64) && std::wstring(cls) == L"TLunsettMainForm") {
                f->wnd = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.wnd;
}

template <typename Pred>
bool WaitFor(Pred pred, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        if (pred()) return true;
        Sleep(50);
    }
    return pred();
}

// Two round trips: the second is handled only after every message posted before the first.
void Flush(HWND wnd) {
    DWORD_PTR r;
    for (int i = 0; i < 2; ++i) SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
}

TEST(LunsettWindow, DefersCloseAndRefusesGroupChangeWhileARunWaits) {
    test::LunsettFixture f;
    const std::wstring release = f.dir.File(L"release");
    f.WriteScenario("work=0\nwaitfor=" + test::Narrow(release) + "\n");
    TStarterSettings s;
    for (const wchar_t* name : {L"First", L"Second"}) {
        TTaskProperties g(name);
        g.User = std::wstring(L"user-") + name;
        g.Pwd = L"pw";
        g.PwdPrompt = false;
        g.AddTask(f.AddTaskFile(std::wstring(name) + L".buj"), true);
        s.groups.push_back(g);
    }
    f.WriteSettings(s);
    test::ChildProcess p(L"\"" + f.programDir + L"\\lunsett.exe\" First \"/ini:" + f.settingsDir + L"\\\"",
                         {{L"CORVEX_JOURNAL", f.corvexJournal},
                          {L"CORVEX_SCENARIO", f.corvexScenario},
                          {L"LUNSETT_LOGON_JOURNAL", f.launcherJournal},
                          {L"SUITE_MSG_JOURNAL", f.messageJournal}},
                         f.dir.Path());
    HWND main = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (main = MainWindowOf(p.Id())) != nullptr; }, 30000));
    HWND start = FindWindowExW(main, nullptr, L"Button", L"Start backup");
    HWND combo = FindWindowExW(main, nullptr, L"ComboBox", nullptr);
    ASSERT_TRUE(start && combo);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);

    PostMessageW(start, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !f.CorvexLines().empty(); }, 30000));
    Flush(main);
    EXPECT_FALSE(IsWindowEnabled(start));
    EXPECT_FALSE(IsWindowEnabled(combo));

    PostMessageW(combo, CB_SETCURSEL, 1, 0);
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    PostMessageW(main, WM_CLOSE, 0, 0);
    Flush(main);
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);

    test::WriteFileBytes(release, "");
    EXPECT_EQ(p.Wait(60000), 0);
    std::vector<std::string> launches = f.LauncherLines();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].rfind("user=user-First\t", 0), 0u);
    // The deferred close saved the settings.
    EXPECT_TRUE(test::FileExists(f.settingsFile));
    EXPECT_TRUE(f.Messages().empty());
}

}  // namespace
