// The password dialogs under real windows: answers, Skip and Cancel, the AES choice, the prompt's
// size, entries refused on OK (length, repeat, characters the ANSI code page lacks) and the
// quality shown while typing.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/ui/Application.h"
#include "suite/controls/passwords/NewPwdDlg.h"
#include "suite/controls/passwords/PwdDlg.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

class PasswordDialogs : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

// Replaces the whole entry at once. A single-line edit still reports the change to its parent, so
// whatever follows the typing, such as the quality, is up to date when the call returns.
void Type(ui::Edit& edit, const std::wstring& text) { SetWindowTextW(edit.Handle(), text.c_str()); }

// A step for the message box that refuses an entry: checks its text and closes it.
std::function<void(HWND)> ExpectMessage(const std::wstring& text) {
    // The text is captured by value because the step may run long after the caller's string has
    // gone.
    return [text](HWND box) {
        EXPECT_TRUE(test::FindChild(box, text)) << test::Narrow(text);
        test::PressKey(box, VK_ESCAPE);
    };
}

TEST_F(PasswordDialogs, OkReturnsTheEntryAndTheKeyLength) {
    TPasswordDialog dialog;
    std::wstring pwd = L"old";
    // The number stands for the choice of key length: 2 checks the 256 button, 1 is what comes
    // back for 128, and 0 checks the automatic choice.
    int encMode = 2;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_TRUE(dialog.rbEnc256.Checked());
        EXPECT_FALSE(dialog.btnSkip.Visible());
        EXPECT_EQ(GetFocus(), dialog.edtPwd.Handle());
        Type(dialog.edtPwd, L"secret");
        // Sent, so the choice has changed before Enter confirms the dialog.
        SendMessageW(dialog.rbEnc128.Handle(), BM_CLICK, 0, 0);
        test::PressKey(dialog.edtPwd.Handle(), VK_RETURN);
    });
    // The first flag asks for the Skip button and the second for the key length group, which is
    // why Skip is hidden here while the choice can be used.
    EXPECT_EQ(dialog.Execute(CenterOnMainFormPos, L"Task", L"Password of the task:", false, true, pwd, encMode), ui::mrOk);
    EXPECT_EQ(pwd, L"secret");
    EXPECT_EQ(encMode, 1);
}

TEST_F(PasswordDialogs, SkipAndCancelLeaveThePassword) {
    for (const bool skip : {true, false}) {
        // Both start values are recognisable, and 7 is no valid choice, so any write on the way
        // out would show.
        std::wstring pwd = L"old";
        int encMode = 7;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            SetWindowTextW(test::Children(hwnd, L"Edit").front(), L"typed");
            if (skip)
                test::ClickButton(test::FindChild(hwnd, L"Skip"));
            else
                test::PressKey(nullptr, VK_ESCAPE);
        });
        // Skip has an answer of its own, mrYes, so a caller can tell it from Cancel although
        // neither hands over the typed text.
        EXPECT_EQ(InputPassword(CenterOnMainFormPos, L"T", L"P", true, false, pwd, encMode),
                  skip ? ui::mrYes : ui::mrCancel);
        EXPECT_EQ(pwd, L"old");
        EXPECT_EQ(encMode, 7);
    }
}

