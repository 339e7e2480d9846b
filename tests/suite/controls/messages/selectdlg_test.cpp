// The choice dialog under real windows: button rows and their places, pre-selection with the
// check box, the cancel button's answer, bold text width and the layout at 144 DPI.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "suite/controls/messages/SelectDlg.h"
#include "tests/support/Gui.h"

namespace {

class ChoiceDialog : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

// Restricted to the Button class, so a static text with the same wording is not taken. Check boxes
// belong to that class too, which is why the option is found this way as well.
HWND ButtonOf(HWND dialog, const wchar_t* caption) { return test::FindChild(dialog, caption, L"Button"); }

TEST_F(ChoiceDialog, FourAnswersMakeTwoRowsWithTheCancelButtonLast) {
    TSelectDialog dialog;
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        EXPECT_EQ(test::ClientSizeOf(hwnd).cx, 385);
        const RECT a = test::RectIn(ButtonOf(hwnd, L"A"), hwnd);
        const RECT b = test::RectIn(ButtonOf(hwnd, L"B"), hwnd);
        const RECT c = test::RectIn(ButtonOf(hwnd, L"C"), hwnd);
        const RECT d = test::RectIn(ButtonOf(hwnd, L"D"), hwnd);
        const RECT cancel = test::RectIn(ButtonOf(hwnd, L"Cancel"), hwnd);
        // 385 - 330 - 5 = 50, so the three columns start at 50, 160 and 270. Each step of 110 is a
        // button of 105 and a gap of 5.
        const int x0 = 385 - 3 * 110 - 5;
        EXPECT_EQ(a.left, x0);
        EXPECT_EQ(b.left, x0 + 110);
        EXPECT_EQ(c.left, x0 + 220);
        // Rows hold three buttons and the last row is aligned to the right: D takes the second
        // column and Cancel the third, with the first left free.
        EXPECT_EQ(d.left, x0 + 110);
        EXPECT_EQ(cancel.left, x0 + 220);
        EXPECT_EQ(a.right - a.left, 105);
        EXPECT_EQ(a.top, b.top);
        EXPECT_GT(d.top, a.bottom);
        EXPECT_EQ(d.top, cancel.top);
        // A preselection of -1 puts the focus on the cancel button.
        EXPECT_EQ(GetFocus(), ButtonOf(hwnd, L"Cancel"));
        EXPECT_FALSE(dialog.cbOption.Visible());
        // The empty title is replaced by one that fits the message type.
        EXPECT_EQ(test::WindowText(hwnd), L"Confirm");
        test::ClickButton(ButtonOf(hwnd, L"D"));
    });
    // The result is the index of the answer counted from 0, so D gives 3.
    EXPECT_EQ(dialog.Execute(CenterOnMainFormPos, L"", L"Which one?", mtConfirmation, 0, {L"A", L"B", L"C", L"D"}, L"",
                             0, -1, L""),
              3);
    EXPECT_TRUE(dialog.Buttons.empty());
}

// A caption longer than the given width (a translation) widens every button and the dialog.
TEST_F(ChoiceDialog, ALongCaptionWidensTheButtonsToItsText) {
    const std::wstring longCaption = L"Choose another directory";
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        HWND wide = ButtonOf(hwnd, longCaption.c_str());
        ASSERT_TRUE(wide);
        const RECT r = test::RectIn(wide, hwnd);
        HDC dc = GetDC(wide);
        // Measures with the font the button really uses; any other font would give a width that
        // says nothing about this caption. The old font goes back into the DC before it is
        // released.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(wide, WM_GETFONT, 0, 0)));
        SIZE text{};
        GetTextExtentPoint32W(dc, longCaption.c_str(), static_cast<int>(longCaption.size()), &text);
        SelectObject(dc, old);
        ReleaseDC(wide, dc);
        // At least 16 pixels must remain beside the text for the frame and the padding.
        EXPECT_GE(r.right - r.left, text.cx + 16);
        const RECT other = test::RectIn(ButtonOf(hwnd, L"Go on"), hwnd);
        // The short button grows as well, since all buttons of a dialog share one width.
        EXPECT_EQ(other.right - other.left, r.right - r.left);
        EXPECT_LE(test::RectIn(ButtonOf(hwnd, L"Cancel"), hwnd).right, test::ClientSizeOf(hwnd).cx);
        test::ClickButton(ButtonOf(hwnd, L"Go on"));
    });
    // The width of 60 passed here is only a lower bound that the long caption exceeds.
    EXPECT_EQ(ShowSelectDialog(L"Restore", L"Restore?", mtConfirmation, 0, {longCaption, L"Go on"}, L"", 60, 0, L""), 1);
}

