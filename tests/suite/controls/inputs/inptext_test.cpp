// The text input dialogs under real windows: caption and width, the history handed in and out,
// Enter and Escape, the character table and its hex field, and the plain line dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/ui/Application.h"
#include "suite/controls/inputs/CharTableDlg.h"
#include "suite/controls/inputs/InpText.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

using Texts = std::vector<std::wstring>;

// Opens the text input dialogs modally and answers them from scripted steps. Each dialog call
// blocks until its window closes, so a test first gives a DialogDriver the step that fills in the
// field and presses a key, and then calls the dialog. When the call returns, the test compares the
// result, the text and, where there is one, the history. The character table is tested both from
// inside a dialog and by itself.
class InputDialogs : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

// The edit field of a dialog (the combo box's own edit for the history dialog).
HWND FieldOf(HWND dialog) {
    const auto edits = test::Children(dialog, L"Edit");
    EXPECT_FALSE(edits.empty());
    // The check above records a failure but does not end the function, so the empty case is
    // handled before taking the first edit.
    return edits.empty() ? nullptr : edits.front();
}

TEST_F(InputDialogs, EmptyTitleKeepsTheCaptionAndLongTextsWidenTheForm) {
    const std::wstring longText(120, L'W');
    // The short text must leave the client width at 311, while 120 wide letters must make it grow.
    for (const std::wstring& start : {std::wstring(L"short"), longText}) {
        std::wstring text = start;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            EXPECT_EQ(test::WindowText(hwnd), L"Edit text");
            if (start == longText)
                EXPECT_GT(test::ClientSizeOf(hwnd).cx, 311);
            else
                EXPECT_EQ(test::ClientSizeOf(hwnd).cx, 311);
            // The fourth argument of InputText is false here, which keeps the character table
            // button hidden.
            EXPECT_FALSE(IsWindowVisible(test::FindChild(hwnd, L"Character table")));
            EXPECT_EQ(test::WindowText(FieldOf(hwnd)), start);
            test::PressKey(FieldOf(hwnd), VK_ESCAPE);
        });
        // The empty title leaves the dialog's own caption, and Escape returns false with the text
        // untouched.
        EXPECT_FALSE(InputText(CenterOnMainFormPos, L"", L"Name:", false, text));
        EXPECT_EQ(text, start);
    }
}

TEST_F(InputDialogs, AnswerMovesToTheTopOfTheHistory) {
    Texts history{L"one", L"two", L"three"};
    std::wstring text;
    test::DialogDriver driver;
    driver.Then([](HWND hwnd) {
        SetWindowTextW(FieldOf(hwnd), L"TWO");
        test::PressKey(FieldOf(hwnd), VK_RETURN);
    });
    ASSERT_TRUE(InputTextWithHistory(CenterOnMainFormPos, L"Server", L"Name:", false, L"", &history, false, text));
    EXPECT_EQ(text, L"TWO");
    // TWO matches two without regard to case: the old entry goes, and the new spelling takes the
    // top.
    EXPECT_EQ(history, (Texts{L"TWO", L"one", L"three"}));

    Texts full;
    // Fifteen entries, e0 to e14, fill the history, so adding one more pushes out e14 and e13
    // becomes the last.
    for (int i = 0; i < 15; ++i) full.push_back(L"e" + std::to_wstring(i));
    test::DialogDriver second;
    second.Then([](HWND hwnd) {
        SetWindowTextW(FieldOf(hwnd), L"new");
        test::PressKey(FieldOf(hwnd), VK_RETURN);
    });
    ASSERT_TRUE(InputTextWithHistory(CenterOnMainFormPos, L"", L"", false, L"", &full, false, text));
    EXPECT_EQ(full.size(), 15u);
    EXPECT_EQ(full.front(), L"new");
    EXPECT_EQ(full.back(), L"e13");
}

TEST_F(InputDialogs, TypingCompletesFromTheHistoryAndBackspaceKeepsWhatWasTyped) {
    Texts history{L"Beta", L"alpha", L"alphabet"};
    std::wstring text;
    std::vector<std::pair<std::wstring, DWORD>> seen;  // the field and where its selection starts
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        HWND field = FieldOf(hwnd);
        // Types one character and records the field's text with the start of the selection. The
        // selection must reach the end of the text, since the filled-in rest is what stays
        // selected.
        const auto type = [&](wchar_t c) {
            SendMessageW(field, WM_CHAR, c, 1);
            DWORD start = 0, end = 0;
            SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(field)));
            seen.emplace_back(test::WindowText(field), start);
        };
        type(L'b');
        // Starts afresh: without this, the a would replace the selected rest of Beta and give Ba.
        SetWindowTextW(field, L"");
        // The a is completed to alpha, which stands before alphabet in the history. Backspace
        // deletes the selected pha and leaves al without completing it again, so z gives alz.
        for (wchar_t c : {L'a', L'l', L'\b', L'z'}) type(c);
        test::PressKey(field, VK_RETURN);
    });
    ASSERT_TRUE(InputTextWithHistory(CenterOnMainFormPos, L"", L"Name:", false, L"", &history, false, text));
    const std::vector<std::pair<std::wstring, DWORD>> expected{
        {L"Beta", 1},  // completed: the entry as written, its rest selected
        {L"alpha", 1},  // typing replaces the filled-in rest
        {L"alpha", 2},
        {L"al", 2},  // Backspace removes the filled-in rest only
        {L"alz", 3}};  // no entry starts so: nothing filled in
    // Ends the test on a different count, because the loop below indexes both vectors together.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << i;
    EXPECT_EQ(text, L"alz");
}

