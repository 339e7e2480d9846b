// Wardel end to end: the real program watches a temporary tree with task files in the backup
// program's format and copies what changes there; driven by files, by "WardelForce" and by Fenrik.
#include "tests/programs/wardel/WardelFixture.h"
#include "tests/support/Gui.h"

namespace {

using namespace wardel_test;

TEST_F(Wardel, CreatedChangedAndRenamedFilesReachTheDestinationWithKeptVersions) {
    WriteTask({.retain = 2});
    // What a run cut off by a crash left behind is cleared by the next run.
    ASSERT_TRUE(CreateDirectoryW(WorkFolder().c_str(), nullptr));
    test::WriteFileBytes(Temp(L"old.txt"), "half");
    Start();
    test::WriteFileBytes(src_ + L"\\a.txt", "one");
    test::WriteFileBytes(src_ + L"\\sub\\b.txt", "bee");
    ASSERT_TRUE(WaitForContent(Target(L"a.txt"), "one"));
    ASSERT_TRUE(WaitForContent(Target(L"sub\\b.txt"), "bee"));
    EXPECT_FALSE(test::FileExists(Temp(L"a.txt")));

    test::WriteFileBytes(src_ + L"\\a.txt", "two");
    ASSERT_TRUE(WaitForContent(Target(L"a.txt"), "two"));
    EXPECT_EQ(helpers_test::ReadText(Target(L"a.bak-1.txt")), "one");
    // Saved the way editors save, a new file renamed over the old: one notice, one version.
    test::WriteFileBytes(dir_.File(L"a.new"), "three");
    ASSERT_TRUE(MoveFileExW(dir_.File(L"a.new").c_str(), (src_ + L"\\a.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    ASSERT_TRUE(WaitForContent(Target(L"a.txt"), "three"));
    EXPECT_EQ(helpers_test::ReadText(Target(L"a.bak-1.txt")), "two");
    EXPECT_EQ(helpers_test::ReadText(Target(L"a.bak-2.txt")), "one");

    ASSERT_TRUE(MoveFileW((src_ + L"\\sub\\b.txt").c_str(), (src_ + L"\\sub\\c.txt").c_str()));
    ASSERT_TRUE(WaitForContent(Target(L"sub\\c.txt"), "bee"));

    // A file deleted before its run leaves the list without an error.
    test::WriteFileBytes(src_ + L"\\gone.txt", "x");
    DeleteFileW((src_ + L"\\gone.txt").c_str());
    test::WriteFileBytes(src_ + L"\\last.txt", "end");
    ASSERT_TRUE(WaitFor(Target(L"last.txt")));
    Quit();
    EXPECT_FALSE(test::FileExists(WorkFolder()));
    const std::string log = Log();
    EXPECT_EQ(log.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(log.find("  ==> "), std::string::npos) << log;
    EXPECT_NE(log.find("   => 01: " + test::Narrow(src_) + "\\a.txt => " + test::Narrow(dest_) + "\\ (+1) (watch.buj)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" (+2) (watch.buj)"), std::string::npos) << log;
    EXPECT_EQ(log.find("  *** "), std::string::npos) << log;
}

TEST_F(Wardel, AVersionHeldOpenByAReaderIsKeptAndTheNewCopyWaitsForTheNextRun) {
    WriteTask({.retain = 1, .interval = -1});
    Start();
    test::WriteFileBytes(src_ + L"\\a.txt", "one");
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"a.txt")) == "one"; })) << Memo();

    // A reader holds the current version (no sharing of deletion) for longer than Wardel waits.
    HANDLE reader = CreateFileW(Target(L"a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    test::WriteFileBytes(src_ + L"\\a.txt", "two");
    const bool failed = ForceUntil([&] { return Content(LogName()).find("  *** ") != std::string::npos; });
    // A run asked for meanwhile may still be trying; each one that fails takes its ".tmp" away.
    const bool tempGone = helpers_test::WaitUntil([&] { return !test::FileExists(Temp(L"a.txt")); }, 15000);
    const std::string held = Content(Target(L"a.txt"));
    CloseHandle(reader);
    ASSERT_TRUE(failed) << Memo();
    EXPECT_TRUE(tempGone);
    EXPECT_EQ(held, "one");

    // The name stayed pending: once the reader is gone the next run keeps "one" as a version.
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"a.txt")) == "two"; })) << Memo();
    EXPECT_EQ(helpers_test::ReadText(Target(L"a.bak-1.txt")), "one");

    // A reader that lets go within a moment costs neither a version nor an error.
    const std::size_t before = Log().size();
    reader = CreateFileW(Target(L"a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    test::WriteFileBytes(dir_.File(L"a.new"), "three");
    ASSERT_TRUE(MoveFileExW(dir_.File(L"a.new").c_str(), (src_ + L"\\a.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    // Let go once the new copy waits for its turn.
    const bool waiting = ForceUntil([&] { return test::FileExists(Temp(L"a.txt")); });
    Sleep(200);
    CloseHandle(reader);
    ASSERT_TRUE(waiting) << Memo();
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"a.txt")) == "three"; })) << Memo();
    EXPECT_EQ(helpers_test::ReadText(Target(L"a.bak-1.txt")), "two");
    const std::string log = Log();
    EXPECT_EQ(log.find("  *** ", before), std::string::npos) << log;
}

