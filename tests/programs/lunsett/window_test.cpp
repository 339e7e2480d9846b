// Lunsett's window around an interactive run: the real lunsett.exe shown on the virtual display,
// its "Start backup" pressed while the backup program's stand-in waits; a group change and a
// close posted meanwhile are refused or deferred until the run has ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/files/MemIniFile.h"
#include "tests/programs/lunsett/LunsettFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Gui.h"
#include "tests/support/CaptionIcon.h"
#include "tests/support/VersionResource.h"

namespace {

using lunsett::TStarterSettings;
using lunsett::TTaskProperties;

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
    ASSERT_TRUE(test::WaitFor([&] { return (main = test::FindTopWindowOfClass(p.Id(), L"TLunsettMainForm")) != nullptr; }, 30000));
    HWND start = FindWindowExW(main, nullptr, L"Button", L"Start backup");
    HWND combo = FindWindowExW(main, nullptr, L"ComboBox", nullptr);
    ASSERT_TRUE(start && combo);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);

    PostMessageW(start, BM_CLICK, 0, 0);
    ASSERT_TRUE(test::WaitFor([&] { return !f.CorvexLines().empty(); }, 30000));
    test::Flush(main);
    EXPECT_FALSE(IsWindowEnabled(start));
    EXPECT_FALSE(IsWindowEnabled(combo));

    // Messages sent to the window are served before posted ones, so each step waits for its
    // own effect: the list shows the other group, then the window's answer puts it back.
    PostMessageW(combo, CB_SETCURSEL, 1, 0);
    ASSERT_TRUE(test::WaitFor([&] { return SendMessageW(combo, CB_GETCURSEL, 0, 0) == 1; }, 10000));
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(test::WaitFor([&] { return SendMessageW(combo, CB_GETCURSEL, 0, 0) == 0; }, 10000));
    EXPECT_FALSE(test::WaitFor([&] { return !IsWindow(main); }, 1500));

    test::WriteFileBytes(release, "");
    EXPECT_EQ(p.Wait(60000), 0);
    std::vector<std::string> launches = f.LauncherLines();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].rfind("user=user-First\t", 0), 0u);
    // The deferred close saved the settings.
    EXPECT_TRUE(test::FileExists(f.settingsFile));
    EXPECT_TRUE(f.Messages().empty());
}

// One version, the resource's: three fields under the buttons and in the information box, all
// four in the settings file; and the program's own icon in the title bar and the task bar.
TEST(LunsettWindow, ShowsAndWritesTheVersionOfItsResourceAndHasItsOwnIcon) {
    test::LunsettFixture f;
    TStarterSettings s;
    s.groups.push_back(TTaskProperties(L"First"));
    f.WriteSettings(s);
    const std::wstring version = test::FileVersionOf(f.programDir + L"\\lunsett.exe");
    ASSERT_FALSE(version.empty());
    test::ChildProcess p(L"\"" + f.programDir + L"\\lunsett.exe\" \"/ini:" + f.settingsDir + L"\\\"",
                         {{L"SUITE_MSG_JOURNAL", f.messageJournal}}, f.dir.Path());
    HWND main = nullptr;
    ASSERT_TRUE(test::WaitFor([&] { return (main = test::FindTopWindowOfClass(p.Id(), L"TLunsettMainForm")) != nullptr; }, 30000));
    test::Flush(main);
    const std::wstring line = L"Lunsett - 64-bit (Version " + test::VersionFields(version, 3) + L")";
    EXPECT_NE(test::FindChild(main, line), nullptr) << test::Narrow(line);
    EXPECT_TRUE(test::CaptionIconShows(main, RGB(0xf2, 0xb2, 0x33), 24));  // the gold of its key
    PostMessageW(FindWindowExW(main, nullptr, L"Button", L"Info"), BM_CLICK, 0, 0);
    const std::string about = test::Narrow(line) + " - ";
    EXPECT_TRUE(test::WaitFor(
        [&] {
            for (const std::string& m : f.Messages())
                if (m.find(about) != std::string::npos) return true;
            return false;
        },
        10000));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.Wait(60000), 0);
    const rtl::MemIniFile ini(f.settingsFile);
    EXPECT_EQ(ini.ReadString(L"Unicode", L"Program", L""), L"Lunsett");
    EXPECT_EQ(ini.ReadString(L"Unicode", L"Version", L""), version);
}

}  // namespace
