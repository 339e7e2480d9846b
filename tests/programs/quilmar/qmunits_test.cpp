// Quilmar's units on real files: the command line, the task files and the mail client's
// profile list in its encodings.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/text/CommandLine.h"
#include "platform/win32/Com.h"
#include "programs/quilmar/profiles/ProfileList.h"
#include "programs/quilmar/tasks/QmCommands.h"
#include "suite/mail/MailSettingsEdit.h"
#include "programs/quilmar/tasks/QmOptions.h"
#include "programs/quilmar/tasks/QmTaskFiles.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/system/WinShell.h"
#include "suite/fileengine/FileUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// A table test: every row feeds one argument vector to ParseQmOptions and checks just the fields
// it is about. The rows also pin the tolerant cases: a shortened value such as "/end:log" works,
// an unusable number falls back ("/wait:abc" gives 5, "/logmode:x" gives 0), and with two bare
// arguments the first one becomes the profile.
TEST(QmOptions, OptionTable) {
    struct Case {
        // Must hold at least one argument, because the loop below takes args[0] as the label of
        // the row.
        std::vector<std::wstring> args;
        std::function<void(const TQmOptions&)> check;
    } cases[] = {
        {{L"/e:x"}, [](const TQmOptions& o) { EXPECT_EQ(o.ExcludedDirs, L"x"); EXPECT_EQ(o.LogOffMode, TDownMode::dmNone); }},
        {{L"/end:lo"}, [](const TQmOptions& o) { EXPECT_EQ(o.LogOffMode, TDownMode::dmShutdown); EXPECT_TRUE(o.LockScreen); }},
        {{L"/end:log"}, [](const TQmOptions& o) { EXPECT_EQ(o.LogOffMode, TDownMode::dmLogOff); }},
        {{L"/end:"}, [](const TQmOptions& o) { EXPECT_EQ(o.LogOffMode, TDownMode::dmShutdown); EXPECT_FALSE(o.LockScreen); }},
        {{L"/end:restart", L"/suspend:standby"}, [](const TQmOptions& o) {
             // Both switches take effect together: the end mode and the suspend mode are separate
             // fields, so neither resets the other.
             EXPECT_EQ(o.LogOffMode, TDownMode::dmRestart);
             EXPECT_EQ(o.SuspendMode, TSuspendMode::smStandby);
         }},
        {{L"/end:xyz", L"/suspend:h"}, [](const TQmOptions& o) {
             // An unknown value after "/end:" leaves the mode at dmNone, unlike the empty value
             // two rows up, which means dmShutdown. A single "h" is enough to select hibernation.
             EXPECT_EQ(o.LogOffMode, TDownMode::dmNone);
             EXPECT_EQ(o.SuspendMode, TSuspendMode::smHibernate);
         }},
        {{L"/prompt:"}, [](const TQmOptions& o) { EXPECT_EQ(o.StatusPrompt, 0); }},
        {{L"/prompt:delay"}, [](const TQmOptions& o) { EXPECT_EQ(o.StatusPrompt, 1); }},
        {{L"/prompt:xyz"}, [](const TQmOptions& o) { EXPECT_EQ(o.StatusPrompt, 1); }},
        {{L"-prompt:silent", L"/p:q"}, [](const TQmOptions& o) { EXPECT_EQ(o.StatusPrompt, 2); }},
        {{L"p1", L"p2", L"/f"}, [](const TQmOptions& o) { EXPECT_EQ(o.MailProfile, L"p1"); EXPECT_TRUE(o.Force); }},
        {{L"/logmode:2 x", L"/wait:abc"}, [](const TQmOptions& o) { EXPECT_EQ(o.LogMode, 2); EXPECT_EQ(o.WaitDelay, 5); }},
        {{L"/logmode:x", L"/wait:12"}, [](const TQmOptions& o) { EXPECT_EQ(o.LogMode, 0); EXPECT_EQ(o.WaitDelay, 12); }},
        {{L"/logdir:C:\\Logs", L"/backupdir:D:\\B", L"/taskdir:T"}, [](const TQmOptions& o) {
             // Only the log folder gets a closing backslash from the parser: "C:\Logs" becomes
             // "C:\Logs\", while the backup folder and the task folder stay exactly as typed, even
             // a relative "T".
             EXPECT_EQ(o.LogDir, L"C:\\Logs\\");
             EXPECT_EQ(o.BuDir, L"D:\\B");
             EXPECT_EQ(o.JobDir, L"T");
         }},
    };
    for (const Case& c : cases) {
        // Names the failing row by its first argument, since the checks inside the lambdas would
        // otherwise report only their own source position.
        SCOPED_TRACE(test::Narrow(c.args[0]));
        c.check(ParseQmOptions(c.args));
    }
}

