// Wardel end to end when things go wrong: a watched folder that cannot be opened, a task file
// that cannot be read, a folder whose last run is still copying, a folder moved into the tree.
#include "tests/programs/wardel/WardelFixture.h"

namespace {

using namespace wardel_test;

class WardelFaults : public Wardel {
protected:
    // Two monitored folders, src and other, with one task naming both.
    void WriteTwoFolders() {
        WriteTask({.interval = -1});
        CreateDirectoryW(other_.c_str(), nullptr);
        WriteTaskWithSources(task_, {src_, other_});
        test::WriteFileBytes(config_ + L"\\Wardel.ini",
                             Utf16File(L"[Config]\r\nInterval=-1\r\nWriteLog=1\r\nSysTray=0\r\nCount=2\r\n[Monitor00]\r\nBackupTask=" +
                                       task_ + L"\r\nDirectory=" + src_ + L"\r\nEnabled=1\r\n[Monitor01]\r\nBackupTask=" + task_ +
                                       L"\r\nDirectory=" + other_ + L"\r\nEnabled=1\r\n"));
    }
    // Held the way another program holds a folder it does not share.
    static HANDLE HoldFolder(const std::wstring& dir) {
        return CreateFileW(dir.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
    // Wardel started with `src` held: whether it reported that it cannot watch it.
    bool StartAndWaitForTheOpenError() {
        Start();
        const std::string error = " *** 01: Error trying to create file handle for \"" + test::Narrow(src_) + "\"";
        return helpers_test::WaitUntil([&] { return Memo().find(error) != std::string::npos; }, 15000);
    }
    bool Monitoring() {
        HWND stop = helpers_test::ChildWithText(Window(), L"Stop");
        return stop && IsWindowEnabled(stop);
    }
    std::wstring OtherTarget(const std::wstring& rel) { return dest_ + L"\\" + (other_ + L"\\" + rel).substr(3); }

    std::wstring other_ = dir_.File(L"other");
};

TEST_F(WardelFaults, AFolderThatCannotBeOpenedIsReportedTheOthersAreWatchedAndItIsWatchedOnceItCanBe) {
    WriteTwoFolders();
    HANDLE hold = HoldFolder(src_);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    const bool reported = StartAndWaitForTheOpenError();
    const bool monitoring = Monitoring();
    test::WriteFileBytes(other_ + L"\\o.txt", "other");
    const bool otherCopied = ForceUntil([&] { return Content(OtherTarget(L"o.txt")) == "other"; });
    // Written while nobody could watch it.
    test::WriteFileBytes(src_ + L"\\meanwhile.txt", "m");
    CloseHandle(hold);
    ASSERT_TRUE(reported) << Memo();
    EXPECT_TRUE(monitoring);
    EXPECT_TRUE(otherCopied) << Memo();

    ASSERT_TRUE(helpers_test::WaitUntil(
        [&] { return Memo().find("01: Monitoring \"" + test::Narrow(src_) + "\" again") != std::string::npos; }, 20000))
        << Memo();
    EXPECT_TRUE(ForceUntil([&] { return Content(Target(L"meanwhile.txt")) == "m"; })) << Memo();
    test::WriteFileBytes(src_ + L"\\after.txt", "a");
    EXPECT_TRUE(ForceUntil([&] { return Content(Target(L"after.txt")) == "a"; })) << Memo();
}

TEST_F(WardelFaults, WithNoFolderThatCanBeOpenedMonitoringStaysOff) {
    WriteTask({.interval = -1});
    HANDLE hold = HoldFolder(src_);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    const bool reported = StartAndWaitForTheOpenError();
    const bool monitoring = Monitoring();
    HWND start = helpers_test::ChildWithText(Window(), L"Start");
    const bool canStart = start && IsWindowEnabled(start);
    CloseHandle(hold);
    ASSERT_TRUE(reported) << Memo();
    EXPECT_FALSE(monitoring);
    EXPECT_TRUE(canStart);
}

TEST_F(WardelFaults, ATaskFileThatCannotBeReadIsReportedAndKeptInTheSettings) {
    WriteTask({.interval = -1});
    HANDLE hold = CreateFileW(task_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    Start(L"");
    const bool reported = helpers_test::WaitUntil(
        [&] {
            const std::string memo = Memo();
            return memo.find(test::Narrow(task_) + ": ") != std::string::npos &&
                   memo.find("The backup task \"" + test::Narrow(task_) + "\" has invalid settings!") != std::string::npos;
        },
        15000);
    CloseHandle(hold);
    ASSERT_TRUE(reported) << Memo();
    Quit();
    const std::wstring saved = SettingsText();
    EXPECT_NE(saved.find(L"BackupTask=" + task_ + L"\r\nDirectory=" + src_), std::wstring::npos) << test::Narrow(saved);
}

// A task that stores its backups under a date placeholder cannot be followed file by file: it is
// refused with the conditions Wardel needs, and nothing is added.
TEST_F(WardelFaults, AddingATaskWithADatePlaceholderIsRefusedWithTheConditions) {
    WriteTask({.interval = -1});
    const std::wstring dated = dir_.File(L"dated.buj");
    test::WriteFileBytes(dated, Utf16File(L"[Global]\r\nDestination=" + dest_ + L"\\%date%\r\nDestMode=1\r\nDirCount=1\r\n"
                                          L"[Dir000]\r\nSource=" + other_ + L"\r\n"));
    CreateDirectoryW(other_.c_str(), nullptr);
    StartWithJournal();
    AddThroughFileDialog(dated);
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Journal().find("no placeholders") != std::string::npos; }, 20000))
        << Journal() << Memo();
    const std::string journal = Journal();
    for (const char* line : {"has invalid settings!", "The following conditions must be met for Wardel:",
                             "Backup method: Separate files - Separate directories for drives",
                             "or Original full directory structure, no FTP, no encryption, no placeholders"})
        EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
    Quit();
    EXPECT_EQ(SettingsText().find(L"dated.buj"), std::wstring::npos) << test::Narrow(SettingsText());
}

TEST_F(WardelFaults, AFolderStillCopyingKeepsItsNewFilesPendingUntilItsCopyHasEnded) {
    WriteTask({.interval = -1, .writeLog = false});
    Start();
    // A run long enough to be caught while it copies: many files, one after the other, in the
    // order of their names.
    constexpr int kMany = 300;
    auto many = [](int i) {
        wchar_t name[32];
        swprintf(name, 32, L"m%03d.txt", i);
        return std::wstring(name);
    };
    for (int i = 0; i < kMany; ++i) test::WriteFileBytes(src_ + L"\\" + many(i), "m");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return helpers_test::ChildWithText(Window(), L"300 files") != nullptr; }, 60000))
        << Memo();
    Force();
    // Looked for on disk: the window may be busy just then.
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return test::FileExists(Target(many(0))); }, 30000)) << Memo();
    const bool running = !test::FileExists(Target(many(kMany - 1)));

    // Changed while that run copies, and asked for again and again: it waits for the run to end.
    test::WriteFileBytes(src_ + L"\\small.txt", "s");
    bool copiedDuringTheRun = false;
    const bool done = ForceUntil(
        [&] {
            const bool runDone = test::FileExists(Target(many(kMany - 1)));
            const bool small = test::FileExists(Target(L"small.txt"));
            if (small && !runDone) copiedDuringTheRun = true;
            return small;
        },
        240000);
    ASSERT_TRUE(done) << Memo();
    EXPECT_TRUE(running);
    EXPECT_FALSE(copiedDuringTheRun);
    EXPECT_EQ(Content(Target(L"small.txt")), "s");
    for (int i = 0; i < kMany; ++i) EXPECT_TRUE(test::FileExists(Target(many(i)))) << test::Narrow(many(i));
}

