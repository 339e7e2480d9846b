// Quilmar's window end to end: the real quilmar.exe shown on the display, its backup button
// clicked, the backup program's stand-in checked by its journal.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/Gui.h"
#include "tests/support/CaptionIcon.h"
#include "tests/support/VersionResource.h"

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

// The fixture's one profile "default", chosen in the settings file.
void OneProfile(QuilmarFixture& f) {
    f.WriteProfiles({{L"default", L"x.default"}});
    f.WriteSettings(L"default");
}

// quilmar.exe started for the fixture.
struct ShownWindow {
    explicit ShownWindow(QuilmarFixture& f, const std::wstring& args = L"")
        : f(f), p(f.CommandLine(args), f.Environment(), f.dir.Path()) {}
    // Waits for the window showing the backup folder, with its button `caption`.
    bool Shows(const std::wstring& caption, HWND& button) {
        return (main = test::WaitForMainWindow(p.Id(), f.backupDir, caption, button)) != nullptr;
    }
    QuilmarFixture& f;
    test::ChildProcess p;
    HWND main = nullptr;
};

// Waits for the window showing the backup folder, then ticks "Encrypt files"; true with the box
// "Use fixed password" (enabled by that tick).
bool OpenWithEncryption(ShownWindow& w, HWND& fixed) {
    HWND encrypt = nullptr;
    if (!test::WaitUntil([&] { return (w.main = MainWindowOf(w.p.Id())) != nullptr; }, 60000)) return false;
    if (!test::WaitUntil([&] {
            encrypt = test::FindChild(w.main, L"Encrypt files", L"Button");
            fixed = test::FindChild(w.main, L"Use fixed password", L"Button");
            return encrypt && fixed && HasEditWithText(w.main, w.f.backupDir);
        }, 10000))
        return false;
    test::ClickButton(encrypt);
    return test::WaitUntil([&] { return IsChecked(encrypt) && IsWindowEnabled(fixed); }, 10000);
}

// Every tick of "Use fixed password" asks for the password: cancelled, the box is unticked
// again; entered, the backup program gets exactly the typed password.
TEST(QuilmarWindow, FixedPasswordIsAskedForAtEveryTickAndReachesTheBackupProgram) {
    QuilmarFixture f;
    OneProfile(f);
    ShownWindow w(f);
    HWND fixed = nullptr;
    ASSERT_TRUE(OpenWithEncryption(w, fixed));
    HWND backup = test::FindChild(w.main, L"Start backup", L"Button");

    HWND dialog = nullptr;
    test::ClickButton(fixed);
    ASSERT_TRUE(test::WaitUntil([&] { return (dialog = WindowTitled(w.p.Id(), L"File encryption")) != nullptr; }, 10000));
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return WindowTitled(w.p.Id(), L"File encryption") == nullptr; }, 10000));
    EXPECT_FALSE(IsChecked(fixed));

    test::ClickButton(fixed);
    ASSERT_TRUE(test::WaitUntil([&] { return (dialog = WindowTitled(w.p.Id(), L"File encryption")) != nullptr; }, 10000));
    const std::wstring password = L"Geheimnis-\u00e4-123";
    for (HWND edit : test::Children(dialog, L"Edit")) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password.c_str()), SMTO_NORMAL, 5000, &ignored);
    }
    HWND ok = test::FindChild(dialog, L"OK");
    ASSERT_NE(ok, nullptr);
    test::ClickButton(ok);
    ASSERT_TRUE(test::WaitUntil([&] { return WindowTitled(w.p.Id(), L"File encryption") == nullptr; }, 10000));
    EXPECT_TRUE(IsChecked(fixed));

    test::ClickButton(backup);
    ASSERT_TRUE(test::WaitUntil([&] { auto s = f.Starts(); return !s.empty() && s.back().hasResult; }, 60000));
    auto starts = f.Starts();
    EXPECT_EQ(starts.back().Value(L"Global", L"FixPassword"), L"1");
    EXPECT_EQ(starts.back().Password(L"Global", L"Password"), password);
    PostMessageW(w.main, WM_CLOSE, 0, 0);
    EXPECT_EQ(w.p.Wait(60000), 0);
}

