// Quilmar's window end to end: the real quilmar.exe shown on the display, its backup button
// clicked, the backup program's stand-in checked by its journal.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "suite/core/settings/IniFileUtils.h"
#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/Gui.h"

namespace {

using test::QuilmarFixture;

using test::HasEditWithText;
using test::MainWindowOf;

TEST(QuilmarWindow, BackupButtonRunsTheBackupProgramAndWaits) {
    QuilmarFixture f;
    f.WriteProfiles({{L"default", L"x.default"}, {L"second one", L"y.second"}});
    f.WriteSettings(L"second one");
    test::ChildProcess p(f.CommandLine(L""), f.Environment(), f.dir.Path());
    HWND main = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (main = MainWindowOf(p.Id())) != nullptr; }, 60000));
    HWND backup = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (backup = test::FindChild(main, L"Start backup", L"Button")) != nullptr; }, 10000));
    // The window shows the profile and the backup folder once it has opened.
    EXPECT_TRUE(test::WaitUntil([&] { return HasEditWithText(main, f.backupDir); }, 10000));
    EXPECT_TRUE(HasEditWithText(main, L"second one"));

    test::ClickButton(backup);
    ASSERT_TRUE(test::WaitUntil([&] { auto s = f.Starts(); return !s.empty() && s.back().hasResult; }, 60000));
    auto starts = f.Starts();
    const corvex::Start& s = starts.back();
    EXPECT_EQ(s.cmdline, L"\"" + f.programDir + L"\\Corvex.exe\" \"" + f.taskDir +
                             L"\\qm-second one.buj\" /startapp:quilmar /prompt:delay /wait:5 /status:normal /hide /force");
    EXPECT_EQ(s.Value(L"Dir000", L"Source"), f.mailClientDir + L"\\Profiles\\y.second");
    EXPECT_TRUE(test::FileExists(f.backupDir + L"\\bu-profiles.ini"));

    // While the backup program runs the commands wait, and closing waits for its end.
    std::wstring started = f.dir.File(L"started"), release = f.dir.File(L"release");
    f.WriteScenario("exit=4\nwork=0\nstarted=" + test::Narrow(started) + "\nwaitfor=" + test::Narrow(release) + "\n");
    test::ClickButton(backup);
    ASSERT_TRUE(test::WaitUntil([&] { return test::FileExists(started); }, 60000));
    HWND group = GetParent(backup);
    EXPECT_FALSE(IsWindowEnabled(group));
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(main, WM_CLOSE, 0, 0, SMTO_NORMAL, 10000, &ignored);
    EXPECT_TRUE(IsWindow(main));
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(f.Starts().size(), 2u);
    test::WriteFileBytes(release, "");
    EXPECT_EQ(p.Wait(60000), 0);

    auto messages = f.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"Error reported by Corvane: Errors during backup!");
    auto settings = TUnicodeIniFile::CreateForRead(f.settingsFile);
    EXPECT_EQ(settings->ReadString(L"Config", L"MailProfile", L""), L"second one");
    EXPECT_EQ(settings->ReadInteger(L"Config", L"StatusWindow", -1), 1);
    EXPECT_EQ(settings->ReadString(L"Config", L"ExcludedTypes", L""), L"SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK");
}

}  // namespace