TEST_F(WardelFaults, AFolderMovedIntoTheTreeHasItsFilesBackedUp) {
    WriteTask({.interval = -1});
    const std::wstring outside = dir_.File(L"outside");
    CreateDirectoryW(outside.c_str(), nullptr);
    CreateDirectoryW((outside + L"\\deep").c_str(), nullptr);
    test::WriteFileBytes(outside + L"\\x.txt", "x");
    test::WriteFileBytes(outside + L"\\deep\\y.txt", "y");
    Start();
    ASSERT_TRUE(MoveFileW(outside.c_str(), (src_ + L"\\moved").c_str())) << GetLastError();
    EXPECT_TRUE(ForceUntil([&] { return Content(Target(L"moved\\x.txt")) == "x" && Content(Target(L"moved\\deep\\y.txt")) == "y"; }))
        << Memo();
}

// Every notice lost, as in a storm larger than the watch's buffer (a watch given no buffer gets
// only "changes were lost"): the rescan finds every file changed since the watch began, in
// sub-folders too, and leaves the files that did not change alone.
TEST_F(WardelFaults, WhenTheWatchLosesItsNoticesARescanFindsEveryChangedFile) {
    WriteTask({.interval = -1, .writeLog = false});
    CreateDirectoryW((src_ + L"\\old").c_str(), nullptr);
    test::WriteFileBytes(src_ + L"\\old\\unchanged.txt", "u");
    test::WriteFileBytes(src_ + L"\\old\\changed.txt", "before");
    // Both last written an hour ago.
    for (const wchar_t* name : {L"\\old\\unchanged.txt", L"\\old\\changed.txt"}) {
        HANDLE file = CreateFileW((src_ + name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
        t.QuadPart -= 36000000000ull;
        const FILETIME past{t.LowPart, t.HighPart};
        EXPECT_TRUE(SetFileTime(file, &past, &past, &past));
        CloseHandle(file);
    }
    SetEnvironmentVariableW(L"SUITE_WARDEL_WATCH_BUFFER", L"0");
    Start();
    SetEnvironmentVariableW(L"SUITE_WARDEL_WATCH_BUFFER", nullptr);

    constexpr int kFiles = 150;
    for (int i = 0; i < kFiles; ++i)
        test::WriteFileBytes(src_ + (i % 2 ? L"\\sub\\n" : L"\\n") + std::to_wstring(i) + L".txt", std::to_string(i));
    test::WriteFileBytes(src_ + L"\\old\\changed.txt", "after");
    auto allThere = [&] {
        for (int i = 0; i < kFiles; ++i)
            if (Content(Target((i % 2 ? L"sub\\n" : L"n") + std::to_wstring(i) + L".txt")) != std::to_string(i)) return false;
        return Content(Target(L"old\\changed.txt")) == "after";
    };
    EXPECT_TRUE(ForceUntil(allThere, 120000)) << Memo().substr(0, 3000);
    EXPECT_FALSE(test::FileExists(Target(L"old\\unchanged.txt")));
}

// With kept versions, a rescan after lost notices takes only what changed since the folder's last
// backup: a file backed up a moment ago and unchanged since is not copied again, which would push
// its real older version out; a file changed since is. So is one that was already older than the
// rescan's margin when it was backed up: the time of the backup alone keeps it out.
TEST_F(WardelFaults, ARescanCopiesOnlyWhatChangedSinceTheLastBackup) {
    WriteTask({.retain = 2, .interval = -1, .writeLog = false});
    SetEnvironmentVariableW(L"SUITE_WARDEL_WATCH_BUFFER", L"0");
    Start();
    SetEnvironmentVariableW(L"SUITE_WARDEL_WATCH_BUFFER", nullptr);

    test::WriteFileBytes(src_ + L"\\a.txt", "a1");
    test::WriteFileBytes(src_ + L"\\c.txt", "c1");
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"a.txt")) == "a1" && Content(Target(L"c.txt")) == "c1"; })) << Memo();
    // More lost notices: b is new, c changed, a stayed as it was backed up.
    test::WriteFileBytes(src_ + L"\\b.txt", "b1");
    test::WriteFileBytes(src_ + L"\\c.txt", "c2");
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"b.txt")) == "b1" && Content(Target(L"c.txt")) == "c2"; })) << Memo();
    // d is backed up more than the margin (2 s) after it was written, then stays as it is while
    // another lost notice brings e. A request to back up sent while the last copy still ran is
    // served at the next tick of the timer: it goes first, so that d waits for its own.
    Sleep(1500);
    test::WriteFileBytes(src_ + L"\\d.txt", "d1");
    Sleep(2500);
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"d.txt")) == "d1"; })) << Memo();
    test::WriteFileBytes(src_ + L"\\e.txt", "e1");
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"e.txt")) == "e1"; })) << Memo();
    // One more run after all that: nothing is left to copy.
    Force();
    Quit();
    EXPECT_EQ(Content(Target(L"c.bak-1.txt")), "c1");
    EXPECT_FALSE(test::FileExists(Target(L"a.bak-1.txt")));
    EXPECT_FALSE(test::FileExists(Target(L"d.bak-1.txt")));
    EXPECT_EQ(Content(Target(L"a.txt")), "a1");
    EXPECT_EQ(SettingsText().find(L"File000="), std::wstring::npos) << test::Narrow(SettingsText());
}

}  // namespace
