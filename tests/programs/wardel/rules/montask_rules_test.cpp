// A monitored folder's rules, read from real task files in the backup program's format (UTF-16
// LE with byte-order mark) on disk: which tasks Wardel can use, what it takes from them, and
// which changed files pass the task's selection.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/wardel/MonTask.h"
#include "tests/support/TestSupport.h"

namespace {

// The fallback passed to every load: a task whose NoCompTypes key is absent or empty ends up with
// this list, while "#" gives an empty one.
constexpr wchar_t kDefaultNoComp[] = L"zip,7z,jpg";

// Each test writes a task file into its own folder, then asks CheckTaskFile for a verdict on the
// file alone, or loads a TMonTask made from the task's path and the monitored folder and looks at
// its status, fields and Passes. GoogleTest builds a new fixture object per test, so log_ starts
// empty each time.
class MonTaskRules : public testing::Test {
protected:
    // The folder has to stand on disk before a load: sources that do not exist are left out of the
    // list, and a monitored folder that is gone makes the load end in mtInvalid.
    void SetUp() override { CreateDirectoryW(src_.c_str(), nullptr); }

    // A task with one source, the monitored folder; `global` and `dir` are extra lines.
    void WriteTask(const std::wstring& global, const std::wstring& dir = L"") {
        // `global` is followed directly by the [Dir000] header, so its last line must end in \r\n
        // or the header would run into it. `dir` comes after Source and so belongs to the Dir000
        // section.
        test::WriteFileBytes(task_, test::Utf16File(L"[Global]\r\nDirCount=1\r\n" + global + L"[Dir000]\r\nSource=" + src_ +
                                                    L"\r\n" + dir));
    }
    // Loads the task as Wardel does at the start of monitoring.
    TMonTaskStatus Load(TMonTask& task) {
        // "Drv" is the drive folder name a DestMode=0 task gets when it has no DriveId of its own.
        // Messages pile up in log_ over all loads of one test, so the counts checked there cover
        // every load so far.
        return LoadTaskSettings(task, L"Drv", kDefaultNoComp, [&](const std::wstring& line) { log_.push_back(line); });
    }

