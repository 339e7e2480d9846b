// The backup program's stand-in itself: what it records, the copies it makes in the backup
// program's layout, the restore modes and the scripted exit codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "suite/core/settings/IniFileUtils.h"
#include "suite/fileengine/crypto/SettingPasswords.h"
#include "tests/doubles/corvex/CorvexJournal.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring CorvexExe() { return test::BinaryDir() + L"\\tests\\corvex\\Corvex.exe"; }

// The backup folder of `source` below `dest`: "Drv" + drive letter + the path below the drive.
std::wstring BackupFolderOf(const std::wstring& dest, const std::wstring& source) {
    // Needs a full path with a drive letter, as substr(3) cuts off "c:\". For dest "D:\B" and
    // source "c:\t\x" the result is "D:\B\DrvC\t\x". "Drv" is the DriveId that WriteBackupTask
    // sets.
    return dest + L"\\Drv" + static_cast<wchar_t>(towupper(source[0])) + L"\\" + source.substr(3);
}

// Gives each test a small profile whose files meet the rules of the task: "cache2" falls to the
// folder filter, "parent.lock" and "places.sqlite-wal" to the file exclusions, and "photo.jpg" is
// of a type that is stored uncompressed. Task, journal and scenario lie in the same temporary
// directory, which is also the working directory of the runs.
class CorvexTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = dir_.Path() + L"\\Profiles\\x1.default";
        dest_ = dir_.Path() + L"\\Backup";
        task_ = dir_.File(L"qm-test.buj");
        journal_ = dir_.File(L"journal.txt");
        scenario_ = dir_.File(L"scenario.txt");
        // CreateDirectoryW makes one level at a time, so each parent comes before its children
        // here and in the loop below.
        CreateDirectoryW((dir_.Path() + L"\\Profiles").c_str(), nullptr);
        CreateDirectoryW(profile_.c_str(), nullptr);
        for (const wchar_t* sub : {L"\\mail", L"\\mail\\Local Folders", L"\\cache2"})
            CreateDirectoryW((profile_ + sub).c_str(), nullptr);
        test::WriteFileBytes(profile_ + L"\\prefs.js", "user_pref(\"a\", 1);\n");
        test::WriteFileBytes(profile_ + L"\\mail\\Local Folders\\Inbox", std::string(5000, 'm'));
        test::WriteFileBytes(profile_ + L"\\cache2\\entry", "cached");
        test::WriteFileBytes(profile_ + L"\\parent.lock", "");
        test::WriteFileBytes(profile_ + L"\\places.sqlite-wal", "wal");
        test::WriteFileBytes(profile_ + L"\\photo.jpg", "jpeg");
    }

    // The two flags choose the storage form: zip, the other compressed form, or plain copies. The
    // remaining values are fixed, and the tests rely on several of them.
    void WriteBackupTask(bool compress, bool asZip) {
        auto ini = TUnicodeIniFile::CreateForWrite(task_, true);
        ini->WriteProgramInfo(L"Program", L"Corvane");
        ini->WriteString(L"Global", L"Destination", dest_);
        ini->WriteString(L"Global", L"DriveId", L"Drv");
        ini->WriteBool(L"Global", L"Compress", compress);
        ini->WriteBool(L"Global", L"CompressAsZip", asZip);
        ini->WriteString(L"Global", L"NoCompTypes", L"gz,jpg,zip");
        ini->WriteString(L"Global", L"Password", EncryptSettingPassword(L"Secret pass 1"));
        ini->WriteString(L"Global", L"LogName", L"%taskname%.log");
        // The backup test expects 5 here after one run.
        ini->WriteInteger(L"Global", L"BackupCount", 4);
        // Stands for a key the run has no reason to change; the test checks that it outlives the
        // rewriting of the task file.
        ini->WriteString(L"Global", L"Private", L"kept");
        ini->WriteString(L"Mail", L"Password", EncryptSettingPassword(L"smtp-pw"));
        // Of the two folders the second is disabled, and its source is never created by SetUp.
        // Backups must still end with 0.
        ini->WriteInteger(L"Global", L"DirCount", 2);
        ini->WriteInteger(L"Dir000", L"Enabled", 1);
        ini->WriteString(L"Dir000", L"Source", profile_);
        ini->WriteInteger(L"Dir000", L"FilterMode", 2);
        ini->WriteString(L"Dir000", L"Filter", L"parent.lock|global-messages-db.sqlite");
        ini->WriteInteger(L"Dir000", L"BackupMode", 1);
        // Written in capitals while the files have lower-case extensions, so "places.sqlite-wal"
        // is left out only if the comparison ignores case.
        ini->WriteString(L"Dir000", L"Exclude", L"SQLITE-WAL,LOCK");
        ini->WriteString(L"Dir000", L"DirFilter", L"*cache*,log*");
        ini->WriteInteger(L"Dir001", L"Enabled", 0);
        ini->WriteString(L"Dir001", L"Source", profile_ + L"\\calendar-data");
        ini->Commit();
    }

    // `source` is the folder inside the backup, not the backup's root, and the files go back to
    // the profile itself. `unCompress` must suit the form the backup was stored in: 3 for zip, 1
    // for the other compressed form, 0 for plain copies.
    void WriteRestoreTask(const std::wstring& source, int unCompress, bool clearDest) {
        auto ini = TUnicodeIniFile::CreateForWrite(dir_.File(L"qm-test.rsj"), true);
        ini->WriteString(L"Restore", L"Source", source);
        ini->WriteString(L"Restore", L"DestDir", profile_);
        ini->WriteBool(L"Restore", L"ClearDest", clearDest);
        ini->WriteInteger(L"Restore", L"UnCompress", unCompress);
        ini->Commit();
    }

    // Bare task names such as "qm-test.buj" resolve because the child's working directory is the
    // temporary one. A failed start is reported with EXPECT, since ASSERT cannot be used in a
    // function that returns a value.
    long long Run(const std::wstring& args) {
        test::ChildProcess p(L"\"" + CorvexExe() + L"\" " + args,
                             {{L"CORVEX_JOURNAL", journal_}, {L"CORVEX_SCENARIO", scenario_}}, dir_.Path());
        EXPECT_TRUE(p.Started());
        return p.Wait(60000);
    }

    test::TempDir dir_;
    std::wstring profile_, dest_, task_, journal_, scenario_;
};