// Preselection and result use the same coding: the answer's index, plus 256 if the option is
// ticked. 257 = 256 + 1 ticks the box and focuses "Two"; choosing "Three" gives 256 + 2 = 258.
TEST_F(ChoiceDialog, PreSelectionTicksTheOptionAndFocusesItsButton) {
    test::DialogDriver driver;
    driver.Then([](HWND hwnd) {
        HWND option = ButtonOf(hwnd, L"Keep the folder");
        ASSERT_TRUE(option);
        EXPECT_EQ(SendMessageW(option, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(GetFocus(), ButtonOf(hwnd, L"Two"));
        test::ClickButton(ButtonOf(hwnd, L"Three"));
    });
    EXPECT_EQ(ShowSelectDialog(L"Move", L"Move the files?", mtConfirmation, 0, {L"One", L"Two", L"Three"},
                               L"Keep the folder", 0, 257, L""),
              258);
}

TEST_F(ChoiceDialog, AnswersOfTheLastButtonEscapeAndTheCloseBox) {
    // One row of the table below: what the dialog is opened with, how it is answered and the
    // result expected.
    struct Case {
        const char* name;
        TButtonArray buttons;
        int preSelection;
        bool tick;  // tick the option by hand before answering
        std::function<void(HWND)> act;
        int expected;
    };
    // Builds an action that clicks the button with this caption. It keeps only the pointer, which
    // is enough for string literals because they outlive the dialog.
    const auto press = [](const wchar_t* caption) { return [caption](HWND hwnd) { test::ClickButton(ButtonOf(hwnd, caption)); }; };
    const auto key = [](UINT vk) { return [vk](HWND) { test::PressKey(nullptr, vk); }; };
    // Leaving through the last button, Escape or the close box gives -1, without the 256 of a
    // ticked option. With no other answers the last button becomes answer 0: it and Escape then
    // count as a real answer, and the tick adds 256.
    const Case cases[] = {
        {"escape with the option ticked", {L"One", L"Two"}, 256 + 1, false, key(VK_ESCAPE), -1},
        {"answer with the option ticked", {L"One", L"Two"}, 0, true, press(L"One"), 256},
        {"cancel button", {L"One", L"Two"}, 0, false, press(L"Stop"), -1},
        {"close box", {L"One"}, 0, false, [](HWND hwnd) { PostMessageW(hwnd, WM_CLOSE, 0, 0); }, -1},
        {"only button", {}, 0, false, press(L"Stop"), 0},
        {"only button, option ticked", {}, 0, true, press(L"Stop"), 256},
        {"escape as the only button, option ticked", {}, 0, true, key(VK_ESCAPE), 256},
        {"enter on the pre-selected answer", {L"One", L"Two"}, 1, false, key(VK_RETURN), 1},
    };
    for (const Case& c : cases) {
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            // Sets the check mark directly before the answer; the dialog has to read the box when
            // it closes, not when it opens.
            if (c.tick) SendMessageW(ButtonOf(hwnd, L"Option"), BM_SETCHECK, BST_CHECKED, 0);
            c.act(hwnd);
        });
        EXPECT_EQ(ShowSelectDialog(L"", L"Go on?", mtWarning, 0, c.buttons, L"Option", 0, c.preSelection, L"Stop"),
                  c.expected)
            << c.name;
    }
}

// Index 5 does not exist among three answers. The focus falls to Cancel, so Enter gives -1 and not
// some answer by accident.
TEST_F(ChoiceDialog, PreSelectionBeyondTheAnswersFocusesTheLastButton) {
    test::DialogDriver driver;
    driver.Then([](HWND hwnd) {
        EXPECT_EQ(GetFocus(), ButtonOf(hwnd, L"Cancel"));
        test::PressKey(nullptr, VK_RETURN);
    });
    EXPECT_EQ(ShowSelectDialog(L"", L"Pick", mtInformation, 0, {L"A", L"B", L"C"}, L"", 0, 5, L""), -1);
}