    // Must stay ahead of src_ and task_: members are initialised in the order of declaration, and
    // both call dir_.File.
    test::TempDir dir_;
    std::wstring src_ = dir_.File(L"src");
    std::wstring task_ = dir_.File(L"watch.buj");
    std::vector<std::wstring> log_;
};

TEST_F(MonTaskRules, OnlyTasksWithoutFtpEncryptionOrPlaceholdersOtherThanTheHourAreUsable) {
    // 0 means usable and 1 refused because of the settings. A lone percent sign, as in "100%", is
    // no placeholder, but one foreign placeholder beside %hour% is enough for a refusal.
    struct Case {
        const wchar_t* global;
        int result;
    } const cases[] = {
        {L"Destination=D:\\Backup\\%hour%\r\n", 0},
        {L"Destination=D:\\Backup\\%HOUR%\r\n", 0},
        {L"Destination=D:\\Backup\\%Hour%\\%hour%\r\n", 0},
        {L"Destination=D:\\Backup\\%date%\r\n", 1},
        {L"Destination=D:\\Backup\\%hour%\\%user%\r\n", 1},
        {L"Destination=D:\\Backup\\100%\r\n", 0},
        {L"Destination=D:\\Backup\r\nDestMode=0\r\n", 0},
        {L"Destination=D:\\Backup\r\nDestMode=1\r\n", 0},
        {L"Destination=D:\\Backup\r\nDestMode=2\r\n", 1},
        {L"Destination=D:\\Backup\r\nEncrypt=1\r\n", 1},
        {L"Destination=D:\\Backup\r\nFtpBackup=1\r\n", 1},
    };
    for (const Case& c : cases) {
        WriteTask(c.global);
        // Without a list only the verdict on the settings is wanted; passing one also makes a task
        // without sources come back as 1.
        EXPECT_EQ(CheckTaskFile(task_, nullptr), c.result) << test::Narrow(c.global);
    }
}

// 2 stands for a file that does not exist, 3 for one that exists but cannot be opened.
TEST_F(MonTaskRules, AMissingOrUnreadableTaskFileIsToldApart) {
    EXPECT_EQ(CheckTaskFile(dir_.File(L"none.buj"), nullptr), 2);
    // The content is valid, so the lock is the only reason for the 3 below; the closing check gets
    // 0 from the same file once the handle is closed.
    WriteTask(L"Destination=D:\\Backup\r\n");
    // Held by another program that shares nothing.
    HANDLE hold = CreateFileW(task_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CheckTaskFile(task_, nullptr), 3);
    TMonTask task(task_, src_);
    EXPECT_EQ(Load(task), mtInvalid);
    CloseHandle(hold);
    // The status is the one the load stored; releasing the file does not change it.
    EXPECT_EQ(task.MonStatus, mtInvalid);
    ASSERT_EQ(log_.size(), 1u);
    // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
    // test that leaves the rest of the message open.
    EXPECT_EQ(log_[0].rfind(task_ + L": ", 0), 0u) << test::Narrow(log_[0]);
    EXPECT_EQ(CheckTaskFile(task_, nullptr), 0);
}

// DirCount is 4, but Dir000 names a missing folder and there is no Dir002, so two entries remain.
// They keep the numbers 1 and 3 of their sections rather than their positions 0 and 1 in the list.
TEST_F(MonTaskRules, TheSourcesListedAreTheExistingOnesWithTheirSectionNumbers) {
    const std::wstring other = dir_.File(L"other");
    CreateDirectoryW(other.c_str(), nullptr);
    test::WriteFileBytes(task_, test::Utf16File(L"[Global]\r\nDestination=D:\\B\r\nDirCount=4\r\n[Dir000]\r\nSource=" +
                                                dir_.File(L"missing") + L"\r\n[Dir001]\r\nSource=" + src_ +
                                                L"\r\n[Dir003]\r\nSource=" + other + L"\r\n"));
    rtl::StringList<int> sources;
    ASSERT_EQ(CheckTaskFile(task_, &sources), 0);
    ASSERT_EQ(sources.Count(), 2u);
    EXPECT_EQ(sources[0], src_);
    EXPECT_EQ(sources.ObjectAt(0), 1);
    EXPECT_EQ(sources[1], other);
    EXPECT_EQ(sources.ObjectAt(1), 3);

    // Without sections a task has nothing Wardel could watch.
    test::WriteFileBytes(task_, test::Utf16File(L"[Global]\r\nDestination=D:\\B\r\nDirCount=0\r\n"));
    rtl::StringList<int> none;
    EXPECT_EQ(CheckTaskFile(task_, &none), 1);
    // The same file passes when no list is asked for, since its settings alone break no condition.
    EXPECT_EQ(CheckTaskFile(task_, nullptr), 0);
}

TEST_F(MonTaskRules, AHugeFolderCountReadsOnlyTheSectionsTheFileHolds) {
    // Gaps stay allowed, and a count near the integer limit with a section far out costs what
    // the file holds, not a loop to the count.
    test::WriteFileBytes(task_, test::Utf16File(L"[Global]\r\nDestination=D:\\B\r\nDirCount=2147483647\r\n"
                                                L"[Dir2000000000]\r\nSource=" + src_ + L"\r\nSubCount=2147483647\r\n"
                                                L"SubDir1999999999=Docs\r\n[Dir7]\r\nSource=" + src_ + L"\r\n"));
    rtl::StringList<int> sources;
    ASSERT_EQ(CheckTaskFile(task_, &sources), 0);
    ASSERT_EQ(sources.Count(), 1u);
    // Both sections name the same folder, which is listed once, under the number 2000000000. That
    // still fits an int, as does the count 2147483647, the largest 32-bit value, to which nothing
    // can be added without overflow.
    EXPECT_EQ(sources.ObjectAt(0), 2000000000);
}

TEST_F(MonTaskRules, TheInvalidTaskMessageNamesTheConditionsOnFourLines) {
    EXPECT_EQ(InvalidTaskMessage(L"C:\\Tasks\\daily.buj"),
              L"The backup task \"C:\\Tasks\\daily.buj\" has invalid settings!\r\n"
              L"The following conditions must be met for Wardel:\r\n"
              L"Backup method: Separate files - Separate directories for drives\r\n"
              L"or Original full directory structure, no FTP, no encryption, no placeholders");
}

TEST_F(MonTaskRules, DestinationDriveFolderAndCompressionComeFromTheTask) {
    // DriveId counts only with DestMode=0; with 1 the drive folder stays empty. CompressAsZip
    // raises compress from 1 to 2 but has no effect while Compress is 0.
    struct Case {
        const wchar_t* global;
        const wchar_t* drvId;
        int compress;
        const wchar_t* noComp;
    } const cases[] = {
        {L"DestMode=0\r\n", L"Drv", 0, kDefaultNoComp},
        {L"DestMode=0\r\nDriveId=Disk?\r\n", L"Disk?", 0, kDefaultNoComp},
        {L"DestMode=1\r\nDriveId=Disk?\r\n", L"", 0, kDefaultNoComp},
        {L"DestMode=1\r\nCompress=1\r\n", L"", 1, kDefaultNoComp},
        {L"DestMode=1\r\nCompress=1\r\nCompressAsZip=1\r\n", L"", 2, kDefaultNoComp},
        {L"DestMode=1\r\nCompress=0\r\nCompressAsZip=1\r\n", L"", 0, kDefaultNoComp},
        {L"DestMode=1\r\nNoCompTypes=#\r\n", L"", 0, L""},
        {L"DestMode=1\r\nNoCompTypes=\r\n", L"", 0, kDefaultNoComp},
        {L"DestMode=1\r\nNoCompTypes=mp3,ogg\r\n", L"", 0, L"mp3,ogg"},
    };
    for (const Case& c : cases) {
        WriteTask(L"Destination=D:\\Backup\\%hour%\r\n" + std::wstring(c.global));
        TMonTask task(task_, src_);
        ASSERT_EQ(Load(task), mtEnabled) << test::Narrow(c.global);
        EXPECT_EQ(task.MonStatus, mtEnabled);
        // The hour placeholder is kept unexpanded by the load, and a closing backslash is added.
        EXPECT_EQ(task.DestDir, L"D:\\Backup\\%hour%\\");
        EXPECT_EQ(task.DrvId, c.drvId) << test::Narrow(c.global);
        EXPECT_EQ(task.Compress, c.compress) << test::Narrow(c.global);
        EXPECT_EQ(task.NoCompCommaText, c.noComp) << test::Narrow(c.global);
    }
    // A load that succeeds logs nothing; this covers all the cases above at once.
    EXPECT_TRUE(log_.empty());
}

TEST_F(MonTaskRules, AFolderTheTaskDoesNotNameOrThatIsGoneMakesTheFolderInvalid) {
    test::WriteFileBytes(task_, test::Utf16File(L"[Global]\r\nDestination=D:\\B\r\nDirCount=1\r\n[Dir000]\r\nSource=" +
                                                dir_.File(L"elsewhere") + L"\r\n"));
    TMonTask notNamed(task_, src_);
    EXPECT_EQ(Load(notNamed), mtInvalid);
    EXPECT_EQ(notNamed.MonStatus, mtInvalid);

    // Named in other letters it is the same folder; once removed it is reported as gone.
    std::wstring upper = src_;
    for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
    WriteTask(L"Destination=D:\\B\r\n");
    // Removed only after the task is written, so the task still names the folder and the load gets
    // as far as finding it gone.
    RemoveDirectoryW(src_.c_str());
    TMonTask gone(task_, upper);
    EXPECT_EQ(Load(gone), mtInvalid);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[0], L"Directory \"" + src_ + L"\" not specified in " + task_ + L"!");
    // This message, and not the "not specified" one, shows that the upper-case spelling matched
    // the task's Source. It quotes the folder as the TMonTask was given it.
    EXPECT_EQ(log_[1], L"Directory \"" + upper + L"\" not found!");
}