TEST_F(PasswordDialogs, KeyLengthGroupAndPromptSizeTheForm) {
    std::wstring pwd;
    int encMode = 0;
    const std::wstring prompt = L"First line\r\nA second line that is very much wider than the dialog's design width of "
                                L"five hundred and twenty-six pixels\r\nThird";
    // Measured in a first dialog with the group and a one-line prompt, and kept outside its block
    // as the yardstick for the second dialog.
    int withGroup = 0, topWithGroup = 0;
    {
        TPasswordDialog dialog;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            withGroup = test::ClientSizeOf(hwnd).cy;
            topWithGroup = dialog.pnTop.Height();
            EXPECT_TRUE(dialog.rbEncAuto.Checked());
            EXPECT_TRUE(dialog.gbEncrypt.Visible());
            test::PressKey(nullptr, VK_ESCAPE);
        });
        dialog.Execute(CenterOnMainFormPos, L"T", L"One line", false, true, pwd, encMode);
    }
    TPasswordDialog dialog;
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        EXPECT_FALSE(dialog.gbEncrypt.Visible());
        // Without the group the form loses Hgt and gains what the longer prompt adds to the top
        // panel. If the first form were 250 high, Hgt 60 and the panel 30 taller, 250 - 60 + 30 =
        // 220 would be expected.
        EXPECT_EQ(test::ClientSizeOf(hwnd).cy, withGroup - dialog.Hgt + (dialog.pnTop.Height() - topWithGroup));
        const int w = GetMaxLineWidth(prompt, dialog.lblPrompt.FontHandle());
        EXPECT_EQ(dialog.lblPrompt.Width(), w);
        // The widest line decides the width, with the label's left margin repeated on the right.
        EXPECT_EQ(test::ClientSizeOf(hwnd).cx, w + 2 * dialog.lblPrompt.Left());
        EXPECT_GT(dialog.lblPrompt.Height(), 3 * 10);
        test::PressKey(nullptr, VK_ESCAPE);
    });
    dialog.Execute(CenterOnMainFormPos, L"T", prompt, false, false, pwd, encMode);
}

TEST_F(PasswordDialogs, AnsiEntryOutsideTheCodePageIsRefusedAndTheDialogStaysOpen) {
    TPasswordDialog dialog;
    // A narrow string selects the overload that has to convert the entry to the ANSI code page;
    // the wide one has no such limit.
    std::string pwd = "kept";
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        Type(dialog.edtPwd, L"pass\u65E5");
        test::ClickButton(dialog.OKBtn.Handle());
    });
    // This step belongs to the refusal box. The password dialog is still open behind it, so the
    // better entry is typed and confirmed from here.
    driver.Then([&](HWND box) {
        ExpectMessage(L"The password contains characters that cannot be used here. Please enter another password.")(box);
        EXPECT_TRUE(IsWindowVisible(dialog.Handle()));
        Type(dialog.edtPwd, L"Passw\u00F6rt");
        test::ClickButton(dialog.OKBtn.Handle());
    });
    EXPECT_EQ(dialog.Execute(CenterOnMainFormPos, L"T", L"P", false, pwd), ui::mrOk);
    // The umlaut must arrive as the single byte F6, as in Windows-1252, so the test relies on a
    // Western code page. The escape ends before "r", which is no hex digit.
    EXPECT_EQ(pwd, "Passw\xF6rt");
}

TEST_F(PasswordDialogs, NewPasswordRefusesShortAndDifferentEntries) {
    TNewPwdDialog dialog;
    std::wstring pwd = L"start";
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // The flag before the length is false, so the old password is neither shown nor offered
        // with a button to reveal it.
        EXPECT_EQ(dialog.edtPwd.Text(), L"");
        EXPECT_FALSE(dialog.btnShow.Visible());
        // Both fields agree, so only the length, 5 of 8 characters, can be the reason for the
        // refusal.
        Type(dialog.edtPwd, L"abcde");
        Type(dialog.edtRepPwd, L"abcde");
        test::ClickButton(dialog.OKBtn.Handle());
    });
    driver.Then([&](HWND box) {
        ExpectMessage(L"Minimum length of password is 8 characters")(box);
        // Ten characters pass the length check and differ only in the last one, which leaves the
        // repeat as the only fault.
        Type(dialog.edtPwd, L"abcdefghij");
        Type(dialog.edtRepPwd, L"abcdefghiX");
        test::ClickButton(dialog.OKBtn.Handle());
    });
    driver.Then([&](HWND box) {
        ExpectMessage(L"Passwords do not match!")(box);
        Type(dialog.edtRepPwd, L"abcdefghij");
        test::ClickButton(dialog.OKBtn.Handle());
    });
    ASSERT_TRUE(dialog.Execute(CenterOnMainFormPos, L"New", pwd, true, false, 8));
    EXPECT_EQ(pwd, L"abcdefghij");
}