TEST_F(Wardel, ForceMessageBacksUpAtOnceCompressedAsTheTaskSays) {
    WriteTask({.compress = true, .interval = -1});
    Start();
    test::WriteFileBytes(src_ + L"\\note.txt", "compress me please, compress me please");
    test::WriteFileBytes(src_ + L"\\photo.jpg", "jpeg bytes");
    // On demand: nothing happens without the message.
    Sleep(3000);
    EXPECT_FALSE(test::FileExists(Target(L"note.txt.gz")));
    EXPECT_EQ(Force(), 1);
    ASSERT_TRUE(WaitFor(Target(L"note.txt.gz"), 15000)) << Memo() << test::Narrow(Target(L"note.txt.gz"));
    ASSERT_TRUE(WaitForContent(Target(L"photo.jpg"), "jpeg bytes", 15000));
    const std::string gz = helpers_test::ReadText(Target(L"note.txt.gz"));
    ASSERT_GE(gz.size(), 2u);
    EXPECT_EQ(gz.substr(0, 2), "\x1F\x8B");
}

TEST_F(Wardel, FenrikStartsTheBackup) {
    WriteTask({.compress = true, .zip = true, .interval = -1});
    Start();
    test::WriteFileBytes(src_ + L"\\f.txt", "fenrik");
    Sleep(1500);
    std::wstring fenrik = helpers_test::CopyProgram(L"bin\\fenrik.exe", dir_.Path(), L"fenrik.exe");
    Process run(Quoted(fenrik) + L" /quiet");
    EXPECT_EQ(run.Wait(20000), 0);
    ASSERT_TRUE(WaitFor(Target(L"f.txt", L".zip"), 15000));
    EXPECT_EQ(helpers_test::ReadText(Target(L"f.txt", L".zip")).substr(0, 2), "PK");
}

TEST_F(Wardel, AStormOfChangesLosesNoFile) {
    WriteTask({.interval = -1, .writeLog = false});
    Start();
    constexpr int kFiles = 1000;
    for (int i = 0; i < kFiles; ++i) test::WriteFileBytes(src_ + L"\\sub\\s" + std::to_wstring(i) + L".txt", std::to_string(i));
    Sleep(2000);
    EXPECT_EQ(Force(), 1);
    EXPECT_TRUE(helpers_test::WaitUntil(
        [&] {
            for (int i = kFiles - 1; i >= 0; --i)
                if (!test::FileExists(Target(L"sub\\s" + std::to_wstring(i) + L".txt"))) return false;
            return true;
        },
        // Copying a thousand files one by one under a full parallel run takes minutes here.
        240000))
        << Memo().substr(0, 3000);
    // Every file's line reaches the log memo, the last one too (it sorts last).
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return Memo().find("\\sub\\s999.txt => ") != std::string::npos; }, 30000))
        << Memo().size();
}