// Which changed files (names relative to the folder) a task lets through.
TEST_F(MonTaskRules, TheTaskSelectionDecidesWhichChangedFilesArePending) {
    // FilterMode=1 lets only matching names through, 2 refuses them. Masks and extensions ignore
    // case. A DirFilter mask must fit a whole folder name at any depth: "tmp,cache" refuses
    // docs\Cache\a.txt but not tmpx\a.txt, whereas the expression "^tmp" also catches tmpfiles.
    // With IncludeDirs=1, files directly in the monitored folder are refused too.
    struct Case {
        const wchar_t* dirLines;
        std::vector<const wchar_t*> pass;
        std::vector<const wchar_t*> refuse;
    } const cases[] = {
        // Every file (no rules; "*.*" is every name).
        {L"BackupMode=1\r\n", {L"a.txt", L"noext", L"deep\\er\\b.doc"}, {}},
        {L"BackupMode=1\r\nFilter=*.*\r\nFilterMode=2\r\n", {}, {L"a.txt", L"noext"}},
        // Extensions: only those listed, or all but those listed; an empty include list takes nothing.
        {L"BackupMode=0\r\nInclude=\r\n", {}, {L"a.txt", L"sub\\b.doc", L"noext"}},
        {L"BackupMode=0\r\nInclude=txt,DOC\r\n", {L"a.txt", L"sub\\b.doc"}, {L"c.jpg", L"noext"}},
        {L"BackupMode=1\r\nExclude=tmp,bak\r\n", {L"a.txt", L"noext"}, {L"a.TMP", L"sub\\x.bak"}},
        // File-name masks.
        {L"BackupMode=1\r\nFilterMode=1\r\nFilter=report*\r\n", {L"report1.txt", L"sub\\Report.doc"}, {L"a.txt"}},
        {L"BackupMode=1\r\nFilterMode=2\r\nFilter=~*|*.swp\r\n", {L"a.txt"}, {L"~lock.doc", L"sub\\.x.swp"}},
        {L"BackupMode=1\r\nRegular=1\r\nFilterMode=1\r\nFilter=^[0-9]+\\.log$\r\n", {L"2024.log"}, {L"x2024.log", L"a.txt"}},
        // Sub-folders by list: an absolute entry is dropped, quotes are removed.
        {L"BackupMode=1\r\nIncludeDirs=1\r\nSubCount=3\r\nSubDir000=\"keep\"\r\nSubDir001=C:\\Data\\Sub\r\n"
         L"SubDir002=docs\\inner\r\n",
         {L"keep\\a.txt", L"keep\\deeper\\b.txt", L"docs\\inner\\c.txt"},
         {L"a.txt", L"other\\a.txt", L"docs\\d.txt", L"Data\\Sub\\e.txt"}},
        {L"BackupMode=1\r\nIncludeDirs=0\r\nSubCount=1\r\nSubDir000=\"cache\"\r\n", {L"a.txt", L"keep\\a.txt"},
         {L"cache\\a.txt", L"CACHE\\x\\a.txt"}},
        // Sub-folders by name: a mask list, one regular expression, one literal leading "#".
        {L"BackupMode=1\r\nDirFilter=tmp,cache\r\n", {L"a.txt", L"docs\\a.txt", L"tmpx\\a.txt"},
         {L"tmp\\a.txt", L"docs\\Cache\\a.txt"}},
        {L"BackupMode=1\r\nDirFilter=#^tmp\r\n", {L"a.txt", L"mytmp\\a.txt"}, {L"tmp\\a.txt", L"tmpfiles\\deep\\a.txt"}},
        {L"BackupMode=1\r\nDirFilter=##tmp\r\n", {L"a.txt", L"tmp\\a.txt"}, {L"#tmp\\a.txt"}},
        {L"BackupMode=1\r\nIncludeDirs=1\r\nDirFilter=src*\r\n", {L"src\\a.txt", L"x\\src2\\b.txt"}, {L"a.txt", L"doc\\a.txt"}},
    };
    for (const Case& c : cases) {
        WriteTask(L"Destination=D:\\B\r\n", c.dirLines);
        TMonTask task(task_, src_);
        ASSERT_EQ(Load(task), mtEnabled) << test::Narrow(c.dirLines);
        // Passes is asked about names alone; none of these files is created on disk.
        for (const wchar_t* name : c.pass) EXPECT_TRUE(task.Passes(name)) << test::Narrow(c.dirLines) << " / " << test::Narrow(name);
        for (const wchar_t* name : c.refuse)
            EXPECT_FALSE(task.Passes(name)) << test::Narrow(c.dirLines) << " / " << test::Narrow(name);
    }
}

}  // namespace