// A password the backup program would store otherwise than typed (cut to 64 characters, or
// through the ANSI code page) is refused when it is entered, and asked for again; cancelled
// then, the box is unticked and nothing is stored.
TEST(QuilmarWindow, FixedPasswordTheBackupProgramCannotKeepIsRefusedAtEntry) {
    QuilmarFixture f;
    OneProfile(f);
    ShownWindow w(f);
    HWND fixed = nullptr;
    ASSERT_TRUE(OpenWithEncryption(w, fixed));
    HWND quit = test::FindChild(w.main, L"Quit", L"Button");
    test::ClickButton(fixed);

    const std::wstring refused[] = {L"\u0141\u00f3d\u017a-geheim-1", std::wstring(65, L'p')};
    for (const std::wstring& password : refused) {
        HWND dialog = nullptr;
        ASSERT_TRUE(test::WaitUntil([&] { return (dialog = WindowTitled(w.p.Id(), L"File encryption")) != nullptr; }, 10000));
        const size_t shown = f.Messages().size();
        for (HWND edit : test::Children(dialog, L"Edit")) test::SetRemoteText(edit, password);
        test::ClickButton(test::FindChild(dialog, L"OK"));
        ASSERT_TRUE(test::WaitUntil([&] { return f.Messages().size() == shown + 1; }, 10000));
        EXPECT_EQ(f.Messages().back().text, L"The password must not be longer than 64 characters "
                                             L"and may only hold characters of the system's code page!");
    }
    HWND dialog = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (dialog = WindowTitled(w.p.Id(), L"File encryption")) != nullptr; }, 10000));
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return WindowTitled(w.p.Id(), L"File encryption") == nullptr; }, 10000));
    EXPECT_FALSE(IsChecked(fixed));

    // Quit writes the task: encrypted, without a fixed password.
    test::ClickButton(quit);
    EXPECT_EQ(w.p.Wait(60000), 0);
    auto task = TUnicodeIniFile::CreateForRead(f.taskDir + L"\\qm-default.buj");
    EXPECT_EQ(task->ReadString(L"Global", L"FixPassword", L"?"), L"0");
    EXPECT_EQ(task->ReadString(L"Global", L"Password", L"?"), L"");
}

// The log of the last backup (in the log folder of the option logdir) is shown in the log
// viewer; before there is a task and a log, that is reported instead.
TEST(QuilmarWindow, ShowLogOpensTheBackupProgramsLog) {
    QuilmarFixture f;
    OneProfile(f);
    const std::wstring logs = f.dir.File(L"Logs");
    ShownWindow w(f, L"/logdir:" + logs);
    HWND showLog = nullptr, backup = nullptr;
    ASSERT_TRUE(w.Shows(L"Show log", showLog));
    backup = test::FindChild(w.main, L"Start backup", L"Button");
    ASSERT_NE(backup, nullptr);

    test::ClickButton(showLog);
    ASSERT_TRUE(test::WaitUntil([&] { return !f.Messages().empty(); }, 10000));
    EXPECT_EQ(f.Messages()[0].text.rfind(L"Log file not found: ", 0), 0u) << test::Narrow(f.Messages()[0].text);
    EXPECT_EQ(test::VisibleWindowsOf(w.p.Id()).size(), 1u);

    test::ClickButton(backup);
    ASSERT_TRUE(test::WaitUntil([&] { auto s = f.Starts(); return !s.empty() && s.back().hasResult; }, 60000));
    test::ClickButton(showLog);
    HWND viewer = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] {
        for (HWND v : test::VisibleWindowsOf(w.p.Id()))
            if (v != w.main && test::WindowText(v).find(L"Show log file") != std::wstring::npos) viewer = v;
        return viewer != nullptr;
    }, 30000));
    // The viewer shows the log the backup program wrote for this task.
    EXPECT_TRUE(test::WaitUntil([&] {
        for (HWND edit : test::Children(viewer, L"Edit"))
            if (test::RemoteText(edit).find(L"Corvane - Backup of qm-default") != std::wstring::npos) return true;
        return false;
    }, 10000));
    EXPECT_EQ(f.Messages().size(), 1u);
    EXPECT_TRUE(test::FileExists(logs + L"\\qm-default.log"));
    PostMessageW(viewer, WM_CLOSE, 0, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return test::VisibleWindowsOf(w.p.Id()).size() == 1; }, 30000));
    PostMessageW(w.main, WM_CLOSE, 0, 0);
    EXPECT_EQ(w.p.Wait(60000), 0);
}