TEST_F(Wardel, ALockedSourceIsRetriedAtTheNextRun) {
    WriteTask({.interval = -1});
    Start();
    const std::wstring locked = src_ + L"\\locked.txt";
    test::WriteFileBytes(locked, "held");
    HANDLE hold = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    Sleep(1500);
    EXPECT_EQ(Force(), 1);
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Log().find("  *** ") != std::string::npos; }, 15000)) << Memo();
    EXPECT_FALSE(test::FileExists(Target(L"locked.txt")));
    EXPECT_FALSE(test::FileExists(Temp(L"locked.txt")));
    CloseHandle(hold);
    // The name went back to the pending list: the next run copies it without a new change.
    EXPECT_TRUE(helpers_test::WaitUntil(
        [&] {
            Force();
            return helpers_test::ReadText(Target(L"locked.txt")) == "held";
        },
        20000));
}

// A file that cannot be read fails alone: the files before and after it in the same run are
// backed up and logged in order; a read-only file's backup stays read-only and still makes way
// for its next version.
TEST_F(Wardel, AFailureInTheMiddleOfARunLeavesTheOtherFilesBackedUpInOrder) {
    WriteTask({.retain = 1, .interval = -1});
    Start();
    test::WriteFileBytes(src_ + L"\\a_first.txt", "1");
    const std::wstring locked = src_ + L"\\b_locked.txt";
    test::WriteFileBytes(locked, "held");
    const std::wstring readOnly = src_ + L"\\c_last.txt";
    test::WriteFileBytes(readOnly, "3");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    HANDLE hold = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    Sleep(1500);
    EXPECT_EQ(Force(), 1);
    const bool logged = helpers_test::WaitUntil([&] { return Log().find("c_last.txt =>") != std::string::npos; }, 20000);
    CloseHandle(hold);
    ASSERT_TRUE(logged) << Memo();
    EXPECT_EQ(helpers_test::ReadText(Target(L"a_first.txt")), "1");
    EXPECT_EQ(helpers_test::ReadText(Target(L"c_last.txt")), "3");
    EXPECT_FALSE(test::FileExists(Target(L"b_locked.txt")));
    EXPECT_FALSE(test::FileExists(Temp(L"b_locked.txt")));
    const DWORD attr = GetFileAttributesW(Target(L"c_last.txt").c_str());
    EXPECT_TRUE(attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)) << attr;
    const std::string log = Log();
    const std::size_t first = log.find("a_first.txt =>"), failed = log.find("b_locked.txt =>"),
                      error = log.find("  *** "), last = log.find("c_last.txt =>");
    EXPECT_LT(first, failed) << log;
    EXPECT_LT(failed, error) << log;
    EXPECT_LT(error, last) << log;

    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL));
    test::WriteFileBytes(readOnly, "4");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"c_last.txt")) == "4"; })) << Memo();
    EXPECT_EQ(helpers_test::ReadText(Target(L"c_last.bak-1.txt")), "3");
}

TEST_F(Wardel, AMissingTaskFileKeepsTheFolderAndItsPendingFiles) {
    WriteTask({.interval = -1});
    const std::string ini = Settings();
    std::wstring text(reinterpret_cast<const wchar_t*>(ini.data() + 2), (ini.size() - 2) / 2);
    test::WriteFileBytes(config_ + L"\\Wardel.ini", Utf16File(text + L"Count=1\r\nFile000=kept.txt\r\n"));
    DeleteFileW(task_.c_str());
    Start(L"");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Memo().find("Task not found") != std::string::npos; }, 15000)) << Memo();
    Quit();
    const std::string after = Settings();
    std::wstring saved(reinterpret_cast<const wchar_t*>(after.data() + 2), (after.size() - 2) / 2);
    EXPECT_NE(saved.find(L"BackupTask=" + task_), std::wstring::npos) << test::Narrow(saved);
    EXPECT_NE(saved.find(L"File000=kept.txt"), std::wstring::npos) << test::Narrow(saved);
}

