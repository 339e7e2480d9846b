// The move of a profile's folder through Quilmar's window: the real quilmar.exe asks for the new
// folder in the suite's directory chooser, which the test fills in. Into an empty folder the
// profile moves and "profiles.ini" names the new folder (read back by the profile reader);
// the install default that named the old folder names the new one, in "profiles.ini" and in
// "installs.ini", and one naming another profile stays; a folder that holds anything, a folder
// that cannot be made any more, a "profiles.ini" held open by another program and an
// "installs.ini" that cannot be written move nothing (the mail data goes back to its folder)
// and leave both files as they were; the message names the file that failed.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "programs/quilmar/profiles/ProfileList.h"
#include "suite/core/paths/PathUtils.h"
#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/Gui.h"

namespace {

using test::QuilmarFixture;

enum class Target { Empty, NotEmpty, Vanished, ProfilesIniLocked, InstallsIniReadOnly, LongEmpty };

struct MoveCase {
    const char* name;
    Target target;
};

class QuilmarMove : public ::testing::TestWithParam<MoveCase> {
protected:
    void SetUp() override {
        profile = f.AddProfileFolder(L"m.default");
        f.AddProfileFolder(L"o.other");
        f.WriteProfilesIni("[Profile1]\r\nName=other\r\nIsRelative=1\r\nPath=Profiles/o.other\r\n\r\n"
                           "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/m.default\r\nDefault=1\r\n\r\n"
                           "[Install4F96D1932A9F858E]\r\nDefault=Profiles/m.default\r\nLocked=1\r\n\r\n"
                           "[InstallE7CF176E110C211B]\r\nDefault=Profiles/o.other\r\nLocked=1\r\n");
        installsIni = f.mailClientDir + L"\\installs.ini";
        test::WriteFileBytes(installsIni, "[4F96D1932A9F858E]\r\nDefault=Profiles/m.default\r\nLocked=1\r\n\r\n"
                                          "[E7CF176E110C211B]\r\nDefault=Profiles/o.other\r\nLocked=1\r\n");
        installsBefore = test::ReadFileBytes(installsIni);
        f.WriteSettings(L"default");
        documents = f.dir.File(L"Documents");
        ASSERT_TRUE(CreateDirectoryW(documents.c_str(), nullptr));
        profilesIni = f.mailClientDir + L"\\profiles.ini";
        iniBefore = test::ReadFileBytes(profilesIni);
        mailBefore = test::ReadFileBytes(profile + L"\\mail\\Local Folders\\Inbox");
    }
    void TearDown() override { SetFileAttributesW(installsIni.c_str(), FILE_ATTRIBUTE_NORMAL); }