namespace {

using test::IsChecked;
using test::WindowTitled;

// Every tick of "Use fixed password" asks for the password: cancelled, the box is unticked
// again; entered, the backup program gets exactly the typed password.
TEST(QuilmarWindow, FixedPasswordIsAskedForAtEveryTickAndReachesTheBackupProgram) {
    QuilmarFixture f;
    f.WriteProfiles({{L"default", L"x.default"}});
    f.WriteSettings(L"default");
    test::ChildProcess p(f.CommandLine(L""), f.Environment(), f.dir.Path());
    HWND main = nullptr, encrypt = nullptr, fixed = nullptr, backup = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (main = MainWindowOf(p.Id())) != nullptr; }, 60000));
    ASSERT_TRUE(test::WaitUntil([&] {
        encrypt = test::FindChild(main, L"Encrypt files", L"Button");
        fixed = test::FindChild(main, L"Use fixed password", L"Button");
        backup = test::FindChild(main, L"Start backup", L"Button");
        return encrypt && fixed && backup && HasEditWithText(main, f.backupDir);
    }, 10000));
    test::ClickButton(encrypt);
    ASSERT_TRUE(test::WaitUntil([&] { return IsChecked(encrypt) && IsWindowEnabled(fixed); }, 10000));

    HWND dialog = nullptr;
    test::ClickButton(fixed);
    ASSERT_TRUE(test::WaitUntil([&] { return (dialog = WindowTitled(p.Id(), L"File encryption")) != nullptr; }, 10000));
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return WindowTitled(p.Id(), L"File encryption") == nullptr; }, 10000));
    EXPECT_FALSE(IsChecked(fixed));

    test::ClickButton(fixed);
    ASSERT_TRUE(test::WaitUntil([&] { return (dialog = WindowTitled(p.Id(), L"File encryption")) != nullptr; }, 10000));
    const std::wstring password = L"Geheimnis-\u00e4-123";
    for (HWND edit : test::Children(dialog, L"Edit")) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password.c_str()), SMTO_NORMAL, 5000, &ignored);
    }
    HWND ok = test::FindChild(dialog, L"OK");
    ASSERT_NE(ok, nullptr);
    test::ClickButton(ok);
    ASSERT_TRUE(test::WaitUntil([&] { return WindowTitled(p.Id(), L"File encryption") == nullptr; }, 10000));
    EXPECT_TRUE(IsChecked(fixed));

    test::ClickButton(backup);
    ASSERT_TRUE(test::WaitUntil([&] { auto s = f.Starts(); return !s.empty() && s.back().hasResult; }, 60000));
    auto starts = f.Starts();
    EXPECT_EQ(starts.back().Value(L"Global", L"FixPassword"), L"1");
    EXPECT_EQ(starts.back().Password(L"Global", L"Password"), password);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.Wait(60000), 0);
}

}  // namespace

namespace {

using test::IsChecked;
using test::WindowTitled;

// A password the backup program would store otherwise than typed (cut to 64 characters, or
// through the ANSI code page) is refused when it is entered, and asked for again; cancelled
// then, the box is unticked and nothing is stored.
TEST(QuilmarWindow, FixedPasswordTheBackupProgramCannotKeepIsRefusedAtEntry) {
    QuilmarFixture f;
    f.WriteProfiles({{L"default", L"x.default"}});
    f.WriteSettings(L"default");
    test::ChildProcess p(f.CommandLine(L""), f.Environment(), f.dir.Path());
    HWND main = nullptr, encrypt = nullptr, fixed = nullptr, quit = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (main = MainWindowOf(p.Id())) != nullptr; }, 60000));
    ASSERT_TRUE(test::WaitUntil([&] {
        encrypt = test::FindChild(main, L"Encrypt files", L"Button");
        fixed = test::FindChild(main, L"Use fixed password", L"Button");
        quit = test::FindChild(main, L"Quit", L"Button");
        return encrypt && fixed && quit && HasEditWithText(main, f.backupDir);
    }, 10000));
    test::ClickButton(encrypt);
    ASSERT_TRUE(test::WaitUntil([&] { return IsWindowEnabled(fixed) != FALSE; }, 10000));
    test::ClickButton(fixed);

    const std::wstring refused[] = {L"\u0141\u00f3d\u017a-geheim-1", std::wstring(65, L'p')};
    for (const std::wstring& password : refused) {
        HWND dialog = nullptr;
        ASSERT_TRUE(test::WaitUntil([&] { return (dialog = WindowTitled(p.Id(), L"File encryption")) != nullptr; }, 10000));
        const size_t shown = f.Messages().size();
        for (HWND edit : test::Children(dialog, L"Edit")) test::SetRemoteText(edit, password);
        test::ClickButton(test::FindChild(dialog, L"OK"));
        ASSERT_TRUE(test::WaitUntil([&] { return f.Messages().size() == shown + 1; }, 10000));
        EXPECT_EQ(f.Messages().back().text, L"The password must not be longer than 64 characters "
                                             L"and may only hold characters of the system's code page!");
    }
    HWND dialog = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (dialog = WindowTitled(p.Id(), L"File encryption")) != nullptr; }, 10000));
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return WindowTitled(p.Id(), L"File encryption") == nullptr; }, 10000));
    EXPECT_FALSE(IsChecked(fixed));

    // Quit writes the task: encrypted, without a fixed password.
    test::ClickButton(quit);
    EXPECT_EQ(p.Wait(60000), 0);
    auto task = TUnicodeIniFile::CreateForRead(f.taskDir + L"\\qm-default.buj");
    EXPECT_EQ(task->ReadString(L"Global", L"FixPassword", L"?"), L"0");
    EXPECT_EQ(task->ReadString(L"Global", L"Password", L"?"), L"");
}

}  // namespace