TEST_F(Wardel, ATaskFileThatIsNoUsableTaskIsReported) {
    WriteTask({.interval = -1});
    test::WriteFileBytes(task_, Utf16File(L"[Global]\r\nDestination=" + dest_ + L"\r\nDestMode=2\r\nDirCount=1\r\n"));
    Start(L"");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Memo().find("has invalid settings!") != std::string::npos; }, 15000))
        << Memo();
}

TEST_F(Wardel, AFolderRemovedWhileWatchedIsReportedAndWatchedAgainWhenItIsBack) {
    WriteTask({.interval = -1});
    Start();
    test::WriteFileBytes(src_ + L"\\sub\\a.txt", "a");
    ASSERT_TRUE(ForceUntil([&] { return Content(Target(L"sub\\a.txt")) == "a"; })) << Memo();

    // Deleted the way the shell deletes, into the Recycle Bin: moved away. (A folder deleted
    // for good while the watch holds it open stays, under Wine, until the watch lets go: it
    // can still be opened, reports no pending deletion and cannot be made again.)
    ASSERT_TRUE(MoveFileW(src_.c_str(), (src_ + L".old").c_str())) << GetLastError();
    const std::string notFound = " *** 01: Directory \"" + test::Narrow(src_) + "\" not found!";
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Memo().find(notFound) != std::string::npos; }, 20000)) << Memo();

    // Back again (a drive reconnected, a folder restored): watched again, and a file made
    // meanwhile is not lost.
    CreateDirectoryW(src_.c_str(), nullptr);
    test::WriteFileBytes(src_ + L"\\b.txt", "b");
    EXPECT_TRUE(ForceUntil([&] { return Content(Target(L"b.txt")) == "b"; })) << Memo();
    test::WriteFileBytes(src_ + L"\\c.txt", "c");
    EXPECT_TRUE(ForceUntil([&] { return Content(Target(L"c.txt")) == "c"; })) << Memo();
    EXPECT_NE(Memo().find("01: Monitoring \"" + test::Narrow(src_) + "\" again"), std::string::npos) << Memo();
}

TEST_F(Wardel, QuittingDuringACopyWaitsForIt) {
    WriteTask({.interval = -1});
    Start();
    const std::string big(64 << 20, 'w');
    test::WriteFileBytes(src_ + L"\\big.bin", big);
    Sleep(1500);
    EXPECT_EQ(Force(), 1);
    helpers_test::WaitUntil([&] { return test::FileExists(Temp(L"big.bin")); }, 5000);
    Quit();
    EXPECT_EQ(helpers_test::ReadText(Target(L"big.bin")).size(), big.size());
    EXPECT_FALSE(test::FileExists(Temp(L"big.bin")));
}