    QuilmarFixture f;
    std::wstring profile, documents, profilesIni, installsIni;
    std::string iniBefore, installsBefore, mailBefore;
};

TEST_P(QuilmarMove, MovesOnlyIntoAnEmptyFolderAndNothingHalfway) {
    const MoveCase& c = GetParam();
    std::wstring target = f.dir.File(L"NewHome");
    if (c.target == Target::Vanished) target = f.dir.File(L"gone") + L"\\sub";
    // Past what the shell's move takes: the suite moves the folder itself.
    while (c.target == Target::LongEmpty && target.size() < 300) target += L"\\" + std::wstring(60, L'l');
    const bool moves = c.target == Target::Empty || c.target == Target::LongEmpty;
    ASSERT_TRUE(ForceDirectories(target));
    if (c.target == Target::NotEmpty) test::WriteFileBytes(target + L"\\keep.txt", "someone else's");

    auto env = f.Environment();
    env[L"SUITE_MSG_ANSWER"] = L"6";
    env[L"SUITE_QM_DOCUMENTS_DIR"] = documents;
    test::ChildProcess p(f.CommandLine(L""), env, f.dir.Path());
    HWND move = nullptr;
    HWND main = test::WaitForMainWindow(p.Id(), f.backupDir, L"Move mail data", move);
    ASSERT_NE(main, nullptr);
    test::ClickButton(move);
    HWND chooser = test::WaitForChooser(p.Id(), L"Select new mail folder");
    ASSERT_NE(chooser, nullptr);
    // The default target is made in the documents folder while the chooser shows.
    EXPECT_TRUE(test::FileExists(documents + L"\\Mail"));

    HANDLE lock = INVALID_HANDLE_VALUE;
    if (c.target == Target::ProfilesIniLocked)
        lock = CreateFileW(profilesIni.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Read as ever; only writing it fails, after "profiles.ini" was written.
    if (c.target == Target::InstallsIniReadOnly) {
        ASSERT_TRUE(SetFileAttributesW(installsIni.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    if (c.target == Target::Vanished) {
        // The folder goes after it was chosen, and a file takes its parent's name.
        ASSERT_TRUE(RemoveDirectoryW(target.c_str()));
        ASSERT_TRUE(RemoveDirectoryW(f.dir.File(L"gone").c_str()));
        test::WriteFileBytes(f.dir.File(L"gone"), "a file");
    }
    test::ChooseFolder(chooser, target);
    if (c.target == Target::NotEmpty) {
        // Refused, and the chooser asks again: this time it is cancelled.
        ASSERT_TRUE(test::WaitUntil([&] { return f.Messages().size() >= 2; }, 30000));
        chooser = test::WaitForChooser(p.Id(), L"Select new mail folder");
        ASSERT_NE(chooser, nullptr);
        test::CancelChooser(chooser);
    }
    ASSERT_TRUE(test::WaitUntil([&] { return f.Messages().size() >= 2; }, 30000));
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.Wait(60000), 0);

    auto messages = f.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, L"Move mail data of the selected profile to a different location?");
    const std::wstring moveFailed = L"Error moving mail data from \"" + profile + L"\"\\nto \"" + target + L"\"\\n";
    switch (c.target) {
    case Target::Empty:
    case Target::LongEmpty: EXPECT_EQ(messages[1].text, L"Mail data successfully moved to:\\n\"" + target + L"\""); break;
    case Target::NotEmpty: EXPECT_EQ(messages[1].text, L"The selected directory \"" + target + L"\" is not empty!"); break;
    case Target::Vanished: EXPECT_EQ(messages[1].text, L"Could not create directory:\\n\"" + target + L"\\\""); break;
    case Target::ProfilesIniLocked:
        EXPECT_EQ(messages[1].text, moveFailed + L"The Thunderbird profile list \"" + profilesIni + L"\" could not be updated!");
        break;
    case Target::InstallsIniReadOnly:
        EXPECT_EQ(messages[1].text, moveFailed + L"The Thunderbird profile list \"" + installsIni + L"\" could not be updated!");
        break;
    }

    TProfileList profiles;
    ASSERT_TRUE(profiles.ReadUserProfiles(f.mailClientDir + L"\\"));
    if (moves) {
        EXPECT_TRUE(SameDirName(profiles.GetFullPath(L"default"), target)) << profiles.GetFullPath(L"default");
        EXPECT_EQ(test::ReadFileBytes(target + L"\\mail\\Local Folders\\Inbox"), mailBefore);
        EXPECT_TRUE(QuilmarFixture::ListFiles(profile).empty());
        EXPECT_TRUE(test::FileExists(profile));
        // The mail client's install opens the moved profile; the other install keeps its own.
        const std::string ini = test::ReadFileBytes(profilesIni);
        EXPECT_NE(ini.find("[Install4F96D1932A9F858E]\r\nDefault=" + test::Narrow(target) + "\r\nLocked=1\r\n"),
                  std::string::npos) << ini;
        EXPECT_NE(ini.find("[InstallE7CF176E110C211B]\r\nDefault=Profiles/o.other\r\nLocked=1\r\n"), std::string::npos)
            << ini;
        EXPECT_EQ(test::ReadFileBytes(installsIni),
                  "[4F96D1932A9F858E]\r\nDefault=" + test::Narrow(target) + "\r\nLocked=1\r\n\r\n"
                  "[E7CF176E110C211B]\r\nDefault=Profiles/o.other\r\nLocked=1\r\n");
        return;
    }
    EXPECT_EQ(test::ReadFileBytes(profilesIni), iniBefore);
    EXPECT_EQ(test::ReadFileBytes(installsIni), installsBefore);
    EXPECT_TRUE(SameDirName(profiles.GetFullPath(L"default"), profile));
    EXPECT_EQ(test::ReadFileBytes(profile + L"\\mail\\Local Folders\\Inbox"), mailBefore);
    if (c.target == Target::NotEmpty) {
        EXPECT_EQ(QuilmarFixture::ListFiles(target), std::vector<std::wstring>{L"keep.txt"});
        // The default target made for the chooser goes again when the move is cancelled.
        EXPECT_FALSE(test::FileExists(documents + L"\\Mail"));
    }
    if (c.target == Target::ProfilesIniLocked || c.target == Target::InstallsIniReadOnly) {
        EXPECT_TRUE(QuilmarFixture::ListFiles(target).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, QuilmarMove,
                         ::testing::Values(MoveCase{"Empty", Target::Empty}, MoveCase{"NotEmpty", Target::NotEmpty},
                                           MoveCase{"Vanished", Target::Vanished},
                                           MoveCase{"ProfilesIniLocked", Target::ProfilesIniLocked},
                                           MoveCase{"InstallsIniReadOnly", Target::InstallsIniReadOnly},
                                           MoveCase{"LongEmpty", Target::LongEmpty}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

}  // namespace