// How the form of the given name decides the settings file. A closing backslash or a full path
// without extension means a folder, which gets "Quilmar.ini"; a full path ending in ".ini" is used
// as it is; a bare name goes into the folder passed second and gets ".ini".
TEST(QmOptions, SettingsFileName) {
    // A relative name that contains a folder is resolved against the current directory and not
    // against "S:\", so the expected text has to be built from wherever the test happens to run.
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    std::wstring here = std::wstring(cwd) + L"\\";
    EXPECT_EQ(ResolveSettingsFileName(L"C:\\cfg\\", L"S:\\", L"Quilmar"), L"C:\\cfg\\Quilmar.ini");
    EXPECT_EQ(ResolveSettingsFileName(L"C:\\cfg\\myname", L"S:\\", L"Quilmar"), L"C:\\cfg\\myname\\Quilmar.ini");
    EXPECT_EQ(ResolveSettingsFileName(L"C:\\cfg\\my.ini", L"S:\\", L"Quilmar"), L"C:\\cfg\\my.ini");
    EXPECT_EQ(ResolveSettingsFileName(L"other", L"S:\\", L"Quilmar"), L"S:\\other.ini");
    EXPECT_EQ(ResolveSettingsFileName(L"sub\\other", L"S:\\", L"Quilmar"), here + L"sub\\other.ini");
}

// The task file of a profile is the task folder, "qm-", the adapted profile key and ".buj". The
// folder may come with or without its closing backslash.
TEST(QmTaskFiles, TaskFileNames) {
    EXPECT_EQ(MakeBackupTaskName(L"C:\\Tasks", L"default-release"), L"C:\\Tasks\\qm-default-release.buj");
    // The key is cut at its dot, so "my.mail" yields "qm-my.buj".
    EXPECT_EQ(MakeBackupTaskName(L"C:\\Tasks\\", L"my.mail"), L"C:\\Tasks\\qm-my.buj");
    // Characters that a Windows file name cannot hold become underscores, one for one: ':', '/'
    // and '*' in "a:b/c*d" give "a_b_c_d".
    EXPECT_EQ(MakeBackupTaskName(L"C:\\Tasks\\", L"a:b/c*d"), L"C:\\Tasks\\qm-a_b_c_d.buj");
    // Follows from cutting at the dot: keys that differ only behind it map to the same task file,
    // so the file name does not identify a profile uniquely.
    EXPECT_EQ(MakeBackupTaskName(L"C:\\T\\", L"a.b"), MakeBackupTaskName(L"C:\\T\\", L"a.c"));
}

// The folder below the backup destination is built from the drive id and the source path. Without
// a '?' the upper-case drive letter is appended to the id ("Drv" and "c:" give "DrvC"); with one,
// the letter takes its place ("Lw?-" and "D:" give "LwD-").
TEST(QmTaskFiles, BackupFolderOfAProfile) {
    EXPECT_EQ(BackupFolderName(L"Drv", L"c:\\Users\\me\\Profiles\\x.default"), L"DrvC\\Users\\me\\Profiles\\x.default");
    EXPECT_EQ(BackupFolderName(L"Lw?-", L"D:\\Mail"), L"LwD-\\Mail");
    // A network path has no drive letter, so the id is left out and the path starts with the
    // server name, without the two leading backslashes.
    EXPECT_EQ(BackupFolderName(L"Drv", L"\\\\server\\share\\Mail\\p"), L"server\\share\\Mail\\p");
    EXPECT_EQ(BackupFolderName(L"Drv", L"E:\\"), L"DrvE\\");
}

// The common starting point of the task file tests. MailDir ends in a backslash and the exclusion
// lists use commas on purpose: the writer has to convert both, and NewBackupTask checks the
// result.
TQmTask SampleTask() {
    TQmTask t;
    t.DestDir = L"D:\\Backup\\%date%";
    t.MailDir = L"C:\\Mail\\x.default\\";
    t.ExcludedFiles = L"parent.lock,global-messages-db.sqlite";
    t.ExcludedTypes = L"SQLITE-SHM,LOCK";
    t.DriveId = L"Drv";
    t.LogItem = 1;
    return t;
}