TEST_F(CorvexTest, BackupRecordsTheStartAndCopiesInTheBackupLayout) {
    WriteBackupTask(true, true);
    // Taken before the run, because the run itself changes the counter in the task file; the
    // journal must hold the bytes as they were at the start.
    std::string before = test::ReadFileBytes(task_);
    EXPECT_EQ(Run(L"qm-test.buj /startapp:quilmar \"/prompt:delay\" /hide /force"), 0);

    auto starts = corvex::ReadJournal(journal_);
    ASSERT_EQ(starts.size(), 1u);
    const corvex::Start& s = starts[0];
    // The command line is recorded raw, with its quotes, whereas the arguments below are already
    // split and "/prompt:delay" has lost them.
    EXPECT_EQ(s.cmdline, L"\"" + CorvexExe() + L"\" qm-test.buj /startapp:quilmar \"/prompt:delay\" /hide /force");
    EXPECT_EQ(s.cwd, dir_.Path());
    EXPECT_EQ(s.args, (std::vector<std::wstring>{L"qm-test.buj", L"/startapp:quilmar", L"/prompt:delay", L"/hide", L"/force"}));
    EXPECT_EQ(s.task, task_);
    EXPECT_EQ(s.taskBytes, before);
    EXPECT_EQ(s.Value(L"Global", L"Destination"), dest_);
    EXPECT_EQ(s.Keys(L"Unicode"), (std::vector<std::wstring>{L"Encoding", L"Program"}));
    EXPECT_EQ(s.Password(L"Global", L"Password"), L"Secret pass 1");
    EXPECT_EQ(s.Password(L"Mail", L"Password"), L"smtp-pw");
    EXPECT_TRUE(s.hasResult);
    EXPECT_EQ(s.result, 0);

    std::wstring folder = BackupFolderOf(dest_, profile_);
    // The extension is added to the full file name, so "prefs.js" becomes "prefs.js.zip".
    EXPECT_TRUE(test::FileExists(folder + L"\\prefs.js.zip"));
    EXPECT_TRUE(test::FileExists(folder + L"\\mail\\Local Folders\\Inbox.zip"));
    EXPECT_TRUE(test::FileExists(folder + L"\\photo.jpg"));  // no compression for its type
    EXPECT_FALSE(test::FileExists(folder + L"\\parent.lock.zip"));
    EXPECT_FALSE(test::FileExists(folder + L"\\places.sqlite-wal.zip"));
    EXPECT_FALSE(test::FileExists(folder + L"\\cache2"));

    // The task file stays UTF-16 LE; the counter goes up and its other keys stay.
    std::string after = test::ReadFileBytes(task_);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after.substr(0, 2), "\xFF\xFE");
    auto ini = TUnicodeIniFile::CreateForRead(task_);
    EXPECT_EQ(ini->ReadInteger(L"Global", L"BackupCount", 0), 5);
    // WriteBackupTask sets no LastBackup, so a value here can only come from the run.
    EXPECT_NE(ini->ReadString(L"Global", L"LastBackup", L""), L"");
    EXPECT_EQ(ini->ReadString(L"Global", L"Private", L""), L"kept");
    // LogName is "%taskname%.log", which for "qm-test.buj" gives "qm-test.log" in the working
    // directory.
    std::string log = test::ReadFileBytes(dir_.File(L"qm-test.log"));
    EXPECT_NE(log.find("Corvane - "), std::string::npos);
}

