// The real kalvo.exe showing its window: in the dark style every control is dark and its text
// readable (the schedule list and its header, the fields, the buttons); its caption names its
// version as the suite's other programs do, three fields of its version resource after the word
// "Version".
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/programs/kalvo/KalvoFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Contrast.h"
#include "tests/support/Gui.h"
#include "tests/support/VersionResource.h"

namespace {

// kalvo.exe with `options`, the fixture's settings and a scheduler double of its own; its
// window once shown.
class RunningKalvo {
public:
    RunningKalvo(test::KalvoFixture& f, const std::wstring& options)
        : process_(L"\"" + f.programDir + L"\\kalvo.exe\" " + options + L"\"/ini:" + f.settingsFile + L"\"",
                   {{L"SUITE_TASK_SCHEDULER", scheduler_.Path()}, {L"SUITE_MSG_JOURNAL", f.messageJournal}},
                   f.dir.Path()) {
        test::WaitForCondition([&] { return (main_ = test::FindProcessWindow(process_.Id(), L"THauptForm")) != nullptr; },
                               60000);
    }
    HWND Main() const { return main_; }
    long long Close() {
        PostMessageW(main_, WM_CLOSE, 0, 0);
        return process_.Wait(60000);
    }

private:
    test::TempDir scheduler_;
    test::ChildProcess process_;
    HWND main_ = nullptr;
};

TEST(KalvoDark, TheWindowLeavesNoControlLightOrUnreadable) {
    test::KalvoFixture f;
    f.WriteSettings({{.name = L"Daily"}, {.name = L"Weekly", .cycles = 4, .steps = 5, .diff = false}});
    RunningKalvo kalvo(f, L"/dark ");
    HWND main = kalvo.Main();
    ASSERT_NE(main, nullptr);
    SetForegroundWindow(main);
    std::vector<std::string> findings;
    // The window is painted within a few seconds of showing.
    test::WaitForCondition([&] { return (findings = test::UnreadableDarkControls(main)).empty(); }, 15000);
    test::SaveScreenshot(test::BinaryDir() + L"\\kalvo-dark.bmp");
    EXPECT_TRUE(findings.empty()) << test::Lines(findings);
    EXPECT_EQ(kalvo.Close(), 0);
}

TEST(KalvoVersion, TheCaptionShowsThreeFieldsOfTheResourcesVersion) {
    test::KalvoFixture f;
    f.WriteSettings({{.name = L"Daily"}});
    const std::wstring version = test::FileVersionOf(f.programDir + L"\\kalvo.exe");
    ASSERT_FALSE(version.empty());
    RunningKalvo kalvo(f, L"");
    ASSERT_NE(kalvo.Main(), nullptr);
    EXPECT_EQ(test::WindowText(kalvo.Main()),
              L"Configure backup schedules - 64-bit (Version " + test::VersionFields(version, 3) + L")");
    EXPECT_EQ(kalvo.Close(), 0);
}

}  // namespace