// Quit writes the task only when an option changed since it was read.
TEST(QuilmarWindow, QuitWritesTheTaskOnlyAfterAChange) {
    for (bool change : {false, true}) {
        SCOPED_TRACE(change);
        QuilmarFixture f;
        OneProfile(f);
        ShownWindow w(f);
        HWND quit = nullptr;
        ASSERT_TRUE(w.Shows(L"Quit", quit));
        if (change) {
            HWND compression = test::FindChild(w.main, L"No compression", L"Button");
            ASSERT_NE(compression, nullptr);
            test::ClickButton(compression);
            ASSERT_TRUE(test::WaitUntil([&] { return IsChecked(compression); }, 10000));
        }
        test::ClickButton(quit);
        EXPECT_EQ(w.p.Wait(60000), 0);
        EXPECT_EQ(test::FileExists(f.taskDir + L"\\qm-default.buj"), change);
    }
}

// One version, the resource's: three fields in the window and in the information box, all four
// in the settings file; and the program's own icon in the title bar and the task bar.
TEST(QuilmarWindow, ShowsAndWritesTheVersionOfItsResourceAndHasItsOwnIcon) {
    QuilmarFixture f;
    OneProfile(f);
    const std::wstring version = test::FileVersionOf(f.programDir + L"\\quilmar.exe");
    ASSERT_FALSE(version.empty());
    ShownWindow w(f);
    HWND info = nullptr;
    ASSERT_TRUE(w.Shows(L"Info", info));
    const std::wstring title = L"Quilmar - 64-bit (Version " + test::VersionFields(version, 3) + L")";
    bool shown = false;
    for (HWND label : test::Children(w.main, L"Static"))
        shown = shown || test::RemoteText(label).rfind(title + L"\r\n", 0) == 0;
    EXPECT_TRUE(shown) << test::Narrow(title);
    EXPECT_TRUE(test::CaptionIconShows(w.main, RGB(0xb2, 0x6a, 0x00), 40));  // the brown of its envelope
    test::ClickButton(info);
    const std::wstring about = title;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            for (const test::ShownMessage& m : f.Messages())
                if (m.text.find(about) != std::wstring::npos) return true;
            return false;
        },
        10000));
    HWND quit = test::FindChild(w.main, L"Quit", L"Button");
    ASSERT_NE(quit, nullptr);
    test::ClickButton(quit);
    EXPECT_EQ(w.p.Wait(60000), 0);
    auto ini = TUnicodeIniFile::CreateForRead(f.settingsFile);
    EXPECT_EQ(ini->ReadString(L"Unicode", L"Program", L""), L"Quilmar");
    EXPECT_EQ(ini->ReadString(L"Unicode", L"Version", L""), version);
}

// The backup folder chosen in the suite's directory chooser is shown, backed up to and kept in
// the settings file.
TEST(QuilmarWindow, BackupFolderChosenInTheChooserIsUsed) {
    QuilmarFixture f;
    OneProfile(f);
    const std::wstring chosen = f.dir.File(L"Elsewhere");
    ASSERT_TRUE(CreateDirectoryW(chosen.c_str(), nullptr));
    ShownWindow w(f);
    HWND backup = nullptr;
    ASSERT_TRUE(w.Shows(L"Start backup", backup));
    HWND select = test::ButtonBesideField(w.main, f.backupDir);
    ASSERT_NE(select, nullptr);
    test::ClickButton(select);
    HWND chooser = test::WaitForChooser(w.p.Id(), L"Select destination directory");
    ASSERT_NE(chooser, nullptr);
    test::ChooseFolder(chooser, chosen);
    // The chooser gives folders with a trailing backslash.
    ASSERT_TRUE(test::WaitUntil([&] { return HasEditWithText(w.main, chosen + L"\\"); }, 10000));

    test::ClickButton(backup);
    ASSERT_TRUE(test::WaitUntil([&] { auto s = f.Starts(); return !s.empty() && s.back().hasResult; }, 60000));
    EXPECT_TRUE(SameDirName(f.Starts().back().Value(L"Global", L"Destination"), chosen));
    EXPECT_TRUE(test::FileExists(chosen + L"\\bu-profiles.ini"));
    PostMessageW(w.main, WM_CLOSE, 0, 0);
    EXPECT_EQ(w.p.Wait(60000), 0);
    auto settings = TUnicodeIniFile::CreateForRead(f.settingsFile);
    EXPECT_EQ(settings->ReadString(L"Config", L"BackupDirectory", L""), chosen + L"\\");
}

