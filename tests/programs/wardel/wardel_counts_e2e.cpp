// Counts in Wardel.ini and in a task file are only announcements: a monitor or task file that
// announces 2147483647 pending files, folders or sub-folders still lets Wardel start at once and
// watch what the files really hold.
#include "tests/programs/wardel/WardelFixture.h"

#include "tests/support/ChildProcess.h"

namespace {

using namespace wardel_test;

class WardelCounts : public Wardel {};

TEST_F(WardelCounts, HugeCountsStartAtOnceAndWatchWhatTheFilesHold) {
    WriteTask({.interval = -1});
    test::WriteFileBytes(task_, Utf16File(L"[Global]\r\nDestination=" + dest_ + L"\r\nDestMode=1\r\nDirCount=2147483647\r\n"
                                          L"[Dir000]\r\nSource=" + src_ + L"\r\nBackupMode=1\r\nIncludeDirs=0\r\n"
                                          L"SubCount=2147483647\r\nSubDir000=skipped\r\n"));
    test::WriteFileBytes(config_ + L"\\Wardel.ini",
                         Utf16File(L"[Config]\r\nInterval=-1\r\nWriteLog=1\r\nSysTray=0\r\nCount=2147483647\r\n[Monitor00]\r\n"
                                   L"BackupTask=" + task_ + L"\r\nDirectory=" + src_ + L"\r\nEnabled=1\r\nCount=2147483647\r\n"));
    Start();
    const std::size_t peak = test::PeakMemoryOf(wardel_->Id());
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, 200u << 20);
    test::WriteFileBytes(src_ + L"\\a.txt", "a");
    EXPECT_TRUE(ForceUntil([&] { return Content(Target(L"a.txt")) == "a"; })) << Memo();
    Quit();
    const std::wstring saved = SettingsText();
    EXPECT_NE(saved.find(L"Count=1\r\n"), std::wstring::npos) << test::Narrow(saved);
    EXPECT_NE(saved.find(L"BackupTask=" + task_ + L"\r\nDirectory=" + src_), std::wstring::npos) << test::Narrow(saved);
}

}  // namespace