// Wardel ended (by `end`) while a run copies a large file ahead of many small ones: the large
// copy is finished, and every small file is either backed up or still pending in Wardel.ini.
class WardelEndingARun : public Wardel {
protected:
    template <typename End>
    void EndDuringARun(End end) {
        WriteTask({.interval = -1});
        Start();
        constexpr int kSmall = 300;
        const std::string big(64 << 20, 'b');
        test::WriteFileBytes(src_ + L"\\a.bin", big);  // sorts first: the run starts with it
        for (int i = 0; i < kSmall; ++i) test::WriteFileBytes(src_ + L"\\" + Small(i), std::to_string(i));
        ASSERT_TRUE(helpers_test::WaitUntil(
            [&] { return helpers_test::ChildWithText(Window(), std::to_wstring(kSmall + 1) + L" files") != nullptr; }, 30000))
            << Memo();
        EXPECT_EQ(Force(), 1);
        helpers_test::WaitUntil([&] { return test::FileExists(Temp(L"a.bin")); }, 5000);
        end();
        EXPECT_EQ(wardel_->Wait(30000), 0);
        wardel_.reset();

        EXPECT_EQ(helpers_test::ReadText(Target(L"a.bin")).size(), big.size());
        EXPECT_FALSE(test::FileExists(Temp(L"a.bin")));
        const std::wstring saved = SettingsText();
        EXPECT_EQ(saved.find(L"=a.bin\r\n"), std::wstring::npos) << test::Narrow(saved);
        int pending = 0;
        for (int i = 0; i < kSmall; ++i) {
            const bool listed = saved.find(L"=" + Small(i) + L"\r\n") != std::wstring::npos;
            const bool copied = Content(Target(Small(i))) == std::to_string(i);
            EXPECT_NE(listed, copied) << test::Narrow(Small(i)) << (listed ? " pending and " : " neither pending nor ") << "backed up";
            pending += listed ? 1 : 0;
        }
        // The end came while the large file was copied: the run stopped well before its end.
        EXPECT_GT(pending, 0) << test::Narrow(saved);
    }
    static std::wstring Small(int i) { return L"f" + std::to_wstring(1000 + i) + L".txt"; }
};

TEST_F(WardelEndingARun, TheCloseBoxFinishesTheCurrentCopyAndKeepsTheRestPending) {
    EndDuringARun([&] { PostMessageW(Window(), WM_CLOSE, 0, 0); });
}

TEST_F(WardelEndingARun, TheSessionsEndFinishesTheCurrentCopyAndKeepsTheRestPending) {
    EndDuringARun([&] { EXPECT_TRUE(EndSession()); });
}

TEST_F(Wardel, AddingAFolderChoosesAmongTheTaskSourcesAndRefusesAFolderListedTwice) {
    WriteTask({.interval = -1});
    const std::wstring other = dir_.File(L"other");
    CreateDirectoryW(other.c_str(), nullptr);
    const std::wstring two = dir_.File(L"two sources.buj");
    WriteTaskWithSources(two, {src_, other, dir_.File(L"missing")});
    StartWithJournal();

    // Two of the three sources exist: the choice between them.
    AddThroughFileDialog(two);
    HWND choice = WardelWindow(L"Select directory to be monitored");
    ASSERT_NE(choice, nullptr);
    HWND list = FindWindowExW(choice, nullptr, L"ListBox", nullptr);
    for (HWND panel = nullptr; !list && (panel = FindWindowExW(choice, panel, nullptr, nullptr));)
        list = FindWindowExW(panel, nullptr, L"ListBox", nullptr);
    ASSERT_NE(list, nullptr);
    DWORD_PTR count = 0;
    SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
    EXPECT_EQ(count, 2u);
    SendMessageTimeoutW(list, LB_SETCURSEL, 1, 0, SMTO_ABORTIFHUNG, 5000, &count);
    HWND ok = helpers_test::ChildWithText(choice, L"OK");
    ASSERT_NE(ok, nullptr);
    PostMessageW(ok, BM_CLICK, 0, 0);
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return !IsWindow(choice); }, 10000));

    // The folder already listed with the same task (named in other letters) is refused.
    std::wstring upper = task_;
    for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
    AddThroughFileDialog(upper);
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Journal().find("already monitored") != std::string::npos; }, 20000))
        << Journal() << Memo();
    Quit();
    const std::wstring saved = SettingsText();
    EXPECT_NE(saved.find(L"Count=2"), std::wstring::npos) << test::Narrow(saved);
    EXPECT_NE(saved.find(L"[Monitor01]\r\nBackupTask=" + two + L"\r\nDirectory=" + other), std::wstring::npos)
        << test::Narrow(saved);
    EXPECT_EQ(saved.find(L"[Monitor02]"), std::wstring::npos) << test::Narrow(saved);
}