// The list of excluded files is edited in the suite's list dialog (here emptied with "Remove
// all"); the window shows the new list, the settings file keeps it, and the task stays unwritten:
// the exclusion lists are program settings.
TEST(QuilmarWindow, ExcludedFilesEditedInTheListDialog) {
    QuilmarFixture f;
    OneProfile(f);
    ShownWindow w(f);
    HWND quit = nullptr;
    ASSERT_TRUE(w.Shows(L"Quit", quit));
    HWND files = test::ShowOptionsPage(w.main, 3, L"ListBox");
    ASSERT_NE(files, nullptr);
    auto count = [](HWND list) {
        DWORD_PTR n = 0;
        SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_NORMAL, 5000, &n);
        return static_cast<int>(n);
    };
    EXPECT_EQ(count(files), 2);  // parent.lock, global-messages-db.sqlite
    // Its edit button: the nearest button right of the list.
    const RECT l = test::RectIn(files, w.main);
    HWND edit = nullptr;
    for (HWND b : test::Children(w.main, L"Button")) {
        const RECT r = test::RectIn(b, w.main);
        if (r.left >= l.right && r.bottom == l.bottom && (!edit || r.left < test::RectIn(edit, w.main).left)) edit = b;
    }
    ASSERT_NE(edit, nullptr);
    test::ClickButton(edit);
    HWND dialog = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (dialog = test::WindowTitled(w.p.Id(), L"Excluded files")) != nullptr; }, 10000));
    EXPECT_NE(test::FindChild(dialog, L"Filter expressions:", L"Static"), nullptr);
    HWND removeAll = test::FindChild(dialog, L"Remove all", L"Button");
    ASSERT_NE(removeAll, nullptr);
    test::ClickButton(removeAll);
    test::ClickButton(test::FindChild(dialog, L"OK", L"Button"));
    ASSERT_TRUE(test::WaitUntil([&] { return test::WindowTitled(w.p.Id(), L"Excluded files") == nullptr; }, 10000));
    EXPECT_TRUE(test::WaitUntil([&] { return count(files) == 0; }, 10000));

    test::ClickButton(quit);
    EXPECT_EQ(w.p.Wait(60000), 0);
    EXPECT_FALSE(test::FileExists(f.taskDir + L"\\qm-default.buj"));
    auto settings = TUnicodeIniFile::CreateForRead(f.settingsFile);
    EXPECT_EQ(settings->ReadString(L"Config", L"ExcludedFiles", L"?"), L"");
    EXPECT_EQ(settings->ReadString(L"Config", L"ExcludedTypes", L""), L"SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK");
}

// "Select Thunderbird profile" switches the window to another profile; a change made for the
// previous profile is not written to its task.
TEST(QuilmarWindow, ProfileButtonSwitchesToAnotherProfilesTask) {
    QuilmarFixture f;
    f.WriteProfiles({{L"default", L"x.default"}, {L"second one", L"y.second"}});
    f.WriteSettings(L"default");
    ShownWindow w(f);
    HWND profileButton = nullptr;
    ASSERT_TRUE(w.Shows(L"Profile", profileButton));
    HWND compression = test::FindChild(w.main, L"No compression", L"Button");
    ASSERT_NE(compression, nullptr);
    test::ClickButton(compression);
    ASSERT_TRUE(test::WaitUntil([&] { return IsChecked(compression); }, 10000));

    test::ClickButton(profileButton);
    HWND dialog = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (dialog = test::WindowTitled(w.p.Id(), L"Multiple profiles found")) != nullptr; },
                                10000));
    HWND list = test::Children(dialog, L"ListBox").at(0);
    SendMessageTimeoutW(list, LB_SETCURSEL, 1, 0, SMTO_NORMAL, 5000, nullptr);
    test::ClickButton(test::FindChild(dialog, L"OK", L"Button"));
    ASSERT_TRUE(test::WaitUntil([&] { return HasEditWithText(w.main, L"second one"); }, 10000));
    EXPECT_TRUE(HasEditWithText(w.main, L"<Thunderbird>/Profiles/y.second"));
    // The new profile has no task yet: the window keeps its options for it.
    EXPECT_TRUE(IsChecked(compression));

    test::ClickButton(test::FindChild(w.main, L"Start backup", L"Button"));
    ASSERT_TRUE(test::WaitUntil([&] { auto s = f.Starts(); return !s.empty() && s.back().hasResult; }, 60000));
    EXPECT_EQ(f.Starts().back().Value(L"Dir000", L"Source"), f.mailClientDir + L"\\Profiles\\y.second");
    EXPECT_EQ(f.Starts().back().Value(L"Global", L"Compress"), L"0");
    PostMessageW(w.main, WM_CLOSE, 0, 0);
    EXPECT_EQ(w.p.Wait(60000), 0);
    EXPECT_FALSE(test::FileExists(f.taskDir + L"\\qm-default.buj"));
    EXPECT_TRUE(test::FileExists(f.taskDir + L"\\qm-second one.buj"));
}

}  // namespace
