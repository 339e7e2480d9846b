// Number edits: digit counts, texts per base and width, reading them back with errors, the
// typed-character filter and the range error's message; then real edits under a form: clamping,
// the exit check, OK with Enter and the up/down buttons.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/edits/NumberEd.h"
#include "tests/support/Gui.h"

namespace {

// Checks number edits in two layers. The first tests call the text functions directly with tables
// of cases: digit counts, formatting, reading and the character filter. The later ones put real
// edits on a form, type into them by messages and check the clamped value, the range error and the
// up/down buttons. The form tests build on the same rules, since typed characters pass the filter
// and the text is read back as a number.
TEST(NumberEdText, AutomaticDigitCounts) {
    struct Case {
        TNumMode mode;
        int bits;
        int digits;
    };
    // The counts fit the bits divided by the bits per digit, plus a half, rounded to the nearest
    // whole number. Octal with 24 bits gives 8.5 and so 8, with 9 bits 3.5 and so 4; hex with 63
    // bits gives 16.25 and so 16. For zero-filled decimal a bit is worth about 0.301 digits: 8
    // bits give 2.9 and so 3.
    const Case cases[] = {
        // Widths that are a whole number of digits land on .5: ties go to the even count.
        {nmHex, 32, 8},   {nmHex, 8, 2},     {nmHex, 16, 4},    {nmHex, 64, 16},  {nmHex, 63, 16},
        {nmOctal, 32, 11}, {nmOctal, 24, 8}, {nmOctal, 9, 4},   {nmBin, 32, 32},  {nmBin, 7, 8},
        {nmZeroDec, 32, 10}, {nmZeroDec, 8, 3}, {nmZeroDec, 16, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(AutoNumberDigits(c.mode, c.bits), c.digits) << c.mode << " " << c.bits;
}

TEST(NumberEdText, FormatsPerBaseAndWidth) {
    struct Case {
        std::int64_t value;
        TNumberFormat format;
        const wchar_t* text;
    };
    // An empty format means plain decimal, and hex without a width is padded as for 32 bits.
    // Padding follows the automatic digit count, so 8 bits in octal give three digits. Groups are
    // counted from the right. In bytes mode each byte carries its own prefix and an underscore
    // joins them. A negative value is cut to its width, so -1 in 16 bits is FFFF.
    const Case cases[] = {
        {7, {}, L"7"},
        {-42, {}, L"-42"},
        {10, {.mode = nmHex}, L"$0000000A"},
        {10, {.mode = nmHex, .prefix = false}, L"0000000A"},
        {255, {.mode = nmHex, .bits = 16}, L"$00FF"},
        {8, {.mode = nmOctal, .bits = 8}, L"%010"},
        {5, {.mode = nmBin, .bits = 8}, L"!00000101"},
        {0xABCD, {.mode = nmHex, .bits = 16, .groupDigits = 2}, L"$AB CD"},
        {0x1234, {.mode = nmHex, .bits = 16, .bytes = true}, L"$12_$34"},
        {0x123456789LL, {.mode = nmHex, .bits = 40}, L"$0123456789"},
        {42, {.mode = nmZeroDec, .bits = 16}, L"00042"},
        {1234567, {.groupDigits = 3}, L"1 234 567"},
        {-1, {.mode = nmHex, .bits = 16}, L"$FFFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumberText(c.value, c.format), c.text);
}

TEST(NumberEdText, ReadsTextsAndReportsBadGroups) {
    struct Case {
        const wchar_t* text;
        bool prefix;
        TNumMode input;
        std::int64_t value;
        bool error;
    };
    // With prefix on, a leading $, % or ! chooses hex, octal or binary; with it off, the input
    // mode does. An underscore moves the value up by one byte: $12_$34 is 0x12 * 256 + 0x34. In
    // 1_x the bad second group counts as 0, so 1 * 256 + 0 = 256 comes back together with the
    // error. 3000000000 is above the signed 32-bit maximum of 2147483647 and reads as 0 with an
    // error.
    const Case cases[] = {
        {L"007", true, nmDecimal, 7, false},
        {L" 1 234 ", true, nmDecimal, 1234, false},
        {L"-12", true, nmDecimal, -12, false},
        {L"$0a", true, nmDecimal, 10, false},
        {L"%17", true, nmDecimal, 15, false},
        {L"!101", true, nmDecimal, 5, false},
        {L"ff", false, nmHex, 255, false},
        {L"$12_$34", true, nmDecimal, 0x1234, false},
        {L"3000000000", true, nmDecimal, 0, true},
        {L"12a", true, nmDecimal, 0, true},
        {L"$1G", true, nmDecimal, 0, true},
        {L"%8", true, nmDecimal, 0, true},
        {L"1_x", true, nmDecimal, 256, true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected flag, so a call that fails to set it is noticed.
        bool error = !c.error;
        EXPECT_EQ(ReadNumberText(c.text, c.prefix, c.input, error), c.value) << testing::PrintToString(std::wstring(c.text).size());
        EXPECT_EQ(error, c.error);
    }
    // A sign without digits counts as empty, just like blanks, and reads as 0.
    for (const wchar_t* empty : {L"", L"  ", L"-", L"+"}) {
        bool error = true;
        EXPECT_EQ(ReadNumberText(empty, true, nmDecimal, error), 0);
        EXPECT_TRUE(error) << "an empty text leaves the flag alone";
    }
}

TEST(NumberEdText, AcceptedCharactersPerBase) {
    EXPECT_TRUE(IsNumberChar(L'5', nmDecimal));
    EXPECT_TRUE(IsNumberChar(L'-', nmDecimal));
    EXPECT_FALSE(IsNumberChar(L'F', nmDecimal));
    EXPECT_TRUE(IsNumberChar(L'f', nmHex));
    EXPECT_TRUE(IsNumberChar(L'$', nmHex));
    EXPECT_FALSE(IsNumberChar(L'g', nmHex));
    EXPECT_FALSE(IsNumberChar(L'8', nmOctal));
    EXPECT_FALSE(IsNumberChar(L'2', nmBin));
    EXPECT_TRUE(IsNumberChar(L' ', nmBin));
    // Backspace reaches an edit as a character message too, so a filter that refused it would stop
    // the user from deleting.
    EXPECT_TRUE(IsNumberChar(VK_BACK, nmOctal));
    // U+0661 is a digit in Unicode but not one of 0 to 9; a general Unicode digit test would let
    // it through.
    EXPECT_FALSE(IsNumberChar(L'\u0661', nmDecimal));
}

TEST(NumberEdText, RangeErrorNamesTheLimitsInTheBase) {
    // The limits carry the prefix of their base but no leading zeros: 8 in octal is %10, and 5 in
    // binary is !101.
    EXPECT_EQ(EUserRangeError(1, 65535, nmDecimal).Message(), L"Range check error (1 .. 65535)");
    EXPECT_EQ(EUserRangeError(0, 255, nmHex).Message(), L"Range check error ($0 .. $FF)");
    EXPECT_EQ(EUserRangeError(1, 8, nmOctal).Message(), L"Range check error (%1 .. %10)");
    EXPECT_EQ(EUserRangeError(0, 5, nmBin).Message(), L"Range check error (!0 .. !101)");
    // 64-bit limits stay whole.
    EXPECT_EQ(EUserRangeError(0, 10000000000LL, nmDecimal).Message(), L"Range check error (0 .. 10000000000)");
}

class RangeEditForm : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

ui::FormParams TestForm() {
    ui::FormParams params;
    params.caption = L"Numbers";
    params.clientWidth = 300;
    params.clientHeight = 120;
    params.keyPreview = true;
    return params;
}

// Empties the edit, then sends the text one character at a time so that each one meets the edit's
// filter, which setting the whole text would not do. SendMessage returns after handling, so the
// result can be read at once.
void TypeText(HWND edit, const std::wstring& text) {
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 0);
}

TEST_F(RangeEditForm, ClampsOnWriteAndEqualLimitsSwitchTheRangeOff) {
    ui::Form form(TestForm());
    TRangeEdit edit;
    // No limits are given, so the defaults of 0 and 100 apply and 150 becomes 100.
    edit.Create(form, {.bounds = {10, 10, 80, 21}, .value = 150});
    EXPECT_EQ(edit.Text(), L"100");
    edit.SetValue(-3);
    EXPECT_EQ(edit.Text(), L"0");
    // Raising the minimum also corrects the value already there, from 0 to 5.
    edit.SetMinValue(5);
    EXPECT_EQ(edit.Text(), L"5");
    // Both limits are now 5, which means no range at all rather than one permitted value, so 900
    // stays.
    edit.SetMaxValue(5);
    edit.SetValue(900);
    EXPECT_EQ(edit.Text(), L"900");
    EXPECT_EQ(edit.Value(), 900);
}

TEST_F(RangeEditForm, TypingFiltersCharactersAndPrefixSwitchesTheBase) {
    ui::Form form(TestForm());
    TNumberEdit edit;
    edit.Create(form, {.bounds = {10, 10, 80, 21}});
    // The x is refused. The blank stays in the text but is skipped when the value is read.
    TypeText(edit.Handle(), L"1x2 3");
    EXPECT_EQ(edit.Text(), L"12 3");
    EXPECT_EQ(edit.Value(), 123);
    // The typed $ turns the edit to hex, so f and F pass the filter that would refuse them in
    // decimal. The text keeps the case as typed.
    TypeText(edit.Handle(), L"$fF");
    EXPECT_EQ(edit.Text(), L"$fF");
    EXPECT_EQ(edit.Value(), 255);
}

TEST_F(RangeEditForm, LeavingWithAValueOutOfRangeKeepsTheFocusAndShowsTheError) {
    ui::Form form(TestForm());
    TRangeEdit edit;
    edit.Create(form, {.bounds = {10, 10, 80, 21}, .value = 10});
    ui::Button ok;
    ok.Create(form, {.bounds = {200, 80, 80, 25}, .caption = L"OK", .modalResult = ui::mrOk, .isDefault = true});
    std::wstring shown;
    edit.OnRangeError = [&](const EUserRangeError& e) { shown = e.Message(); };
    form.SetActiveControl(&edit);
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        TypeText(edit.Handle(), L"150");
        ok.SetFocus();
        // The exit check runs through the message queue after the focus change, so messages are
        // processed until the handler has stored the error.
        ui::RunMessageLoop([&] { return !shown.empty(); });
        EXPECT_EQ(shown, L"Range check error (0 .. 100)");
        EXPECT_TRUE(edit.RangeError());
        // The focus is back in the edit and the wrong text is still there to be corrected.
        EXPECT_EQ(GetFocus(), edit.Handle());
        EXPECT_EQ(edit.Text(), L"150");
        // 42 lies within 0 to 100, so this time the edit can be left and the OK button closes the
        // form.
        TypeText(edit.Handle(), L"42");
        test::ClickButton(ok.Handle());
    });
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_EQ(edit.Value(), 42);
    EXPECT_FALSE(edit.RangeError());
}

TEST_F(RangeEditForm, OkWithEnterNeverReturnsAValueOutOfRange) {
    ui::Form form(TestForm());
    TRangeEdit edit;
    edit.Create(form, {.bounds = {10, 10, 80, 21}, .value = 10});
    ui::Button ok;
    ok.Create(form, {.bounds = {200, 80, 80, 25}, .caption = L"OK", .modalResult = ui::mrOk, .isDefault = true});
    form.SetActiveControl(&edit);
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        TypeText(edit.Handle(), L"150");
        // Enter triggers the default button while the focus is still in the edit. The form closes
        // with OK, and the value comes back clamped from 150 to 100.
        test::PressKey(edit.Handle(), VK_RETURN);
    });
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_EQ(edit.Value(), 100);
}

TEST_F(RangeEditForm, UpDownStepsItsEditWithinTheLimits) {
    ui::Form form(TestForm());
    TRangeEdit edit;
    edit.Create(form, {.bounds = {10, 10, 80, 21}, .value = 97, .minValue = 0, .maxValue = 99});
    TNumUpDown upDown;
    upDown.Create(form, {.increment = 2});
    // Attaching places the buttons against the edit's right edge and gives them its height.
    upDown.SetAssociate(&edit);
    EXPECT_EQ(upDown.Left(), edit.Left() + edit.Width());
    EXPECT_EQ(upDown.Height(), edit.Height());
    upDown.UpStep();
    EXPECT_EQ(edit.Text(), L"99");
    // 99 + 2 would be 101, so the step is held at the maximum of 99.
    upDown.UpStep();
    EXPECT_EQ(edit.Text(), L"99");
    int downs = 0;
    upDown.OnDownClick = [&] { ++downs; };
    const int h = upDown.Height();
    // Three pixels above the bottom edge is the lower button, which steps from 99 down to 97. The
    // release is sent as well so that the press is complete.
    SendMessageW(upDown.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, h - 3));
    SendMessageW(upDown.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, h - 3));
    EXPECT_EQ(edit.Text(), L"97");
    EXPECT_EQ(downs, 1);

    TNumUpDown second;
    second.Create(form, {});
    // An edit can have one up/down control; attaching a second one throws.
    EXPECT_THROW(second.SetAssociate(&edit), rtl::Exception);
    upDown.SetAlignButton(TUpDownAlign::Left);
    EXPECT_EQ(upDown.Left(), edit.Left() - upDown.Width());
}

}  // namespace