TEST(QmTaskFiles, NewBackupTask) {
    test::TempDir dir;
    std::wstring file = dir.File(L"qm-x.buj");
    TQmTask t = SampleTask();
    t.ExcludedDirs = L"tmp,,old";
    WriteBackupTaskFile(file, t, false, L"1.0.0.0");
    // The note is checked in the task object after the write, where it stands between '#' signs.
    // Read back from a file it comes in double quotes, as the rewrite test below shows.
    EXPECT_EQ(t.TaskNote, L"#Thunderbird mail backup#");
    // FF FE is the byte-order mark of UTF-16LE, matching the encoding named in the [Unicode]
    // section.
    EXPECT_EQ(test::ReadFileBytes(file).substr(0, 2), "\xFF\xFE");
    auto ini = TUnicodeIniFile::CreateForRead(file);
    EXPECT_EQ(ini->ReadString(L"Unicode", L"Encoding", L""), L"UTF-16LE");
    EXPECT_EQ(ini->ReadString(L"Unicode", L"Program", L""), L"Corvane");
    std::vector<std::wstring> keys = ini->ReadSection(L"Global");
    // Guards the indexed accesses that follow; with fewer keys they would read outside the vector.
    // The order itself is part of the format under test: FtpBackup and Destination first, DirCount
    // last.
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(keys[0], L"FtpBackup");
    EXPECT_EQ(keys[1], L"Destination");
    EXPECT_EQ(keys.back(), L"DirCount");
    EXPECT_EQ(ini->ReadString(L"Global", L"Destination", L""), L"D:\\Backup\\%date%");
    // The log choice is not stored as it is: LogItem 1 from SampleTask arrives in the file as
    // LogFile 2.
    EXPECT_EQ(ini->ReadInteger(L"Global", L"LogFile", 0), 2);
    EXPECT_EQ(ini->ReadString(L"Global", L"LogName", L""), L"%taskname%.log");
    // Six masks of the writer's own take Mask000 to Mask005, and "tmp,,old" adds three more, so 6
    // + 3 = 9. The empty item between the commas keeps its slot as Mask007.
    EXPECT_EQ(ini->ReadInteger(L"DirFilter", L"Count", 0), 9);
    EXPECT_EQ(ini->ReadString(L"DirFilter", L"Mask006", L"?"), L"tmp");
    EXPECT_EQ(ini->ReadString(L"DirFilter", L"Mask007", L"?"), L"");
    EXPECT_EQ(ini->ReadString(L"DirFilter", L"Mask008", L"?"), L"old");
    // The closing backslash of MailDir is gone here, and in the next line the commas of
    // ExcludedFiles have become '|'.
    EXPECT_EQ(ini->ReadString(L"Dir000", L"Source", L""), L"C:\\Mail\\x.default");
    EXPECT_EQ(ini->ReadString(L"Dir000", L"Filter", L""), L"parent.lock|global-messages-db.sqlite");
    // The calendar folder is a second source of its own below the profile, with a folder filter
    // but no file filter, so the exclusions of Dir000 are not repeated for it.
    EXPECT_EQ(ini->ReadString(L"Dir001", L"Source", L""), L"C:\\Mail\\x.default\\calendar-data");
    EXPECT_FALSE(ini->ValueExists(L"Dir001", L"Filter"));
    EXPECT_EQ(ini->ReadString(L"Dir001", L"DirFilter", L""), L"backup");

    // An empty item at the end does not count, unlike one in the middle: "tmp," adds one mask, 6 +
    // 1 = 7. The file already holds nine masks from the first write, so this also shows that the
    // count is replaced and not added to.
    t.ExcludedDirs = L"tmp,";
    WriteBackupTaskFile(file, t, false, L"1.0.0.0");
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(file)->ReadInteger(L"DirFilter", L"Count", 0), 7);
}

// Plays a task's life: written by Quilmar, changed by the backup program, read, then written again
// from a fresh TQmTask. Counters and unknown keys must survive the second write, while values that
// Quilmar owns are replaced.
TEST(QmTaskFiles, RewriteKeepsTheBackupProgramsKeysAndReadsBack) {
    test::TempDir dir;
    std::wstring file = dir.File(L"qm-x.buj");
    TQmTask t = SampleTask();
    t.Encrypt = true;
    t.CryptMode = 2;
    t.FixPwd = true;
    t.CryptPwd = L"Geheim \u00e4\u00f6";
    t.SyncMode = 1;
    t.SyncRecycle = true;
    WriteBackupTaskFile(file, t, false, L"1");
    {
        // Stands in for the backup program's own edits. The inner scope ends the writer's life
        // before ReadBackupTaskFile opens the same file.
        auto ini = TUnicodeIniFile::CreateForWrite(file, false);
        ini->WriteInteger(L"Global", L"BackupCount", 7);
        ini->WriteString(L"Global", L"LastBackup", L"01.02.2024 10:00:00");
        ini->WriteString(L"Global", L"Own", L"x");
        // Mail is switched on here although the file has no mail data, so that the reader has to
        // decide for mmNone by itself. LogFile 5 in the next line likewise has no matching choice
        // and reads back as LogItem 0.
        ini->WriteInteger(L"Global", L"SendMail", 1);
        ini->WriteInteger(L"Global", L"LogFile", 5);
        ini->Commit();
    }
    TQmTask r;
    ASSERT_TRUE(ReadBackupTaskFile(file, r));
    EXPECT_EQ(r.TaskNote, L"\"Thunderbird mail backup\"");
    EXPECT_EQ(r.BackupCount, 7);
    EXPECT_EQ(r.CryptPwd, L"Geheim \u00e4\u00f6");
    EXPECT_TRUE(r.Encrypt);
    EXPECT_TRUE(r.FixPwd);
    EXPECT_EQ(r.CryptMode, 2);
    EXPECT_EQ(r.MailMode, mmNone);  // no server or recipients
    EXPECT_EQ(r.LogItem, 0);
    EXPECT_EQ(r.SyncMode, 1);
    EXPECT_TRUE(r.SyncRecycle);

    // Starts from the sample and not from the task just read, so whatever is still in the file
    // afterwards was kept by the writer. Only the note is carried over by hand.
    TQmTask again = SampleTask();
    again.TaskNote = r.TaskNote;
    // With true as the third argument, these two fields win over the task's usual ones: the file
    // gets BuDir in place of DestDir, and LogMode 0 in place of the 2 that LogItem 1 would give.
    again.BuDir = L"E:\\Unattended";
    again.LogMode = 0;
    WriteBackupTaskFile(file, again, true, L"1");
    auto ini = TUnicodeIniFile::CreateForRead(file);
    EXPECT_EQ(ini->ReadInteger(L"Global", L"BackupCount", 0), 7);
    EXPECT_EQ(ini->ReadString(L"Global", L"LastBackup", L""), L"01.02.2024 10:00:00");
    EXPECT_EQ(ini->ReadString(L"Global", L"Own", L""), L"x");
    EXPECT_EQ(ini->ReadString(L"Global", L"Note", L""), L"\"Thunderbird mail backup\"");
    EXPECT_EQ(ini->ReadString(L"Global", L"Destination", L""), L"E:\\Unattended");
    EXPECT_EQ(ini->ReadInteger(L"Global", L"LogFile", 9), 0);
    // The password is not among the kept keys: the fresh task has none, so the old one is cleared.
    // The default "?" tells an empty value from a missing key.
    EXPECT_EQ(ini->ReadString(L"Global", L"Password", L"?"), L"");
}

