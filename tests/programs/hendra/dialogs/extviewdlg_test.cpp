// The settings of the external programs under real windows: OK hands the texts back as typed,
// Cancel keeps the caller's values, and a program picked in the real file-open dialog fills its
// field (a comparison program also sets or empties its options).
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/ui/Application.h"
#include "programs/hendra/dialogs/ExtViewDlg.h"
#include "tests/programs/hendra/dialogs/GroupFrames.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

// Drives the external programs dialog through its real windows. Each test queues its steps in a
// DialogDriver first, because ExecuteExternalViewerDialog returns only once the dialog has closed;
// the steps type into the edits and press the buttons meanwhile. The results are read from the
// three strings passed by reference and from the return value. The application object must be
// initialized before a dialog is opened, so the fixture does that ahead of each test.
class ViewerSettings : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

// The three edits in tab order: viewer, comparison program, options.
std::vector<HWND> Edits(HWND dialog) {
    std::vector<HWND> edits = test::Children(dialog, L"Edit");
    EXPECT_EQ(edits.size(), 3u);
    return edits;
}

// Index 0 gives the first caption-less button and 1 the second, in the order Children returns
// them. A missing button ends in the exception of at() and not in a stray handle.
HWND ButtonWithHint(HWND dialog, int index) {
    // The two select buttons have no caption: the first and second caption-less buttons.
    std::vector<HWND> found;
    for (HWND button : test::Children(dialog, L"Button"))
        if (test::WindowText(button).empty()) found.push_back(button);
    EXPECT_GT(found.size(), static_cast<size_t>(index));
    return found.at(static_cast<size_t>(index));
}

TEST_F(ViewerSettings, OkHandsTheTextsBackAndCancelKeepsTheCallersValues) {
    // Both passes type the same texts, so the button pressed is all that can make the results
    // differ.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        std::wstring view = L"C:\\Tools\\view.exe", comp = L"", opt = L"/x";
        test::DialogDriver driver;
        driver.Then([&](HWND d) {
            EXPECT_EQ(test::WindowText(d), L"Select external programs");
            const auto edits = Edits(d);
            EXPECT_EQ(test::WindowText(edits[0]), L"C:\\Tools\\view.exe");
            EXPECT_EQ(test::WindowText(edits[2]), L"/x");
            // The new texts are chosen to show tampering: an emptied field, a path with a space
            // that must not gain quotes, and options whose leading, double and trailing spaces
            // must survive.
            SetWindowTextW(edits[0], L"");
            SetWindowTextW(edits[1], L"C:\\Program Files\\cmp tool.exe");
            SetWindowTextW(edits[2], L" -a  -b ");
            test::ClickButton(test::FindChild(d, ok ? L"OK" : L"Cancel"));
        });
        EXPECT_EQ(ExecuteExternalViewerDialog(view, comp, opt), ok);
        if (ok) {
            EXPECT_EQ(view, L"");
            EXPECT_EQ(comp, L"C:\\Program Files\\cmp tool.exe");
            EXPECT_EQ(opt, L" -a  -b ");
        } else {
            EXPECT_EQ(view, L"C:\\Tools\\view.exe");
            EXPECT_EQ(comp, L"");
            EXPECT_EQ(opt, L"/x");
        }
    }
}

TEST_F(ViewerSettings, TheControlsInsideEachFrameAreItsOwnAndShowOnTheScreen) {
    std::wstring view, comp, opt;
    test::DialogDriver driver;
    driver.Then([](HWND d) {
        test::PumpMessages();
        // Comparing with an empty list, not just testing for emptiness, makes a failure print the
        // entries that were found.
        EXPECT_EQ(hendra_test::ControlsCoveredByGroupBoxes(d), std::vector<std::string>{});
        EXPECT_EQ(hendra_test::BlankCaptionedControls(d), std::vector<std::string>{});
        test::ClickButton(test::FindChild(d, L"Cancel"));
    });
    EXPECT_FALSE(ExecuteExternalViewerDialog(view, comp, opt));
    EXPECT_TRUE(driver.Done());
}

TEST_F(ViewerSettings, PickedProgramsFillTheFieldsAndTheComparisonOptions) {
    test::TempDir dir;
    // The files have to exist on disk, as the real open dialog is given their full paths.
    for (const wchar_t* name : {L"WinMergeU.exe", L"other.exe", L"viewer.exe"}) test::WriteFileBytes(dir.File(name), "MZ");
    struct Case {
        const wchar_t* program;
        int button;  // 0 viewer, 1 comparison
        std::wstring view, comp, opt;
    };
    // The options field holds "typed" before each pick. WinMergeU.exe replaces it with its own
    // switches, other.exe empties it, and a viewer leaves it as it is, so the last case expects
    // "typed" again.
    const Case cases[] = {
        {L"WinMergeU.exe", 1, L"", dir.File(L"WinMergeU.exe"), L"/e /x /s /u /wl /wr"},
        {L"other.exe", 1, L"", dir.File(L"other.exe"), L""},
        {L"viewer.exe", 0, dir.File(L"viewer.exe"), L"", L"typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.program));
        std::wstring view, comp, opt;
        // Filled by the first step for the second one, which is handed only the open dialog but
        // must also close the settings dialog.
        HWND settings = nullptr;
        test::DialogDriver driver;
        driver
            .Then([&](HWND d) {
                settings = d;
                SetWindowTextW(Edits(d)[2], L"typed");
                test::ClickButton(ButtonWithHint(d, c.button));
            })
            .Then([&](HWND open) {
                // The file name field of the common dialog, then its OK button.
                HWND field = GetDlgItem(open, 0x480);
                if (!field) field = GetDlgItem(open, 0x47c);
                ASSERT_NE(field, nullptr);
                SetWindowTextW(field, dir.File(c.program).c_str());
                test::ClickButton(GetDlgItem(open, IDOK));
                // The settings dialog is confirmed after the open dialog, so that the picked path
                // is already in its field when the texts are handed back.
                test::ClickButton(test::FindChild(settings, L"OK"));
            });
        ASSERT_TRUE(ExecuteExternalViewerDialog(view, comp, opt));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(view, c.view);
        EXPECT_EQ(comp, c.comp);
        EXPECT_EQ(opt, c.opt);
    }
}

}  // namespace