TEST_F(ChoiceDialog, BoldTextGetsAQuarterMoreWidth) {
    // Must be wider than the button row, or the buttons and not the text would set the width of
    // the dialog.
    const std::wstring text = L"A question long enough to be wider than the three buttons below it";
    for (const unsigned style : {0u, static_cast<unsigned>(ui::fsBold)}) {
        TSelectDialog dialog;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            int expected = GetMaxLineWidth(text, dialog.FontHandle());
            // Integer arithmetic that multiplies first: 401 pixels become 2005 / 4 = 501. The text
            // is measured with the dialog's plain font, and the quarter makes room for the bold
            // one.
            if (style) expected = expected * 5 / 4;
            EXPECT_EQ(dialog.stCaption.Width(), expected) << "style " << style;
            // The text starts 50 pixels from the left and leaves 10 on the right. This holds
            // although mtCustom shows no icon.
            EXPECT_EQ(test::ClientSizeOf(hwnd).cx, 50 + expected + 10);
            test::PressKey(nullptr, VK_ESCAPE);
        });
        dialog.Execute(CenterOnMainFormPos, L"", text, mtCustom, style, {L"Yes"}, L"", 0, 0, L"");
        EXPECT_FALSE(dialog.imgIcon.Visible());
    }
}

TEST_F(ChoiceDialog, LayoutScalesAt144Dpi) {
    TSelectDialog dialog;
    RECT window{};
    GetWindowRect(dialog.Handle(), &window);
    // Sent before Execute, so the dialog arranges its buttons with the new DPI already in force.
    SendMessageW(dialog.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&window));
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        // 158 is the button width of 105 times 1.5, rounded up from 157.5. The client width is 105
        // + 474 = 579.
        const int bw = 158, width = 105 + 3 * bw;
        EXPECT_EQ(test::ClientSizeOf(hwnd).cx, width);
        // 579 - 3 * 166 - 8 = 73 is the left edge of the first column.
        const int x0 = width - 3 * (bw + 8) - 8;
        const RECT a = test::RectIn(ButtonOf(hwnd, L"A"), hwnd);
        const RECT cancel = test::RectIn(ButtonOf(hwnd, L"Cancel"), hwnd);
        EXPECT_EQ(a.right - a.left, bw);
        // Index 0 minus two buttons plus three columns gives column 1: 73 + 163 = 236. Cancel
        // follows in column 2 at 73 + 326 = 399.
        EXPECT_EQ(a.left, x0 + (0 - 2 + 3) * (bw + 5));
        EXPECT_EQ(cancel.left, x0 + 2 * (bw + 5));
        EXPECT_EQ(dialog.imlIcons.Size(), 48);
        test::PressKey(nullptr, VK_ESCAPE);
    });
    EXPECT_EQ(dialog.Execute(CenterOnMainFormPos, L"", L"Which?", mtError, 0, {L"A"}, L"", 0, 0, L""), -1);
}

}  // namespace

namespace {

TEST_F(ChoiceDialog, WithAScreenReaderTheQuestionComesFirstInTabOrder) {
    TSelectDialog dialog;
    dialog.ActiveScreenReader = true;  // Wine always reports no screen reader
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        // A static text is normally skipped by the Tab key; with this style it can take the focus
        // and be read out.
        EXPECT_TRUE(GetWindowLongW(dialog.stCaption.Handle(), GWL_STYLE) & WS_TABSTOP);
        // Without a starting control the search returns the first tab stop of the dialog, which
        // must be the question. The option comes next.
        EXPECT_EQ(GetNextDlgTabItem(hwnd, nullptr, FALSE), dialog.stCaption.Handle());
        EXPECT_EQ(GetNextDlgTabItem(hwnd, dialog.stCaption.Handle(), FALSE), dialog.cbOption.Handle());
        test::PressKey(hwnd, VK_ESCAPE);
    });
    EXPECT_EQ(dialog.Execute(CenterOnMainFormPos, L"", L"Delete the folder?", mtWarning, 0, {L"Delete"}, L"Also its files",
                             0, 0, L""),
              -1);
}

}  // namespace