TEST_F(PasswordDialogs, NewPasswordAcceptsTwoEmptyFieldsAndShortEntriesWithoutRepeat) {
    for (const bool confirm : {true, false}) {
        TNewPwdDialog dialog;
        std::wstring pwd = L"start";
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            if (!confirm) {
                EXPECT_FALSE(dialog.paConfirm.Visible());
                Type(dialog.edtPwd, L"Aa1!");
                EXPECT_EQ(dialog.Quality(), 0) << "shorter than the minimum";
                Type(dialog.edtPwd, L"Aa1!Aa1!");
                EXPECT_GT(dialog.Quality(), 38);
                // Three characters are accepted although the minimum is 8: without the repeat
                // field the minimum lowers the quality shown but does not refuse the entry.
                Type(dialog.edtPwd, L"abc");
            } else {
                EXPECT_TRUE(dialog.paConfirm.Visible());
                EXPECT_EQ(test::ClientSizeOf(hwnd).cy, dialog.paPwd.Height() + dialog.paBottom.Height() +
                                                           dialog.paConfirm.Height());
            }
            // With the repeat field both entries are still empty at this point, and two empty
            // fields count as a deliberate choice of no password.
            test::PressKey(dialog.edtPwd.Handle(), VK_RETURN);
        });
        ASSERT_TRUE(dialog.Execute(CenterOnMainFormPos, L"New", pwd, confirm, false, 8));
        EXPECT_EQ(pwd, confirm ? L"" : L"abc");
    }
}

TEST_F(PasswordDialogs, ShowButtonUnmasksBothFieldsAndStartsWithThePassword) {
    TNewPwdDialog dialog;
    std::wstring pwd = L"Aa1!";
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_EQ(dialog.edtPwd.Text(), L"Aa1!");
        EXPECT_EQ(dialog.Quality(), 38);
        // The entry gives up 1.2 times the button's width to make room for it: a button of 30
        // pixels shortens the field by 36.
        EXPECT_EQ(dialog.edtPwd.Width(), dialog.edtRepPwd.Width() - MulDiv(dialog.btnShow.Width(), 12, 10));
        EXPECT_EQ(SendMessageW(dialog.edtPwd.Handle(), EM_GETPASSWORDCHAR, 0, 0), L'*');
        // Button down and up at the same point make one click, which leaves the button pressed in
        // and the fields unmasked.
        SendMessageW(dialog.btnShow.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(dialog.btnShow.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_TRUE(dialog.btnShow.Down());
        EXPECT_EQ(SendMessageW(dialog.edtPwd.Handle(), EM_GETPASSWORDCHAR, 0, 0), 0);
        EXPECT_EQ(SendMessageW(dialog.edtRepPwd.Handle(), EM_GETPASSWORDCHAR, 0, 0), 0);
        test::PressKey(nullptr, VK_ESCAPE);
    });
    // Escape gives false and the caller's password stays, even though the dialog was filled with
    // it.
    EXPECT_FALSE(dialog.Execute(CenterOnMainFormPos, L"New", pwd, false, true, 4));
    EXPECT_EQ(pwd, L"Aa1!");
}

TEST(QualityBar, HalfQualityShowsTheRedToYellowHalfAndTheBackground) {
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    // Made for the screen, not for the new memory DC, which still holds a monochrome bitmap and
    // would yield one without colours.
    const HBITMAP bmp = CreateCompatibleBitmap(screen, 236, 21);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(dc, bmp);
    const RECT r{0, 0, 236, 21};
    const COLORREF back = RGB(240, 240, 240);
    DrawQualityBar(dc, back, RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 128, 0), r, 50);
    // At 50 the coloured part covers 118 of 236 pixels. Green climbs by about 255 / 118 = 2.16 per
    // pixel, giving 2 at x = 1 and 253 at x = 117, while x = 200 is already background and x = 0
    // belongs to the black frame.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 2, 0));
    EXPECT_EQ(GetPixel(dc, 117, 1), RGB(255, 253, 0));
    EXPECT_EQ(GetPixel(dc, 200, 2), back);
    EXPECT_EQ(GetPixel(dc, 0, 10), RGB(0, 0, 0));
    // The bitmap has to leave the DC first, because GDI does not delete a bitmap that is still
    // selected.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

}  // namespace
