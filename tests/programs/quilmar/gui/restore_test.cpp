// Quilmar's restore end to end: the real quilmar.exe backs up its profile through the window,
// then "Start restore" runs the backup program's stand-in with the restore task; questions are
// answered through the message seam, folders in the suite's directory chooser.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "programs/quilmar/profiles/ProfileList.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/Gui.h"

namespace {

using test::HasEditWithText;
using test::MainWindowOf;
using test::QuilmarFixture;

}  // namespace

namespace {

// A window that has backed up its one profile, for the restore tests; the questions that
// follow get `answers` in turn (SUITE_MSG_ANSWER).
class QuilmarRestore : public ::testing::Test {
protected:
    void StartAndBackUp(const wchar_t* answers) {
        profile = f.AddProfileFolder(L"r.default");
        f.WriteProfilesIni("[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/r.default\r\nDefault=1\r\n");
        f.WriteSettings(L"default");
        auto env = f.Environment();
        env[L"SUITE_MSG_ANSWER"] = answers;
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

    // Clicks "Start restore" and waits for the backup program's restore run to end.
    void RestoreRuns() {
        test::ClickButton(restore);
        ASSERT_TRUE(test::WaitUntil([&] { auto s = f.Starts(); return s.size() == 2 && s.back().hasResult; }, 60000));
    }

    void CloseWindow() {
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(p->Wait(60000), 0);
    }

    QuilmarFixture f;
    std::wstring profile, copy;
    std::unique_ptr<test::ChildProcess> p;
    HWND main = nullptr, restore = nullptr;
};

TEST_F(QuilmarRestore, BringsBackADeletedMailFile) {
    ASSERT_NO_FATAL_FAILURE(StartAndBackUp(L"257"));
    std::wstring inbox = profile + L"\\mail\\Local Folders\\Inbox";
    std::string mail = test::ReadFileBytes(inbox);
    DeleteFileW(inbox.c_str());
    test::WriteFileBytes(profile + L"\\stray.txt", "left from before");
    ASSERT_NO_FATAL_FAILURE(RestoreRuns());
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
    CloseWindow();
}

// A backup folder found for the profile that holds no profile data is not restored: the
// profile would only be emptied. The directory chooser that asks for another one is cancelled.
TEST_F(QuilmarRestore, RefusesABackupWithoutProfileData) {
    ASSERT_NO_FATAL_FAILURE(StartAndBackUp(L"257"));
    ASSERT_TRUE(DeleteFileW((copy + L"\\prefs.js.zip").c_str()));
    test::ClickButton(restore);
    HWND chooser = test::WaitForChooser(p->Id(), L"Select directory from which to restore files");
    ASSERT_NE(chooser, nullptr);
    test::CancelChooser(chooser);
    ASSERT_TRUE(test::WaitUntil([&] { return test::VisibleWindowsOf(p->Id()).size() == 1; }, 30000));
    CloseWindow();

    EXPECT_EQ(f.Starts().size(), 1u);
    EXPECT_FALSE(test::FileExists(f.taskDir + L"\\qm-default.rsj"));
    EXPECT_TRUE(test::FileExists(profile + L"\\mail\\Local Folders\\Inbox"));
    auto messages = f.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"No Thunderbird data found in \"" + copy + L"\"!");
}

// The profile's folder changed after the backup: on Yes the restore takes the backup of the
// folder the profile map names (where that backup put it) and restores it into today's folder.
TEST_F(QuilmarRestore, AfterTheProfileFolderChangedRestoresTheMappedFoldersBackup) {
    ASSERT_NO_FATAL_FAILURE(StartAndBackUp(L"6,257"));
    const std::string mail = test::ReadFileBytes(profile + L"\\mail\\Local Folders\\Inbox");
    std::wstring moved = f.AddProfileFolder(L"r.moved");
    test::WriteFileBytes(moved + L"\\mail\\Local Folders\\Inbox", "stale");
    f.WriteProfilesIni("[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/r.moved\r\nDefault=1\r\n");
    ASSERT_NO_FATAL_FAILURE(RestoreRuns());
    CloseWindow();

    auto starts = f.Starts();
    const corvex::Start& s = starts.back();
    EXPECT_EQ(s.Value(L"Restore", L"Source"), copy);
    EXPECT_EQ(s.Value(L"Restore", L"DestDir"), moved);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(test::ReadFileBytes(moved + L"\\mail\\Local Folders\\Inbox"), mail);
    auto messages = f.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, L"Thunderbird configuration was changed since last backup!\\n"
                                L"Restore data of profile \"Default user\" anyway?");
    EXPECT_EQ(messages[1].kind, L"select");
}