TEST_F(Wardel, ATwentySixthFolderIsRefusedAndRemovingOneAsksFirst) {
    WriteTask({.interval = -1});
    std::wstring ini = L"[Config]\r\nInterval=-1\r\nCount=25\r\n";
    for (int i = 0; i < 25; ++i) {
        wchar_t section[32];
        swprintf(section, 32, L"[Monitor%02d]\r\n", i);
        ini += section + std::wstring(L"BackupTask=") + task_ + L"\r\nDirectory=" + src_ + L"\\f" + std::to_wstring(i) +
               L"\r\nEnabled=0\r\n";
    }
    test::WriteFileBytes(config_ + L"\\Wardel.ini", Utf16File(ini));
    StartWithJournal();
    Click(L"Add directory");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Journal().find("No more than 25 directories") != std::string::npos; }, 20000))
        << Journal();
    // Refused before any file dialog.
    EXPECT_EQ(WardelWindow(L"Select a backup task with the settings to be used", 0), nullptr);

    HWND folders = FindWindowExW(Window(), nullptr, L"ListBox", nullptr);
    ASSERT_NE(folders, nullptr);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(folders, LB_SETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    Click(L"Remove directory");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return Journal().find("Remove selected directory from list?") != std::string::npos; },
                                        20000))
        << Journal();
    Quit();
    const std::wstring saved = SettingsText();
    EXPECT_NE(saved.find(L"Count=24"), std::wstring::npos) << test::Narrow(saved);
    EXPECT_EQ(saved.find(L"\\f0\r\n"), std::wstring::npos) << test::Narrow(saved);
    EXPECT_NE(saved.find(L"[Monitor00]\r\nBackupTask=" + task_ + L"\r\nDirectory=" + src_ + L"\\f1\r\n"), std::wstring::npos)
        << test::Narrow(saved);
}

TEST_F(Wardel, TheEndOfTheSessionSavesThePendingFiles) {
    WriteTask({.interval = -1});
    Start();
    test::WriteFileBytes(src_ + L"\\waiting.txt", "w");
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return helpers_test::ChildWithText(Window(), L"1 file") != nullptr; }, 20000))
        << Memo();
    EndSession();
    EXPECT_EQ(wardel_->Wait(30000), 0);
    wardel_.reset();
    const std::wstring saved = SettingsText();
    EXPECT_NE(saved.find(L"File000=waiting.txt"), std::wstring::npos) << test::Narrow(saved);
}

