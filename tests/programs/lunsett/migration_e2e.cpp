// Lunsett's settings file taken over from the user's settings folder or an older version, in a
// Wine prefix of its own (own_prefix.py): the test writes the user's folders and HKCU "IniPath".
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/runtime/files/MemIniFile.h"
#include "programs/lunsett/run/LsStarter.h"
#include "suite/core/startup/InitProg.h"
#include "tests/programs/lunsett/LunsettTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test lays out ini files, builds a TStarter and compares the group it loaded and the files
// left on disk. WriteSettings gives every file one group whose Description names its origin, so
// the group name alone tells which file was read. The files must be in place before the starter is
// built, because GroupsRead looks at the groups right after construction. SetUp and TearDown keep
// the tests from seeing each other's files.
void WriteSettings(const std::wstring& path, const std::wstring& group) {
    // Makes the last folder level only, so its parent must exist; a folder that is already there
    // makes the call fail harmlessly.
    CreateDirectoryW(path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
    const std::wstring text = L"[Config]\r\nTaskCount=1\r\n[Task00]\r\nDescription=" + group + L"\r\nUsername=backup\r\n";
    test::WriteUtf16File(path, text);
}

class LunsettMigration : public testing::Test {
protected:
    void SetUp() override {
        appData = GetAppDataFolder();
        userFile = appData + L"\\Corvex6\\Lunsett.ini";
        oldFile = appData + L"\\Corvex5\\Lunsett.ini";
        settings = dir.Path() + L"\\Settings\\";
        // The path ends in a backslash, so file names are appended to it directly. A failure here
        // keeps the test body from running.
        ASSERT_TRUE(test::SetBackupProgramIniPath(settings));
    }
    void TearDown() override {
        // These files lie outside the TempDir. Left behind, a Corvex6 file would win over the
        // Corvex5 file of the next test.
        DeleteFileW(userFile.c_str());
        DeleteFileW(oldFile.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Corvane6");
    }
    std::vector<std::wstring> GroupsRead() {
        lunsett::TStarter starter({});
        EXPECT_EQ(starter.IniName, settings + L"Lunsett.ini");
        std::vector<std::wstring> names;
        for (const auto& g : starter.Settings.groups) names.push_back(g.Desc);
        return names;
    }
    test::TempDir dir;
    std::wstring appData, userFile, oldFile, settings;
};

TEST_F(LunsettMigration, TakesOverTheUserSettingsFolderFileFirst) {
    WriteSettings(userFile, L"FromUser");
    WriteSettings(oldFile, L"FromOld");
    EXPECT_EQ(GroupsRead(), std::vector<std::wstring>{L"FromUser"});
    // Comparing bytes demands an exact copy, with encoding and line ends unchanged.
    EXPECT_EQ(test::ReadFileBytes(settings + L"Lunsett.ini"), test::ReadFileBytes(userFile));
}

TEST_F(LunsettMigration, TakesOverAnOlderVersionsFileWhenThereIsNoOther) {
    WriteSettings(oldFile, L"FromOld");
    EXPECT_EQ(GroupsRead(), std::vector<std::wstring>{L"FromOld"});
    EXPECT_TRUE(test::FileExists(oldFile));
}

TEST_F(LunsettMigration, KeepsAnExistingSettingsFile) {
    WriteSettings(settings + L"Lunsett.ini", L"Current");
    WriteSettings(userFile, L"FromUser");
    EXPECT_EQ(GroupsRead(), std::vector<std::wstring>{L"Current"});
}

TEST_F(LunsettMigration, TheIniOptionTakesNothingOver) {
    WriteSettings(userFile, L"FromUser");
    // The other folder is never created, and the user's file must not turn up there or in the
    // registered settings folder.
    lunsett::TStarter starter({L"/ini:" + dir.Path() + L"\\Own\\"});
    EXPECT_TRUE(starter.Settings.groups.empty());
    EXPECT_FALSE(test::FileExists(dir.Path() + L"\\Own\\Lunsett.ini"));
    EXPECT_FALSE(test::FileExists(settings + L"Lunsett.ini"));
}

}  // namespace