// With a server and a recipient set, the mail choice survives the round trip, mmError being stored
// as SendMail 2. The exact list of sections pins their order, with [Mail] directly behind
// [Global].
TEST(QmTaskFiles, MailSectionBetweenSendMailAndTheRest) {
    test::TempDir dir;
    std::wstring file = dir.File(L"qm-x.buj");
    TQmTask t = SampleTask();
    t.MailMode = mmError;
    t.MailData.SMTP = L"smtp.example.org";
    t.MailData.Recipients = L"a@example.org";
    t.MailData.Password = L"mail pw";
    WriteBackupTaskFile(file, t, false, L"1");
    auto ini = TUnicodeIniFile::CreateForRead(file);
    EXPECT_EQ(ini->ReadSections(), (std::vector<std::wstring>{L"Unicode", L"Global", L"Mail", L"DirFilter", L"Dir000", L"Dir001"}));
    EXPECT_EQ(ini->ReadInteger(L"Global", L"SendMail", 0), 2);
    TQmTask r;
    ASSERT_TRUE(ReadBackupTaskFile(file, r));
    EXPECT_EQ(r.MailMode, mmError);
    EXPECT_EQ(r.MailData.SMTP, L"smtp.example.org");
    EXPECT_EQ(r.MailData.Password, L"mail pw");
}

// The password has to be checked before the file is touched: an exception halfway through would
// otherwise leave a damaged task. One candidate is a character over the limit of 64, the other has
// letters that code page 1252 lacks.
TEST(QmTaskFiles, PasswordThatCannotBeStoredLeavesTheTask) {
    test::TempDir dir;
    std::wstring file = dir.File(L"qm-x.buj");
    TQmTask t = SampleTask();
    WriteBackupTaskFile(file, t, false, L"1");
    std::string before = test::ReadFileBytes(file);
    for (const std::wstring& pwd : {std::wstring(65, L'a'), std::wstring(L"\u4e2d\u6587")}) {
        t.CryptPwd = pwd;
        EXPECT_THROW(WriteBackupTaskFile(file, t, false, L"1"), rtl::Exception);
        EXPECT_EQ(test::ReadFileBytes(file), before);
    }
}