TEST_F(CorvexTest, RestoreBringsBackDeletedFilesInEachStorageForm) {
    struct Case {
        bool compress, asZip;
        int unCompress;
        bool clearDest;
    } cases[] = {{true, true, 3, true}, {true, false, 1, false}, {false, false, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unCompress);
        // A destination for each case, Backup3, Backup1 and Backup0, keeps files of one storage
        // form out of the next case's restore.
        dest_ = dir_.Path() + L"\\Backup" + std::to_wstring(c.unCompress);
        WriteBackupTask(c.compress, c.asZip);
        ASSERT_EQ(Run(L"qm-test.buj"), 0) << test::ReadFileBytes(dir_.File(L"qm-test.log"));
        DeleteFileW((profile_ + L"\\mail\\Local Folders\\Inbox").c_str());
        // Created after the backup, so the restore cannot bring it back: it is gone afterwards
        // exactly when the destination was cleared.
        test::WriteFileBytes(profile_ + L"\\stray.txt", "stray");
        WriteRestoreTask(BackupFolderOf(dest_, profile_), c.unCompress, c.clearDest);
        EXPECT_EQ(Run(L"qm-test.rsj /hide /prompt:wait /restore"), 0);
        EXPECT_EQ(test::ReadFileBytes(profile_ + L"\\mail\\Local Folders\\Inbox"), std::string(5000, 'm'));
        EXPECT_EQ(test::ReadFileBytes(profile_ + L"\\prefs.js"), "user_pref(\"a\", 1);\n");
        EXPECT_EQ(test::FileExists(profile_ + L"\\stray.txt"), !c.clearDest);
        EXPECT_FALSE(test::FileExists(profile_ + L"\\prefs.js.zip"));
        // The second case does not clear the destination and leaves the file behind. If it stayed,
        // the third case would back it up and restore it after clearing, and the check above would
        // fail.
        DeleteFileW((profile_ + L"\\stray.txt").c_str());
    }
}

TEST_F(CorvexTest, RestoreRefusesOtherStorageForms) {
    WriteBackupTask(false, false);
    ASSERT_EQ(Run(L"qm-test.buj"), 0);
    // Not part of the backup, so once deleted it would stay deleted. Its survival, although
    // clearing is asked for, shows that the refusal with 6 comes before the destination is
    // touched.
    test::WriteFileBytes(profile_ + L"\\keep.txt", "keep");
    for (int unCompress : {-1, 2, 4}) {
        WriteRestoreTask(BackupFolderOf(dest_, profile_), unCompress, true);
        EXPECT_EQ(Run(L"qm-test.rsj /restore"), 6);
        EXPECT_TRUE(test::FileExists(profile_ + L"\\keep.txt"));
    }
}

TEST_F(CorvexTest, ScenarioSetsTheExitCode) {
    WriteBackupTask(false, false);
    // The large values check that nothing is cut on the way: 256 would become 0 in eight bits, and
    // 0xC0000005 would turn negative as a signed 32-bit number.
    for (unsigned long code : {0ul, 1ul, 2ul, 3ul, 4ul, 5ul, 6ul, 255ul, 256ul, 0xC0000005ul}) {
        SCOPED_TRACE(code);
        test::WriteFileBytes(scenario_, "work=0\nexit=" + std::to_string(code) + "\n");
        EXPECT_EQ(Run(L"qm-test.buj"), static_cast<long long>(code));
    }
    // With work=0 no run copies anything, so the backup folder was never created.
    EXPECT_FALSE(test::FileExists(dest_));
    EXPECT_EQ(corvex::ReadJournal(journal_).back().result, 0xC0000005ll);
}

TEST_F(CorvexTest, MissingTaskAndMissingSource) {
    // A task file that does not exist and a command line without a task both end with 1.
    EXPECT_EQ(Run(L"nothing.buj /force"), 1);
    EXPECT_EQ(Run(L"/force"), 1);
    WriteBackupTask(false, false);
    // RemoveDirectoryW removes only empty folders, so the files go first and then the folders from
    // the deepest up; the empty string at the end is the profile folder itself.
    for (const wchar_t* sub : {L"\\mail\\Local Folders\\Inbox", L"\\prefs.js", L"\\parent.lock", L"\\places.sqlite-wal",
                               L"\\photo.jpg", L"\\cache2\\entry"})
        DeleteFileW((profile_ + sub).c_str());
    for (const wchar_t* sub : {L"\\mail\\Local Folders", L"\\mail", L"\\cache2", L""})
        RemoveDirectoryW((profile_ + sub).c_str());
    EXPECT_EQ(Run(L"qm-test.buj"), 3);
}

TEST_F(CorvexTest, WaitsForTheMarkerFile) {
    std::wstring started = dir_.File(L"started"), release = dir_.File(L"release");
    test::WriteFileBytes(scenario_, "work=0\nexit=4\nstarted=" + test::Narrow(started) + "\nwaitfor=" +
                                        test::Narrow(release) + "\n");
    test::ChildProcess p(L"\"" + CorvexExe() + L"\" x.buj", {{L"CORVEX_SCENARIO", scenario_}}, dir_.Path());
    // Gives up after 400 rounds of 50 ms, about 20 seconds.
    for (int i = 0; i < 400 && !test::FileExists(started); ++i) Sleep(50);
    ASSERT_TRUE(test::FileExists(started));
    // "release" is not there yet, so a process that has already ended did not wait.
    EXPECT_TRUE(p.Running());
    test::WriteFileBytes(release, "");
    EXPECT_EQ(p.Wait(60000), 4);
}

}  // namespace
