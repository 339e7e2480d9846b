// Haltex end to end: the real program against the stand-in backup program, in a Wine session of
// its own (the mutex and the window are the session's).
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/programs/helpers/HelperProcess.h"
#include "tests/support/TestSupport.h"

namespace {

using helpers_test::Process;
using helpers_test::Quoted;

class Haltex : public testing::Test {
protected:
    void SetUp() override {
        haltex_ = helpers_test::CopyProgram(L"bin\\haltex.exe", dir_.Path(), L"haltex.exe");
        standin_ = helpers_test::CopyProgram(L"tests\\corvex\\Corvex.exe", dir_.Path(), L"Corvex.exe");
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", journal_.c_str());
    }
    void TearDown() override {
        // Clears both variables, also after a failed ASSERT, so that the next test's children do
        // not inherit them.
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", nullptr);
        SetEnvironmentVariableW(L"SUITE_KILL_REFUSED", nullptr);
    }
    std::string Messages() { return helpers_test::ReadText(journal_); }
    bool WaitForMessages() {
        return helpers_test::WaitUntil([&] { return !Messages().empty(); }, 20000);
    }
    std::unique_ptr<Process> StartBackupProgram(const wchar_t* mode) {
        return helpers_test::StartBackupProgram(standin_, dir_.Path(), mode);
    }

    test::TempDir dir_;
    // Built from dir_, so it must stay declared after it.
    std::wstring journal_ = dir_.File(L"messages.log");
    std::wstring haltex_;
    std::wstring standin_;
};

TEST_F(Haltex, EndsTheRunningBackupProgramAndSaysSo) {
    auto backup = StartBackupProgram(L"window");
    ASSERT_NE(FindWindowW(L"TInstanceManager", L"Corvane"), nullptr);
    Process haltex(Quoted(haltex_));
    EXPECT_EQ(haltex.Wait(30000), 0);
    EXPECT_EQ(backup->Wait(5000), 4);
    EXPECT_EQ(Messages(), "information\tInformation\tCorvane was terminated!\t2\t2\n");
}

TEST_F(Haltex, NothingRunningEndsAtOnceWithoutMessage) {
    Process haltex(Quoted(haltex_));
    EXPECT_EQ(haltex.Wait(30000), 0);
    EXPECT_EQ(Messages(), "");
    // The mutex Haltex created went with it: a backup program may start again.
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"Corvane-S-1-5-21-0-0-0-1000");
    EXPECT_EQ(mutex, nullptr);
    if (mutex) CloseHandle(mutex);
}

TEST_F(Haltex, MutexWithoutWindowShowsTheSearchErrorAndStaysOpen) {
    auto backup = StartBackupProgram(L"mutex");
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"Corvane-S-1-5-21-0-0-0-1000");
    ASSERT_NE(mutex, nullptr);
    CloseHandle(mutex);
    Process haltex(Quoted(haltex_));
    // Haltex stays open after an error, so the journal and not its exit tells when to look.
    ASSERT_TRUE(WaitForMessages());
    // ERROR_NOT_FOUND, not the "already exists" the mutex left behind.
    EXPECT_EQ(Messages(), "error\tError\tElement not found (0x00000490)\t2\t2\n");
    // The empty window stays until the user closes it.
    EXPECT_EQ(haltex.Wait(300), -1);
    HWND window = nullptr;
    ASSERT_TRUE(helpers_test::WaitUntil(
        [&] { return (window = helpers_test::TopWindowOf(haltex.Id(), L"THauptForm", true)) != nullptr; }, 10000));
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(haltex.Wait(10000), 0);
    EXPECT_EQ(backup->Wait(0), -1);
}

TEST_F(Haltex, RefusedTerminationIsReportedAndNothingIsClaimed) {
    SetEnvironmentVariableW(L"SUITE_KILL_REFUSED", L"1");
    auto backup = StartBackupProgram(L"window");
    ASSERT_NE(FindWindowW(L"TInstanceManager", L"Corvane"), nullptr);
    Process haltex(Quoted(haltex_));
    ASSERT_TRUE(WaitForMessages());
    EXPECT_EQ(Messages(), "error\tError\tCorvane could not be terminated!\\nAccess denied (0x00000005)\t2\t2\n");
    EXPECT_EQ(backup->Wait(300), -1);
    HWND window = nullptr;
    ASSERT_TRUE(helpers_test::WaitUntil(
        [&] { return (window = helpers_test::TopWindowOf(haltex.Id(), L"THauptForm", true)) != nullptr; }, 10000));
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(haltex.Wait(10000), 0);
}

}  // namespace