// The same change answered with No: nothing is restored, the profile's folder stays as it is.
TEST_F(QuilmarRestore, AfterTheProfileFolderChangedNoRestoresNothing) {
    ASSERT_NO_FATAL_FAILURE(StartAndBackUp(L"7"));
    std::wstring moved = f.AddProfileFolder(L"r.moved");
    test::WriteFileBytes(moved + L"\\mail\\Local Folders\\Inbox", "newer mail");
    f.WriteProfilesIni("[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/r.moved\r\nDefault=1\r\n");
    test::ClickButton(restore);
    ASSERT_TRUE(test::WaitUntil([&] { return !f.Messages().empty(); }, 30000));
    test::FlushMessages(main);
    CloseWindow();

    EXPECT_EQ(f.Starts().size(), 1u);
    EXPECT_FALSE(test::FileExists(f.taskDir + L"\\qm-default.rsj"));
    EXPECT_EQ(test::ReadFileBytes(moved + L"\\mail\\Local Folders\\Inbox"), "newer mail");
    auto messages = f.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"Thunderbird configuration was changed since last backup!\\n"
                                L"Restore data of profile \"Default user\" anyway?");
}

// A restore into another folder ("Other directory", an empty folder chosen in the directory
// chooser) asks whether the profile list should follow it only when the backup program
// restored successfully; after a failure the profile list stays as it was. A profile list that
// cannot be written is named in a message and stays as it was too.
struct OtherFolderRestore {
    const char* scenario;
    bool asked;
    bool listReadOnly = false;
};

class QuilmarRestoreElsewhere : public QuilmarRestore, public ::testing::WithParamInterface<OtherFolderRestore> {};

TEST_P(QuilmarRestoreElsewhere, AsksAboutTheProfileOnlyAfterTheBackupProgramSucceeded) {
    const OtherFolderRestore& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartAndBackUp(L"256,6"));
    f.WriteScenario(c.scenario);
    const std::wstring target = f.dir.File(L"restored");
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    const std::wstring profilesIni = f.mailClientDir + L"\\profiles.ini";
    const std::string before = test::ReadFileBytes(profilesIni);
    if (c.listReadOnly) {
        ASSERT_TRUE(SetFileAttributesW(profilesIni.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    test::ClickButton(restore);
    HWND chooser = test::WaitForChooser(p->Id(), L"Select directory to which to restore files");
    ASSERT_NE(chooser, nullptr);
    test::ChooseFolder(chooser, target);
    ASSERT_TRUE(test::WaitUntil([&] { auto s = f.Starts(); return s.size() == 2 && s.back().hasResult; }, 60000));
    const std::wstring notUpdated = L"The Thunderbird profile list \"" + profilesIni + L"\" could not be updated!";
    if (c.listReadOnly) {
        EXPECT_TRUE(test::WaitUntil([&] { return !f.Messages().empty() && f.Messages().back().text == notUpdated; }, 30000));
    }
    CloseWindow();
    SetFileAttributesW(profilesIni.c_str(), FILE_ATTRIBUTE_NORMAL);

    auto starts = f.Starts();
    EXPECT_EQ(starts.back().Value(L"Restore", L"DestDir"), target);
    // The directory chooser keeps its history in Quilmar's settings file, beside [Config].
    auto settings = TUnicodeIniFile::CreateForRead(f.settingsFile);
    EXPECT_TRUE(SameDirName(settings->ReadString(L"Directories", L"History0", L""), target));
    EXPECT_EQ(settings->ReadString(L"Config", L"MailProfile", L""), L"default");
    bool asked = false;
    for (const auto& m : f.Messages()) asked = asked || m.text == L"Adjust Thunderbird profile?";
    EXPECT_EQ(asked, c.asked);
    TProfileList profiles;
    ASSERT_TRUE(profiles.ReadUserProfiles(f.mailClientDir + L"\\"));
    if (c.asked && !c.listReadOnly) {
        EXPECT_TRUE(SameDirName(profiles.GetFullPath(L"default"), target)) << profiles.GetFullPath(L"default");
        EXPECT_TRUE(test::FileExists(target + L"\\mail\\Local Folders\\Inbox"));
    } else {
        EXPECT_EQ(test::ReadFileBytes(profilesIni), before);
        EXPECT_TRUE(SameDirName(profiles.GetFullPath(L"default"), profile));
    }
}

INSTANTIATE_TEST_SUITE_P(Results, QuilmarRestoreElsewhere,
                         ::testing::Values(OtherFolderRestore{"", true}, OtherFolderRestore{"exit=2\nwork=0\n", false},
                                           OtherFolderRestore{"", true, true}));

}  // namespace