TEST(QmTaskFiles, RestoreTaskAndProfileMap) {
    test::TempDir dir;
    std::wstring file = dir.File(L"qm-x.rsj");
    {
        // Leftovers of an earlier file under the same name. Unlike a backup task, a restore task
        // must not keep them: an old DirPrefix or [Global] section would otherwise still be there
        // for the next restore.
        auto ini = TUnicodeIniFile::CreateForWrite(file, false);
        ini->WriteString(L"Global", L"Destination", L"old");
        ini->WriteString(L"Restore", L"DirPrefix", L"x");
        ini->Commit();
    }
    // The 3 ends up in UnCompress and the true in ClearDest, and the log choice is converted as in
    // a backup task, though it is stored under [Restore].
    WriteRestoreTaskFile(file, SampleTask(), L"B:\\Drv C\\Mail", L"C:\\Mail", 3, true, L"1");
    auto ini = TUnicodeIniFile::CreateForRead(file);
    EXPECT_FALSE(ini->SectionExists(L"Global"));
    EXPECT_FALSE(ini->ValueExists(L"Restore", L"DirPrefix"));
    EXPECT_EQ(ini->ReadString(L"Restore", L"Source", L""), L"B:\\Drv C\\Mail");
    EXPECT_EQ(ini->ReadInteger(L"Restore", L"UnCompress", 0), 3);
    EXPECT_EQ(ini->ReadInteger(L"Restore", L"ClearDest", 0), 1);
    EXPECT_EQ(ini->ReadInteger(L"Restore", L"LogFile", 0), 2);

    // The two calls name the folder with and without its closing backslash and must reach the same
    // "bu-profiles.ini". The second adds its profile beside the first, as the reads below confirm.
    WriteProfileIndexFile(dir.Path() + L"\\", L"my profile", L"C:\\Mail\\a b");
    WriteProfileIndexFile(dir.Path(), L"other", L"C:\\Other");
    EXPECT_EQ(ReadProfileIndexFile(dir.File(L"bu-profiles.ini"), L"my profile"), L"C:\\Mail\\a b");
    EXPECT_EQ(ReadProfileIndexFile(dir.File(L"bu-profiles.ini"), L"other"), L"C:\\Other");
    // An unknown profile and a missing file give the same empty result, so a caller cannot tell
    // the two apart.
    EXPECT_EQ(ReadProfileIndexFile(dir.File(L"bu-profiles.ini"), L"none"), L"");
    EXPECT_EQ(ReadProfileIndexFile(dir.File(L"missing.ini"), L"other"), L"");
}

// A mail client's application-data folder with profile folders and "profiles.ini" as bytes.
class ProfileFolder {
public:
    // Creates the "Profiles" folder but none of the profiles in it. A test has to add those with
    // MakeFolder before reading the list, because a profile whose folder is missing is left out.
    explicit ProfileFolder(const std::string& profilesIni) {
        CreateDirectoryW(Root(L"Profiles").c_str(), nullptr);
        test::WriteFileBytes(Root(L"profiles.ini"), profilesIni);
    }
    // Called without a name it returns the folder with its closing backslash, the form in which
    // the tests hand it to TProfileList.
    std::wstring Root(const std::wstring& name = L"") const { return dir_.Path() + L"\\" + name; }
    // CreateDirectoryW makes only the last level, so parents have to be made first, and its result
    // is not checked.
    void MakeFolder(const std::wstring& relative) const { CreateDirectoryW(Root(relative).c_str(), nullptr); }

private:
    test::TempDir dir_;
};

TEST(QmProfiles, DefaultFromInstallsAndDisplayNames) {
    // The sections disagree on purpose: Profile0 carries Default=1, while the install section
    // names the folder of Profile1. The install section has to win.
    ProfileFolder f(
        "[Profile1]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/b.default-release\r\n\r\n"
        "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/a.default\r\nDefault=1\r\n\r\n"
        "[Profile2]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/c\r\n\r\n"
        "[Profile3]\r\nName=gone\r\nIsRelative=1\r\nPath=Profiles/missing\r\n\r\n"
        "[Profile10]\r\nName=ten\r\nIsRelative=1\r\nPath=Profiles/c\r\n\r\n"
        "[InstallABC123]\r\nDefault=Profiles/b.default-release\r\n");
    // The folder of Profile2 and Profile10 exists as well, so these two can only drop out for
    // another reason than Profile3, whose folder is never made.
    f.MakeFolder(L"Profiles\\a.default");
    f.MakeFolder(L"Profiles\\b.default-release");
    f.MakeFolder(L"Profiles\\c");
    test::WriteFileBytes(f.Root(L"installs.ini"), "[ABC123]\r\nDefault=Profiles/b.default-release\r\nLocked=1\r\n");
    TProfileList list;
    ASSERT_TRUE(list.ReadUserProfiles(f.Root()));
    ASSERT_EQ(list.Count(), 2);  // the repeated name, the missing folder and Profile10 are left out
    EXPECT_EQ(list.DefaultProfile(), L"default-release");
    // The display name "Default user" belongs to whichever profile is the default, not to the one
    // whose key happens to be "default".
    EXPECT_EQ(list.GetProfileName(L"default-release"), L"Default user");
    EXPECT_EQ(list.GetProfileName(L"default"), L"default");
    EXPECT_EQ(list.GetPathName(L"default"), L"<Thunderbird>/Profiles/a.default");
    // Keys are looked up without regard to case. The full path has backslashes, while GetPathName
    // keeps the forward slashes of "profiles.ini".
    EXPECT_EQ(list.GetFullPath(L"DEFAULT"), f.Root(L"Profiles\\a.default"));
    EXPECT_FALSE(list.IsInList(L"ten"));
}

