// Quilmar's window end to end: the real quilmar.exe shown on the display, its backup button
// clicked, the backup program's stand-in checked by its journal.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "suite/core/IniFileUtils.h"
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

// A window that has backed up its one profile, for the restore tests; every question is
// answered with "Continue", the profile cleared first.
class QuilmarRestore : public ::testing::Test {
protected:
    void SetUp() override {
        profile = f.AddProfileFolder(L"r.default");
        f.WriteProfilesIni("[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/r.default\r\nDefault=1\r\n");
        f.WriteSettings(L"default");
        auto env = f.Environment();
        env[L"SUITE_MSG_ANSWER"] = L"257";
        p = std::make_unique<test::ChildProcess>(f.CommandLine(L""), env, f.dir.Path());
        ASSERT_TRUE(test::WaitUntil([&] { return (main = MainWindowOf(p->Id())) != nullptr; }, 60000));
        HWND backup = nullptr;
        ASSERT_TRUE(test::WaitUntil([&] {
            backup = test::FindChild(main, L"Start backup", L"Button");
            restore = test::FindChild(main, L"Start restore", L"Button");
            return backup && restore && HasEditWithText(main, f.backupDir);
        }, 10000));
        test::ClickButton(backup);
        ASSERT_TRUE(test::WaitUntil([&] { auto s = f.Starts(); return !s.empty() && s.back().hasResult; }, 60000));
        copy = f.backupDir + L"\\Drv" + static_cast<wchar_t>(towupper(profile[0])) + L"\\" + profile.substr(3);
    }

    QuilmarFixture f;
    std::wstring profile, copy;
    std::unique_ptr<test::ChildProcess> p;
    HWND main = nullptr, restore = nullptr;
};

TEST_F(QuilmarRestore, BringsBackADeletedMailFile) {
    std::wstring inbox = profile + L"\\mail\\Local Folders\\Inbox";
    std::string mail = test::ReadFileBytes(inbox);
    DeleteFileW(inbox.c_str());
    test::WriteFileBytes(profile + L"\\stray.txt", "left from before");
    test::ClickButton(restore);
    ASSERT_TRUE(test::WaitUntil([&] { auto s = f.Starts(); return s.size() == 2 && s.back().hasResult; }, 60000));
    auto starts = f.Starts();
    const corvex::Start& s = starts.back();
    std::wstring restoreTask = f.taskDir + L"\\qm-default.rsj";
    EXPECT_EQ(s.cmdline, L"\"" + f.programDir + L"\\Corvex.exe\" " + restoreTask + L" /hide /prompt:wait /restore");
    EXPECT_EQ(s.Value(L"Restore", L"DestDir"), profile);
    EXPECT_EQ(s.Value(L"Restore", L"Source"), copy);
    EXPECT_EQ(s.Value(L"Restore", L"UnCompress"), L"3");
    EXPECT_EQ(s.Value(L"Restore", L"ClearDest"), L"1");
    EXPECT_FALSE(s.Has(L"Global", L"Destination"));
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(test::ReadFileBytes(inbox), mail);
    EXPECT_FALSE(test::FileExists(profile + L"\\stray.txt"));

    auto messages = f.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, L"select");
    EXPECT_EQ(messages[0].title, L"Restore mail data from: " + f.backupDir);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p->Wait(60000), 0);
}

// A backup folder found for the profile that holds no profile data is not restored: the
// profile would only be emptied. The folder picker that asks for another one is cancelled.
TEST_F(QuilmarRestore, RefusesABackupWithoutProfileData) {
    ASSERT_TRUE(DeleteFileW((copy + L"\\prefs.js.zip").c_str()));
    test::ClickButton(restore);
    HWND picker = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] {
        for (HWND w : test::VisibleWindowsOf(p->Id()))
            if (w != main) picker = w;
        return picker != nullptr;
    }, 30000));
    PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return test::VisibleWindowsOf(p->Id()).size() == 1; }, 30000));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p->Wait(60000), 0);

    EXPECT_EQ(f.Starts().size(), 1u);
    EXPECT_FALSE(test::FileExists(f.taskDir + L"\\qm-default.rsj"));
    EXPECT_TRUE(test::FileExists(profile + L"\\mail\\Local Folders\\Inbox"));
    auto messages = f.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"No Thunderbird data found in \"" + copy + L"\"!");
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
