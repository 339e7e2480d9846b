// The filter dialog under real windows: the three modes and what they enable, OR/AND, regular
// expressions, a refused text (the dialog stays open, the filter keeps its old mode and text),
// Cancel, the mask list editor, and the history in a real UTF-16 settings file whose other keys
// stay as they were.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "platform/runtime/files/MemIniFile.h"
#include "platform/ui/Application.h"
#include "programs/hendra/dialogs/FilterDlg.h"
#include "tests/programs/hendra/dialogs/GroupFrames.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the filter dialog on a TTextFilter set up beforehand, with steps queued in a DialogDriver
// that act while ExecuteFilterDialog is still running, and then compares the filter with what was
// chosen. The settings file and section given to SetFilterDialogIni stay in force between calls,
// so the fixture resets them both before and after each test; otherwise the history of one test
// would show up in the next. Controls are found by their captions, which makes the captions part
// of what is tested.
class FilterDialog : public testing::Test {
protected:
    void SetUp() override {
        ui::App().Initialize();
        SetFilterDialogIni(L"", L"");
    }
    void TearDown() override { SetFilterDialogIni(L"", L""); }
};

HWND Combo(HWND dialog) { return test::Children(dialog, L"ComboBox").at(0); }
// A missing control is recorded as a failure that names the caption, yet the null handle is still
// returned and the step goes on.
HWND Control(HWND dialog, const wchar_t* text) {
    HWND hwnd = test::FindChild(dialog, text);
    EXPECT_NE(hwnd, nullptr) << test::Narrow(text);
    return hwnd;
}
// SendMessageW returns only after the dialog has handled the click, so the next line of a step can
// check its effect at once. Buttons that close the dialog or open another one go through
// test::ClickButton instead.
void Click(HWND dialog, const wchar_t* text) { SendMessageW(Control(dialog, text), BM_CLICK, 0, 0); }
bool IsChecked(HWND dialog, const wchar_t* text) {
    return SendMessageW(Control(dialog, text), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void SetComboText(HWND dialog, const std::wstring& text) { SetWindowTextW(Combo(dialog), text.c_str()); }

// The state the filter is given before the dialog opens.
struct Start {
    bool regular;
    TFilterMode mode;
    std::wstring text;
};

void Prepare(TTextFilter& filter, const Start& start) { filter.Apply(start.regular, start.mode, start.text); }

TEST_F(FilterDialog, ModesOrAndAndRegularExpressionsAsTheUserSetsThem) {
    struct Case {
        const char* name;
        Start start;
        // Runs inside the dialog, with the starting state already shown; the caller presses OK
        // afterwards. The three fields below are what the filter must hold then.
        std::function<void(HWND)> drive;  // before OK
        bool regular;
        TFilterMode mode;
        std::wstring filter;
    };
    const Case cases[] = {
        {"All switches the filter off and keeps its text", {false, fmInclude, L"*.txt"},
         [](HWND d) {
             // The box shows "*" while the filter is off, but that is display only: after OK the
             // filter still holds "*.txt", ready for when it is switched on again.
             Click(d, L"All");
             EXPECT_FALSE(IsWindowEnabled(Combo(d)));
             EXPECT_FALSE(IsWindowEnabled(Control(d, L"Use regular expressions")));
             EXPECT_EQ(test::WindowText(Combo(d)), L"*");
         },
         false, fmOff, L"*.txt"},
        {"an empty text matches all with file-name rules", {false, fmOff, L"*"},
         [](HWND d) {
             // The filter starts switched off, so the box is disabled until a matching mode is
             // chosen. The text emptied below comes back from OK as "*.*".
             EXPECT_FALSE(IsWindowEnabled(Combo(d)));
             Click(d, L"All matching");
             EXPECT_TRUE(IsWindowEnabled(Combo(d)));
             SetComboText(d, L"");
         },
         false, fmInclude, L"*.*"},
        {"AND puts a plus in front, OR takes it away", {false, fmInclude, L"*.jpg|*.png"},
         [](HWND d) {
             // The text has no leading plus, which stands for OR. The plus belongs to the whole
             // list, not to each mask: "*.jpg|*.png" becomes "+*.jpg|*.png" with a single plus.
             EXPECT_TRUE(IsChecked(d, L"OR operation"));
             Click(d, L"AND operation");
             EXPECT_EQ(test::WindowText(Combo(d)), L"+*.jpg|*.png");
             Click(d, L"OR operation");
             EXPECT_EQ(test::WindowText(Combo(d)), L"*.jpg|*.png");
             // Ends on a mode and an operation that both differ from the start, so the result
             // proves that the two choices are kept independently.
             Click(d, L"All not matching");
             Click(d, L"AND operation");
         },
         false, fmExclude, L"+*.jpg|*.png"},
        {"a regular expression disables the list editor and hides OR/AND", {false, fmInclude, L"*"},
         [](HWND d) {
             // The starting "*" is shown as "*.*". It is set back to "*" so that the switch to
             // regular expressions meets the bare star, which it turns into ".".
             EXPECT_EQ(test::WindowText(Combo(d)), L"*.*");
             SetComboText(d, L"*");
             Click(d, L"Use regular expressions");
             EXPECT_EQ(test::WindowText(Combo(d)), L".");
             EXPECT_FALSE(IsWindowEnabled(Control(d, L"Edit expressions")));
             // The button is hidden, not destroyed, so it can still be found by its caption.
             EXPECT_FALSE(IsWindowVisible(Control(d, L"OR operation")));
             SetComboText(d, L"^img_\\d+");
         },
         true, fmInclude, L"^img_\\d+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTextFilter filter(true, true);
        Prepare(filter, c.start);
        test::DialogDriver driver;
        driver.Then([&](HWND d) {
            EXPECT_EQ(test::WindowText(d), L"Filter for filenames");
            c.drive(d);
            test::ClickButton(Control(d, L"OK"));
        });
        ASSERT_TRUE(ExecuteFilterDialog(L"Filter for filenames", L"Backup files", true, true, filter));
        EXPECT_EQ(filter.Regular(), c.regular);
        EXPECT_EQ(filter.Mode(), c.mode);
        EXPECT_EQ(filter.Filter(), c.filter);
    }
}

TEST_F(FilterDialog, RefusedTextKeepsTheDialogOpenAndTheFilterAsItWas) {
    struct Case {
        const char* name;
        bool regular;
        std::wstring text;
        std::wstring example;  // part of the error box's text
    };
    // Each kind of filter is refused with its own example in the message: "[ab" as a plain mask
    // brings up "[ab]*", and "(" as a regular expression brings up "A+[bc].".
    const Case cases[] = {
        {"an unclosed set", false, L"[ab", L"[ab]*"},
        {"an unbalanced bracket", true, L"(", L"A+[bc]."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTextFilter filter(true, true);
        // Starts from a mode and text unlike those entered below, so anything that leaked from the
        // refused choice would be noticed.
        filter.Apply(false, fmExclude, L"*.tmp");
        // Kept for the second step, which receives the error box and must still reach the dialog
        // behind it.
        HWND filterDialog = nullptr;
        test::DialogDriver driver;
        driver
            .Then([&](HWND d) {
                filterDialog = d;
                Click(d, L"All matching");
                if (c.regular) Click(d, L"Use regular expressions");
                SetComboText(d, c.text);
                test::ClickButton(Control(d, L"OK"));
            })
            .Then([&](HWND box) {
                std::wstring shown;
                // The texts of all static controls are joined, so the check does not depend on
                // which of them carries the message.
                for (HWND child : test::Children(box, L"Static")) shown += test::WindowText(child);
                EXPECT_NE(shown.find(L"Invalid filter mask!"), std::wstring::npos) << test::Narrow(shown);
                EXPECT_NE(shown.find(c.example), std::wstring::npos) << test::Narrow(shown);
                // Refused: nothing of the new choice reached the filter.
                EXPECT_EQ(filter.Mode(), fmExclude);
                EXPECT_FALSE(filter.Regular());
                EXPECT_EQ(filter.Filter(), L"*.tmp");
                EXPECT_TRUE(IsWindow(filterDialog));
                // The box goes first; the dialog, still open, then gets the Cancel.
                test::PressKey(box, VK_ESCAPE);
                test::ClickButton(Control(filterDialog, L"Cancel"));
            });
        EXPECT_FALSE(ExecuteFilterDialog(L"Filter", L"Files", true, true, filter));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(filter.Mode(), fmExclude);
        EXPECT_FALSE(filter.Regular());
        EXPECT_EQ(filter.Filter(), L"*.tmp");
        // Exercises the matching as well as the stored text: under fmExclude with "*.tmp",
        // keep.txt passes and drop.tmp does not.
        EXPECT_TRUE(filter.MatchesFilter(L"keep.txt"));
        EXPECT_FALSE(filter.MatchesFilter(L"drop.tmp"));
    }
}

TEST_F(FilterDialog, TheControlsInsideTheFrameAreItsOwnAndShowOnTheScreen) {
    TTextFilter filter(true, true);
    test::DialogDriver driver;
    driver.Then([](HWND d) {
        test::PumpMessages();
        EXPECT_EQ(hendra_test::ControlsCoveredByGroupBoxes(d), std::vector<std::string>{});
        EXPECT_EQ(hendra_test::BlankCaptionedControls(d), std::vector<std::string>{});
        // Escape sent to the box leaves the dialog as Cancel does, hence the false result below.
        test::PressKey(Combo(d), VK_ESCAPE);
    });
    EXPECT_FALSE(ExecuteFilterDialog(L"Filter", L"Files", true, true, filter));
    EXPECT_TRUE(driver.Done());
}

TEST_F(FilterDialog, CancelChangesNothing) {
    TTextFilter filter(true, true);
    filter.Apply(false, fmInclude, L"*.txt");
    test::DialogDriver driver;
    driver.Then([](HWND d) {
        // Mode, kind and text are all changed, so each of the three checks after Escape has
        // something to detect.
        Click(d, L"All not matching");
        Click(d, L"Use regular expressions");
        SetComboText(d, L"x+");
        test::PressKey(Combo(d), VK_ESCAPE);
    });
    EXPECT_FALSE(ExecuteFilterDialog(L"Filter", L"Files", true, true, filter));
    EXPECT_EQ(filter.Mode(), fmInclude);
    EXPECT_FALSE(filter.Regular());
    EXPECT_EQ(filter.Filter(), L"*.txt");
}

TEST_F(FilterDialog, ListEditorShowsTheSingleMasks) {
    TTextFilter filter(true, true);
    // The leading plus marks AND and is no part of the first mask: the editor must list "a.*" and
    // "b.*", and after both OKs the text must be "+a.*|b.*" again.
    filter.Apply(false, fmInclude, L"+a.*|b.*");
    std::vector<std::wstring> shown;
    test::DialogDriver driver;
    HWND filterDialog = nullptr;
    driver
        .Then([&](HWND d) {
            filterDialog = d;
            EXPECT_TRUE(IsChecked(d, L"AND operation"));
            test::ClickButton(Control(d, L"Edit expressions"));
        })
        .Then([&](HWND list) {
            HWND box = test::Children(list, L"ListBox").at(0);
            const int count = static_cast<int>(SendMessageW(box, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                // LB_GETTEXT takes no buffer size, so the buffer must hold the longest mask and
                // its terminating null; "a.*" needs four characters.
                wchar_t text[256] = {};
                SendMessageW(box, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                shown.push_back(text);
            }
            // The list editor sits on top of the filter dialog and is closed first; only then does
            // the filter dialog get its OK.
            test::ClickButton(Control(list, L"OK"));
            test::ClickButton(Control(filterDialog, L"OK"));
        });
    ASSERT_TRUE(ExecuteFilterDialog(L"Filter", L"Files", true, true, filter));
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"a.*", L"b.*"}));
    EXPECT_EQ(filter.Filter(), L"+a.*|b.*");
}

// The filter box is a plain edit field while there is no earlier text to pick (the current
// text alone is no history), and a drop-down box once there is.
TEST_F(FilterDialog, TheFilterBoxDropsDownOnlyWithAHistory) {
    test::TempDir dir;
    const std::wstring ini = dir.File(L"Hendra.ini");
    // U+FEFF is the byte order mark, stored as FF FE in the little-endian file. The hex escape
    // ends at "[", which is no hex digit.
    const std::wstring content = L"\xFEFF[FileFilter]\r\nHistory0=*.log\r\n";
    // The characters are written as raw bytes; a wchar_t takes two bytes on Windows, hence the
    // size times 2.
    test::WriteFileBytes(ini, std::string(reinterpret_cast<const char*>(content.data()), content.size() * 2));
    struct Case {
        const wchar_t* iniName;
        LONG style;
    };
    for (const Case& c : {Case{L"", CBS_SIMPLE}, Case{ini.c_str(), CBS_DROPDOWN}}) {
        SetFilterDialogIni(c.iniName, c.iniName[0] ? L"FileFilter" : L"");
        TTextFilter filter(true, true);
        filter.Apply(false, fmInclude, L"*.jpg");
        // Neither -1 is a value the checks accept, so a step that never ran cannot pass for a
        // plain field with no entries.
        LONG style = -1;
        LRESULT entries = -1;
        std::wstring text;
        test::DialogDriver driver;
        driver.Then([&](HWND d) {
            // The low two bits of the window style hold the combo box kind: CBS_SIMPLE is 1 and
            // CBS_DROPDOWN is 2. The mask removes all other style bits before the comparison.
            style = GetWindowLongW(Combo(d), GWL_STYLE) & 3;
            entries = SendMessageW(Combo(d), CB_GETCOUNT, 0, 0);
            text = test::WindowText(Combo(d));
            test::PressKey(Combo(d), VK_ESCAPE);
        });
        EXPECT_FALSE(ExecuteFilterDialog(L"Filter", L"Files", true, true, filter));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(style, c.style) << test::Narrow(c.iniName);
        // A plain field lists nothing; the drop-down lists the current text above the history.
        EXPECT_EQ(entries, c.style == CBS_SIMPLE ? 0 : 2) << test::Narrow(c.iniName);
        EXPECT_EQ(text, L"*.jpg") << test::Narrow(c.iniName);
    }
}

TEST_F(FilterDialog, HistoryComesFromTheSettingsFileAndOnlyItsKeysAreWritten) {
    test::TempDir dir;
    const std::wstring ini = dir.File(L"Hendra.ini");
    // History1 is empty on purpose: the gap must neither appear as a blank entry nor hide History2
    // behind it. The keys of [Other] and the filter's own keys are there to show that they survive
    // the writing.
    const std::wstring content =
        L"\xFEFF[FileFilter]\r\nRegular=0\r\nFilterMode=2\r\nFilter=*.tmp\r\nHistory0=+a*|b*\r\nHistory1=\r\n"
        L"History2=*.log\r\n[Other]\r\nKey=Value\r\n";
    test::WriteFileBytes(ini, std::string(reinterpret_cast<const char*>(content.data()), content.size() * 2));
    SetFilterDialogIni(ini, L"FileFilter");

    TTextFilter filter(true, true);
    // Differs from the mode and text in the file, to show that the dialog starts from the filter
    // it is passed and takes just the history from the file.
    filter.Apply(false, fmInclude, L"*.txt");
    std::vector<std::wstring> items;
    test::DialogDriver driver;
    driver.Then([&](HWND d) {
        HWND combo = Combo(d);
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[256] = {};
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        EXPECT_TRUE(IsChecked(d, L"OR operation"));
        // The user picks "+a*|b*" from the drop-down list; the box tells its parent.
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
        // The plus at the start of the picked text has to switch the buttons from OR to AND.
        EXPECT_TRUE(IsChecked(d, L"AND operation"));
        EXPECT_EQ(test::WindowText(combo), L"+a*|b*");
        test::ClickButton(Control(d, L"OK"));
    });
    ASSERT_TRUE(ExecuteFilterDialog(L"Filter", L"Files", true, true, filter));
    EXPECT_EQ(items, (std::vector<std::wstring>{L"*.txt", L"+a*|b*", L"*.log"}));
    // OK completes masks that have no extension: "a*" becomes "a*.*" and "b*" becomes "b*.*",
    // while the leading plus stays.
    EXPECT_EQ(filter.Filter(), L"+a*.*|b*.*");

    const std::string bytes = test::ReadFileBytes(ini);
    ASSERT_GE(bytes.size(), 2u);
    // The rewritten file must still begin with the UTF-16 byte order mark.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    // Reads the file anew from disk. The default "-" occurs nowhere as a value, so a missing key
    // can be told from an empty one.
    rtl::MemIniFile written(ini);
    // The filter's own keys are the settings writer's: the dialog leaves them alone.
    EXPECT_EQ(written.ReadString(L"FileFilter", L"Regular", L"-"), L"0");
    EXPECT_EQ(written.ReadString(L"FileFilter", L"FilterMode", L"-"), L"2");
    EXPECT_EQ(written.ReadString(L"FileFilter", L"Filter", L"-"), L"*.tmp");
    EXPECT_EQ(written.ReadString(L"Other", L"Key", L"-"), L"Value");
    // The accepted text comes first, then the text the filter had before, then the old entries
    // with the blank one dropped. "+a*|b*" stays beside its completed form because the two texts
    // differ. That makes four entries, numbered without gaps, so History4 must be missing.
    const std::vector<std::wstring> history{L"+a*.*|b*.*", L"*.txt", L"+a*|b*", L"*.log"};
    for (size_t i = 0; i < history.size(); ++i)
        EXPECT_EQ(written.ReadString(L"FileFilter", L"History" + std::to_wstring(i), L"-"), history[i]);
    EXPECT_EQ(written.ReadString(L"FileFilter", L"History4", L"-"), L"-");
}

}  // namespace