TEST_F(Wardel, AnUnreachableDestinationIsReportedAndKeepsTheFilesPending) {
    std::wstring drive;
    for (wchar_t letter = L'Q'; letter <= L'Y' && drive.empty(); ++letter)
        if (GetDriveTypeW((std::wstring(1, letter) + L":\\").c_str()) == DRIVE_NO_ROOT_DIR) drive = std::wstring(1, letter) + L":";
    ASSERT_FALSE(drive.empty());
    WriteTask({.destination = drive + L"\\backup", .interval = -1});
    Start();
    test::WriteFileBytes(src_ + L"\\x.txt", "x");
    ASSERT_TRUE(ForceUntil([&] { return Memo().find("Drive \"" + test::Narrow(drive) + "\" not ready!") != std::string::npos; }))
        << Memo();

    // A run asked for shows the hint at once, under the main window's whole caption, with the
    // error's icon and every line of its text.
    HWND hint = nullptr;
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return (hint = helpers_test::TopWindowOf(wardel_->Id(), L"TfrmShowHint", true)); },
                                        10000));
    EXPECT_EQ(test::WindowText(hint), test::WindowText(Window()));
    const std::wstring text = L"Backup destination \"" + drive + L"\\backup\\\" not available!\r\nMonitored directory \"01: " + src_ +
                              L"\"\r\nPlease check that the backup medium is connected correctly!";
    HWND shown = helpers_test::ChildWithText(hint, text);
    ASSERT_NE(shown, nullptr) << [&] {
        std::string all;
        for (HWND child : test::Children(hint)) all += "[" + test::Narrow(test::WindowText(child)) + "]";
        return all;
    }();
    EXPECT_TRUE(IsWindowVisible(shown));
    RECT textRect{}, client{};
    GetWindowRect(shown, &textRect);
    GetClientRect(hint, &client);
    MapWindowPoints(nullptr, hint, reinterpret_cast<POINT*>(&textRect), 2);
    EXPECT_LE(textRect.right, client.right);
    // Centred on the main window.
    RECT mainRect{}, hintRect{};
    GetWindowRect(Window(), &mainRect);
    GetWindowRect(hint, &hintRect);
    EXPECT_LE(std::abs((mainRect.left + mainRect.right) - (hintRect.left + hintRect.right)), 4);
    EXPECT_LE(std::abs((mainRect.top + mainRect.bottom) - (hintRect.top + hintRect.bottom)), 4);
    // The icon left of the text.
    const std::vector<HWND> statics = test::Children(hint);
    EXPECT_TRUE(std::any_of(statics.begin(), statics.end(), [&](HWND child) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, hint, reinterpret_cast<POINT*>(&r), 2);
        return child != shown && r.right <= textRect.left && r.bottom - r.top >= 24;
    }));
    // The file stays pending (a Wine session does not see a drive connected while it runs, so
    // the copy after the drive's return is not shown here).
    Quit();
    EXPECT_NE(SettingsText().find(L"File000=x.txt"), std::wstring::npos) << test::Narrow(SettingsText());
}


TEST_F(Wardel, AClickOnTheIconOpensTheStatusDialogAtTheEndOfTheTaskbar) {
    WriteTask({.interval = 60});
    wardel_ = std::make_unique<Process>(Quoted(test::BinaryDir() + L"\\bin\\wardel.exe") + L" /force /hide");
    ASSERT_TRUE(wardel_->Started());
    HWND main = nullptr;
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return (main = helpers_test::TopWindowOf(wardel_->Id(), L"TfrmWardel")) != nullptr; },
                                        30000));
    // What the notification area sends for a press of the left button on the icon.
    PostMessageW(main, WM_USER + 1, 2, WM_LBUTTONDOWN);
    HWND dialog = StatusDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowVisible(main));

    const auto texts = ChildTexts(dialog);
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Directories to be monitored\r\n1st Directory: " + src_), texts.end())
        << test::Narrow(texts.empty() ? L"" : texts.front());
    // The status lines follow the countdown while the dialog is open.
    auto countdown = [&] {
        for (const auto& text : ChildTexts(dialog))
            if (text.rfind(L"Next backup: ", 0) == 0) return text;
        return std::wstring();
    };
    std::wstring first;
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return !(first = countdown()).empty(); }, 10000));
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return countdown() != first; }, 10000)) << test::Narrow(first);
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Edit monitoring"), texts.end());

    // Its bottom-right corner sits 50 pixels inside the work area's bottom-right corner.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT box{};
    GetWindowRect(dialog, &box);
    EXPECT_EQ(box.right, work.right - 50);
    EXPECT_EQ(box.bottom, work.bottom - 50);

    // "Edit monitoring" brings the main window back.
    HWND edit = helpers_test::ChildWithText(dialog, L"Edit monitoring");
    ASSERT_NE(edit, nullptr);
    PostMessageW(edit, BM_CLICK, 0, 0);
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return !IsWindow(dialog) && IsWindowVisible(main); }, 10000));

    // Kept running in the background, it closes into the notification area; the session's end quits.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 30000, &ignored);
    EXPECT_EQ(wardel_->Wait(30000), 0);
    wardel_.reset();
}


