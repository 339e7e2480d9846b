// Fenrik end to end: the real program against a window of Wardel's class, in a Wine session of
// its own (the window search and the registered message are the session's).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/programs/helpers/HelperProcess.h"
#include "tests/support/TestSupport.h"

namespace {

using helpers_test::Process;
using helpers_test::Quoted;

// What a run of Fenrik showed: whether its window became visible, and the note it held.
struct Seen {
    bool window = false;
    std::wstring caption;
    std::wstring note;
};

class Fenrik : public testing::Test {
protected:
    void SetUp() override { fenrik_ = helpers_test::CopyProgram(L"bin\\fenrik.exe", dir_.Path(), L"fenrik.exe"); }

    // Runs Fenrik with `options`, watching its windows until it ends; its exit code in `code`.
    Seen Run(const std::wstring& options, long long& code) {
        Seen seen;
        Process fenrik(Quoted(fenrik_) + options);
        EXPECT_TRUE(fenrik.Started());
        const DWORD start = GetTickCount();
        while ((code = fenrik.Wait(0)) == -1 && GetTickCount() - start < 20000) {
            if (HWND window = helpers_test::TopWindowOf(fenrik.Id(), L"TfrmStartWdBackup", true)) {
                seen.window = true;
                wchar_t text[256]{};
                GetWindowTextW(window, text, 256);
                seen.caption = text;
                for (const wchar_t* note : {L"Start Wardel backup!", L"Wardel is not running!"})
                    if (helpers_test::ChildWithText(window, note)) seen.note = note;
            }
            Sleep(20);
        }
        return seen;
    }

    std::string ProbeLog() { return helpers_test::ReadText(log_); }
    // The probe's log once the posted message has been handled (at most 10 s after Fenrik ended).
    std::string ProbeLogAfterPost() {
        helpers_test::WaitUntil([&] { return ProbeLog().find("WardelForce") != std::string::npos; }, 10000);
        return ProbeLog();
    }

    test::TempDir dir_;
    std::wstring fenrik_;
    std::wstring log_ = dir_.File(L"probe.log");
};

TEST_F(Fenrik, PostsTheForceMessageToARunningWardel) {
    Process probe(Quoted(test::BinaryDir() + L"\\tests\\helpers_wardel_probe.exe") + L" " + Quoted(log_));
    ASSERT_TRUE(helpers_test::WaitUntil([&] { return ProbeLog() == "ready\n"; }, 20000));
    long long code = -1;
    Seen seen = Run(L"", code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(seen.window);
    EXPECT_EQ(seen.caption, L"Start Watchdog backup");
    EXPECT_EQ(seen.note, L"Start Wardel backup!");
    const std::string log = ProbeLogAfterPost();
    // One message, wParam 1, lParam 0.
    ASSERT_EQ(log.rfind("ready\nWardelForce 1 0 ", 0), 0u) << log;
    EXPECT_EQ(log.find("WardelForce", log.find("WardelForce") + 1), std::string::npos) << log;
}

TEST_F(Fenrik, QuietShowsNoWindowAndStillPosts) {
    for (const wchar_t* option : {L" /quiet", L" /q", L" -QUIET"}) {
        test::WriteFileBytes(log_, "");
        Process probe(Quoted(test::BinaryDir() + L"\\tests\\helpers_wardel_probe.exe") + L" " + Quoted(log_));
        ASSERT_TRUE(helpers_test::WaitUntil([&] { return ProbeLog() == "ready\n"; }, 20000));
        long long code = -1;
        Seen seen = Run(option, code);
        EXPECT_EQ(code, 0) << testing::PrintToString(std::wstring(option));
        EXPECT_FALSE(seen.window) << testing::PrintToString(std::wstring(option));
        EXPECT_EQ(ProbeLogAfterPost().rfind("ready\nWardelForce 1 0 ", 0), 0u) << ProbeLog();
        HWND probeWindow = FindWindowW(L"TfrmWardel", nullptr);
        ASSERT_NE(probeWindow, nullptr);
        PostMessageW(probeWindow, WM_CLOSE, 0, 0);
        EXPECT_EQ(probe.Wait(10000), 0);
    }
}

TEST_F(Fenrik, WithoutWardelSaysSoAndEnds) {
    ASSERT_EQ(FindWindowW(L"TfrmWardel", nullptr), nullptr);
    long long code = -1;
    Seen seen = Run(L"", code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(seen.window);
    EXPECT_EQ(seen.note, L"Wardel is not running!");
}

}  // namespace