TEST_F(InputDialogs, CharacterTableAppendsTheChosenCharacterAtTheEnd) {
    struct Case {
        const char* name;
        std::function<void(HWND table)> inTable;
        std::wstring expected;
    };
    const auto select = [](HWND table) { test::ClickButton(test::FindChild(table, L"Select")); };
    const Case cases[] = {
        {"hex E9 and Select",
         [&](HWND table) {
             SetWindowTextW(test::Children(table, L"Edit").front(), L"E9");
             select(table);
         },
         L"Caf\u00E9"},
        {"invalid hex keeps the selection",
         [&](HWND table) {
             HWND hex = test::Children(table, L"Edit").front();
             SetWindowTextW(hex, L"41");
             // Neither 1G, which is not hex, nor 100, which is one past FF, moves the selection,
             // so Select still returns 41, the letter A.
             SetWindowTextW(hex, L"1G");
             SetWindowTextW(hex, L"100");
             select(table);
         },
         L"CafA"},
        {"cancel", [](HWND table) { test::PressKey(table, VK_ESCAPE); }, L"Caf"},
        {"code 0 appends nothing",
         [&](HWND table) {
             SetWindowTextW(test::Children(table, L"Edit").front(), L"0");
             select(table);
         },
         L"Caf"},
    };
    for (const Case& c : cases) {
        // The dialog is an object here, so that the steps can reach its field and buttons by
        // handle.
        TInputTextDialog dialog;
        std::wstring text = L"Caf";
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            // Puts the caret at the start of the text, so a character inserted at the caret would
            // show up in front of Caf instead of after it.
            SendMessageW(dialog.TextFeld.Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, 0));
            test::ClickButton(dialog.CharTabBtn.Handle());
        });
        // The second step gets the next window to open, which is the table called up by the button
        // click above.
        driver.Then([&](HWND table) {
            EXPECT_EQ(test::WindowText(table), L"Character table");
            c.inTable(table);
            // Waits in the queue until the table has closed.
            test::ClickButton(dialog.OKBtn.Handle());
        });
        ASSERT_TRUE(dialog.Execute(CenterOnMainFormPos, L"T", L"Text:", true, L"", text)) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST_F(InputDialogs, DoubleClickInTheTableSelectsTheCell) {
    test::DialogDriver driver;
    int result = -1;
    driver.Then([&](HWND table) {
        HWND grid = test::Children(table, L"SuiteCharGrid").front();
        // Row 5, column 2: code 4 x 16 + 1 = 0x41.
        SendMessageW(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2 * 20 + 5, 5 * 20 + 5));
    });
    result = SelectTableChar(CenterOnMainFormPos, L"Tahoma");
    EXPECT_EQ(result, 0x41);
}

TEST_F(InputDialogs, LineDialogAnswersAndCancels) {
    std::wstring text = L"start";
    test::DialogDriver driver;
    driver.Then([](HWND hwnd) {
        EXPECT_EQ(test::WindowText(hwnd), L"Add item");
        EXPECT_TRUE(test::FindChild(hwnd, L"Entry:"));
        // Confirming an emptied field must return true with an empty text, which keeps it apart
        // from cancelling.
        SetWindowTextW(FieldOf(hwnd), L"");
        test::PressKey(FieldOf(hwnd), VK_RETURN);
    });
    ASSERT_TRUE(InputLine(CenterOnMainFormPos, L"Add item", L"Entry:", text));
    EXPECT_EQ(text, L"") << "an empty text is an answer";
    text = L"kept";
    test::DialogDriver second;
    second.Then([](HWND hwnd) {
        SetWindowTextW(FieldOf(hwnd), L"other");
        test::PressKey(FieldOf(hwnd), VK_ESCAPE);
    });
    EXPECT_FALSE(InputLine(CenterOnMainFormPos, L"", L"", text));
    // Escape drops what was typed and leaves the caller's text alone.
    EXPECT_EQ(text, L"kept");
}

}  // namespace