TEST(QmProfiles, EncodingsOfNonAsciiNames) {
    const std::string nameUtf8 = "M\xC3\xBCller \xC3\x84\xC3\x96\xC3\x9C\xC3\x9F";  // Müller ÄÖÜß
    const std::wstring name = L"M\u00fcller \u00c4\u00d6\u00dc\u00df";
    struct Case {
        const char* what;
        std::string bom, nameBytes;
    } cases[] = {
        {"UTF-8 without BOM", "", nameUtf8},
        {"UTF-8 with BOM", "\xEF\xBB\xBF", nameUtf8},
        {"ANSI", "", "M\xFCller \xC4\xD6\xDC\xDF"},
    };
    // The name is used in Path too, and the folder is created from the wide string. The profile is
    // therefore listed only if both values were decoded correctly. The ANSI bytes are no valid
    // UTF-8, which is what sets that row apart from the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileFolder f(c.bom + "[Profile0]\r\nName=" + c.nameBytes + "\r\nIsRelative=1\r\nPath=Profiles/" + c.nameBytes +
                        "\r\n");
        CreateDirectoryW(f.Root(L"Profiles\\" + name).c_str(), nullptr);
        TProfileList list;
        ASSERT_TRUE(list.ReadUserProfiles(f.Root()));
        EXPECT_TRUE(list.IsInList(name));
    }
}