TEST_F(Wardel, TheFilterSettingsShowTheTaskSelectionRules) {
    WriteTask({.interval = -1});
    test::WriteFileBytes(task_, Utf16File(L"[Global]\r\nDestination=" + dest_ + L"\r\nDestMode=1\r\nDirCount=1\r\n[Dir000]\r\nSource=" +
                                          src_ + L"\r\nBackupMode=1\r\nExclude=jpg,png\r\nIncludeDirs=1\r\nSubCount=1\r\n"
                                          L"SubDir000=\"keep\"\r\nDirFilter=tmp,cache\r\nFilterMode=2\r\nFilter=*.bak\r\n"));
    Start(L"");
    Click(L"Show filter settings");
    HWND dialog = WardelWindow(L"Selection for subdirectories and files");
    ASSERT_NE(dialog, nullptr);
    const auto texts = ChildTexts(dialog);
    const auto lists = ListBoxLines(dialog);
    auto hasText = [&](const std::wstring& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    auto hasList = [&](const std::vector<std::wstring>& lines) { return std::find(lists.begin(), lists.end(), lines) != lists.end(); };
    EXPECT_TRUE(hasText(L"included in this list"));
    EXPECT_TRUE(hasText(L"matching these filter conditions"));
    EXPECT_TRUE(hasText(L"not matching these file types"));
    EXPECT_FALSE(hasText(L"Use filter as regular expression"));
    EXPECT_TRUE(hasList({L"keep"}));
    EXPECT_TRUE(hasList({L"tmp", L"cache"}));
    EXPECT_TRUE(hasList({L"jpg", L"png"}));
    EXPECT_TRUE(hasList({L"all except :", L"*.bak"}));
    HWND close = helpers_test::ChildWithText(dialog, L"Close");
    ASSERT_NE(close, nullptr);
    PostMessageW(close, BM_CLICK, 0, 0);
    EXPECT_TRUE(helpers_test::WaitUntil([&] { return !IsWindow(dialog); }, 10000));
}

// A watched folder of about 330 characters and a destination of about 570: every file arrives
// (the targets pass 900 characters), and no path reaches the system without its long form.
class WardelLongPaths : public Wardel {
protected:
    void SetUp() override {
        src_ = Deep(dir_.File(L"src"), 330);
        dest_ = Deep(dir_.File(L"dest"), 570);
        Wardel::SetUp();
    }
    // A chain of folders below `base` whose last one has at least `length` characters.
    static std::wstring Deep(std::wstring path, std::size_t length) {
        CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
        for (int i = 0; path.size() < length; ++i) {
            path += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + i));
            EXPECT_TRUE(CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr)) << GetLastError();
        }
        return path;
    }
};

TEST_F(WardelLongPaths, EveryFileArrivesFromALongWatchedFolderInALongDestination) {
    ASSERT_GE(src_.size(), 330u);
    ASSERT_GE(dest_.size(), 570u);
    WriteTask({});
    Start();
    test::WriteFileBytes(L"\\\\?\\" + src_ + L"\\a.txt", "one");
    test::WriteFileBytes(L"\\\\?\\" + src_ + L"\\sub\\b.txt", "bee");
    ASSERT_TRUE(WaitForContent(L"\\\\?\\" + Target(L"a.txt"), "one")) << Memo();
    ASSERT_TRUE(WaitForContent(L"\\\\?\\" + Target(L"sub\\b.txt"), "bee")) << Memo();
    test::WriteFileBytes(L"\\\\?\\" + src_ + L"\\a.txt", "two");
    ASSERT_TRUE(WaitForContent(L"\\\\?\\" + Target(L"a.txt"), "two")) << Memo();
    Quit();
    EXPECT_FALSE(test::FileExists(L"\\\\?\\" + WorkFolder()));
    const std::string log = Log();
    EXPECT_EQ(log.find("  *** "), std::string::npos) << log;
}

}  // namespace