TEST(QmProfiles, AdjustWritesBackTheSectionItWasReadFrom) {
    // Profile0 is left out for its missing folder, so "work" is the first entry of the list but
    // lives in [Profile1]. Writing back by list position would overwrite the wrong section.
    ProfileFolder f(
        "[General]\r\nStartWithLastProfile=1\r\n\r\n"
        "[Profile0]\r\nName=gone\r\nIsRelative=1\r\nPath=Profiles/missing\r\n\r\n"
        "[Profile1]\r\nName=work\r\nIsRelative=1\r\nPath=Profiles/w\r\nDefault=1\r\n");
    f.MakeFolder(L"Profiles\\w");
    TProfileList list;
    ASSERT_TRUE(list.ReadUserProfiles(f.Root()));
    // Lies inside the mail client's folder, so it is stored as a relative path. The folder itself
    // does not exist yet, and AdjustUserProfiles does not need it to.
    std::wstring target = f.Root(L"Profiles\\Ärger");
    EXPECT_TRUE(list.CanStoreFolder(target));
    bool written = false;
    EXPECT_EQ(list.AdjustUserProfiles(f.Root(), target, L"work", &written), L"<Thunderbird>/Profiles/Ärger");
    EXPECT_TRUE(written);
    std::string bytes = test::ReadFileBytes(f.Root(L"profiles.ini"));
    // Pure ASCII read as ANSI goes back as UTF-8 without byte-order mark.
    EXPECT_NE(bytes.find("[Profile1]\r\nName=work\r\nIsRelative=1\r\nPath=Profiles/\xC3\x84rger\r\nDefault=1"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("Path=Profiles/missing"), std::string::npos);
    EXPECT_NE(bytes.find("StartWithLastProfile=1"), std::string::npos);

    // Needed before the list is read again, since a profile without its folder would be dropped.
    CreateDirectoryW(target.c_str(), nullptr);
    TProfileList again;
    ASSERT_TRUE(again.ReadUserProfiles(f.Root()));
    EXPECT_EQ(again.GetFullPath(L"work"), target);

    // Outside the mail client's folder the entry changes form: IsRelative becomes 0 and Path holds
    // the full path with backslashes.
    std::wstring elsewhere = L"Q:\\Mail\\work";
    again.AdjustUserProfiles(f.Root(), elsewhere, L"work");
    bytes = test::ReadFileBytes(f.Root(L"profiles.ini"));
    EXPECT_NE(bytes.find("IsRelative=0\r\nPath=Q:\\Mail\\work\r\n"), std::string::npos) << bytes;
}

TEST(QmProfiles, AnsiFileRefusesFolderItCannotHold) {
    // The lone byte FC is not valid UTF-8, so the file counts as ANSI and has to stay so. The pure
    // ASCII file in the test above could switch to UTF-8 instead.
    ProfileFolder f("[Profile0]\r\nName=M\xFC\r\nIsRelative=1\r\nPath=Profiles/p\r\n");
    f.MakeFolder(L"Profiles\\p");
    TProfileList list;
    ASSERT_TRUE(list.ReadUserProfiles(f.Root()));
    std::string before = test::ReadFileBytes(f.Root(L"profiles.ini"));
    EXPECT_FALSE(list.CanStoreFolder(L"C:\\\u4e2d"));
    // Starts as true, so that the false below can only come from the call.
    bool written = true;
    list.AdjustUserProfiles(f.Root(), L"C:\\\u4e2d", L"M\u00fc", &written);
    EXPECT_FALSE(written);
    EXPECT_EQ(test::ReadFileBytes(f.Root(L"profiles.ini")), before);
    // The list in memory must not run ahead of the file: after the refused change it still gives
    // the old folder.
    EXPECT_EQ(list.GetFullPath(L"M\u00fc"), f.Root(L"Profiles\\p"));
}

// An "installs.ini" that exists but cannot be read (held by another program) would go on naming
// the old folder: nothing is written, and that file is named as the one that failed.
TEST(QmProfiles, AnInstallsFileThatCannotBeReadChangesNothing) {
    ProfileFolder f("[Profile0]\r\nName=work\r\nIsRelative=1\r\nPath=Profiles/w\r\nDefault=1\r\n");
    f.MakeFolder(L"Profiles\\w");
    test::WriteFileBytes(f.Root(L"installs.ini"), "[ABC123]\r\nDefault=Profiles/w\r\n");
    TProfileList list;
    ASSERT_TRUE(list.ReadUserProfiles(f.Root()));
    const std::string before = test::ReadFileBytes(f.Root(L"profiles.ini"));
    // Share mode 0 makes any other attempt to open the file fail for as long as this handle is
    // open.
    HANDLE held = CreateFileW(f.Root(L"installs.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    bool written = true;
    std::wstring failedFile;
    list.AdjustUserProfiles(f.Root(), f.Root(L"Elsewhere"), L"work", &written, &failedFile);
    // Has to come before the checks, because the last one reads "installs.ini" itself.
    CloseHandle(held);
    EXPECT_FALSE(written);
    EXPECT_EQ(failedFile, f.Root(L"installs.ini"));
    EXPECT_EQ(test::ReadFileBytes(f.Root(L"profiles.ini")), before);
    EXPECT_EQ(test::ReadFileBytes(f.Root(L"installs.ini")), "[ABC123]\r\nDefault=Profiles/w\r\n");
}

TEST(QmProfiles, MissingOrEmptyProfiles) {
    test::TempDir empty;
    TProfileList list;
    EXPECT_FALSE(list.ReadUserProfiles(empty.Path() + L"\\"));
    // Between the garbage there is one readable section, but its folder does not exist. The list
    // then ends up empty and the call reports failure, just as for a missing file.
    ProfileFolder broken("this is not an ini file\r\n\x01\x02[[[\r\n[Profile0]\r\nName=x\r\nPath=nowhere\r\n");
    EXPECT_FALSE(list.ReadUserProfiles(broken.Root()));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.DefaultProfile(), L"");
}

}  // namespace

namespace {

// The line a shortcut or scheduled task starts Quilmar with gives back the same profile key
// and options, whatever blanks, quotes or letters the key holds.
TEST(QmCommands, UnattendedArgumentsReadBackToTheProfileKey) {
    // Begins with a blank because UnattendedArguments puts the options directly behind the key.
    const std::wstring options = L" /prompt:delay /wait:5 /status:normal /hide /force";
    // The doubled blank in the last key would be lost if the key were split and joined again; only
    // proper quoting keeps it.
    for (const std::wstring key : {L"default-release", L"my profile", L"Jürgen's \"work\" mail", L"Łódź 東京", L"a  b"}) {
        std::wstring line = UnattendedArguments(key, options);
        TQmOptions o = ParseQmOptions(rtl::SplitCommandLine(line));
        EXPECT_EQ(o.MailProfile, key) << line;
        EXPECT_TRUE(o.Force) << line;
        EXPECT_EQ(o.WaitDelay, 5) << line;
    }
    // The round trip alone would also pass if every key were quoted. These two lines pin the exact
    // text: quotes appear only where the key needs them.
    EXPECT_EQ(UnattendedArguments(L"default-release", options), L"default-release" + options);
    EXPECT_EQ(UnattendedArguments(L"my profile", options), L"\"my profile\"" + options);
}

// An edited task's line: the bare key of an older task gets quoted; a quoted key, a key without
// blanks and a line the user rewrote stay as they are.
TEST(QmCommands, EditedTaskLinesGetTheKeyQuoted) {
    const std::wstring options = L" /prompt:delay /wait:5 /force";
    struct Case {
        const wchar_t *line, *profile, *expected;
    };
    // The key must be followed by a blank or the end of the line to count as found: "my profile"
    // alone is quoted, but "my profiles /force" belongs to another key and is left alone.
    for (const Case& c : {Case{L"my profile /prompt:delay /wait:5 /force", L"my profile", L"\"my profile\" /prompt:delay /wait:5 /force"},
                          Case{L"\"my profile\" /force", L"my profile", L"\"my profile\" /force"},
                          Case{L"default /force", L"default", L"default /force"},
                          Case{L"my profile", L"my profile", L"\"my profile\""},
                          Case{L"other /force", L"my profile", L"other /force"},
                          Case{L"my profiles /force", L"my profile", L"my profiles /force"}}) {
        EXPECT_EQ(RequoteTaskArguments(c.line, c.profile), c.expected) << c.line;
    }
    // Shows why the quotes matter: unquoted, the line splits into "my" and "profile", and the
    // parser would take "my" as the profile.
    EXPECT_EQ(ParseQmOptions(rtl::SplitCommandLine(RequoteTaskArguments(L"my profile" + options, L"my profile"))).MailProfile,
              L"my profile");
}

// Quoting cannot rescue such a key: the parser sees the arguments after splitting, when the quotes
// are gone, and "/force" then looks like the switch. Only the first character counts, so "a
// -end:shutdown" is accepted.
TEST(QmCommands, KeysReadAsOptionsAreRefused) {
    EXPECT_TRUE(IsUnattendedProfileKey(L"default"));
    EXPECT_TRUE(IsUnattendedProfileKey(L"a -end:shutdown"));
    EXPECT_FALSE(IsUnattendedProfileKey(L"-end:shutdown"));
    EXPECT_FALSE(IsUnattendedProfileKey(L"/force"));
    EXPECT_FALSE(IsUnattendedProfileKey(L""));
}

// A password the backup program would store otherwise than typed is refused (code page 1252).
TEST(QmCommands, StorablePasswords) {
    // The euro sign is the telling character here: code page 1252 has it, although Latin-1 does
    // not.
    EXPECT_TRUE(IsStorablePassword(L"geheim-äöü-€"));
    EXPECT_TRUE(IsStorablePassword(std::wstring(64, L'x')));
    EXPECT_FALSE(IsStorablePassword(std::wstring(65, L'x')));
    EXPECT_FALSE(IsStorablePassword(L"Łódź"));
    // One unsuitable character is enough for a refusal, even if the rest of the password fits.
    EXPECT_FALSE(IsStorablePassword(L"東京secret"));
}

// A shortcut written with these arguments is read back to the same key.
TEST(QmCommands, ShortcutArgumentsReadBack) {
    test::TempDir dir;
    // Shell links are COM objects, so COM has to be initialised before the link is created and
    // stay so until it has been read.
    w32::ComInit com;
    std::wstring link = dir.File(L"Backup qm-my profile.lnk");
    // The quotes are in the key only; the link's file name leaves them out, as Windows does not
    // allow them there.
    std::wstring key = L"my \"odd\" profile";
    ASSERT_EQ(CreateShellLink(link, L"C:\\windows\\notepad.exe", UnattendedArguments(key, L" /hide /force"), dir.Path(),
                              L"Thunderbird mail backup: x", false),
              S_OK);
    std::wstring target, arguments, workDir, description;
    ASSERT_TRUE(ReadShellLink(link, target, arguments, workDir, description));
    TQmOptions o = ParseQmOptions(rtl::SplitCommandLine(arguments));
    EXPECT_EQ(o.MailProfile, key);
    EXPECT_TRUE(o.Force);
}

}  // namespace

namespace {

// The profile moves into an empty folder, "profiles.ini" follows and is read back; a folder
// holding anything is refused before anything moves.
TEST(QmMove, IntoAnEmptyFolderOnlyAndTheProfileListFollows) {
    ProfileFolder f("[Profile0]\r\nName=work\r\nIsRelative=1\r\nPath=Profiles/w\r\nDefault=1\r\n");
    f.MakeFolder(L"Profiles\\w");
    f.MakeFolder(L"Profiles\\w\\mail");
    test::WriteFileBytes(f.Root(L"Profiles\\w\\prefs.js"), "user_pref(1);");
    test::WriteFileBytes(f.Root(L"Profiles\\w\\mail\\Inbox"), "From a\r\n");
    f.MakeFolder(L"Full");
    test::WriteFileBytes(f.Root(L"Full\\prefs.js"), "other");
    f.MakeFolder(L"New Mail");

    std::wstring source = f.Root(L"Profiles\\w"), full = f.Root(L"Full"), target = f.Root(L"New Mail");
    // The full folder is tried first, while the source is still complete, so the two checks after
    // it can show that neither side was changed.
    EXPECT_EQ(MoveProfileFolder(nullptr, source, full), HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY));
    EXPECT_EQ(test::ReadFileBytes(full + L"\\prefs.js"), "other");
    EXPECT_EQ(test::ReadFileBytes(source + L"\\prefs.js"), "user_pref(1);");

    ASSERT_EQ(MoveProfileFolder(nullptr, source, target), S_OK);
    EXPECT_EQ(test::ReadFileBytes(target + L"\\prefs.js"), "user_pref(1);");
    EXPECT_EQ(test::ReadFileBytes(target + L"\\mail\\Inbox"), "From a\r\n");
    EXPECT_TRUE(IsDirectoryEmpty(source));

    TProfileList list;
    // This read still finds the profile under its old path, so the emptied source folder has to
    // remain after the move; without it "work" would be left out and the list would be empty.
    ASSERT_TRUE(list.ReadUserProfiles(f.Root()));
    // A separate step, because MoveProfileFolder is given only the two folders and knows nothing
    // of the profile's key or of "profiles.ini".
    list.AdjustUserProfiles(f.Root(), target, L"work");
    TProfileList again;
    ASSERT_TRUE(again.ReadUserProfiles(f.Root()));
    EXPECT_EQ(again.GetFullPath(L"work"), target);
}

}  // namespace
