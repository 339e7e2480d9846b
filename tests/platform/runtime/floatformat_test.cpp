/*
 * Checks turning floating-point numbers into text and back. Fixed formatting takes a number of
 * decimals, while the shortest form picks its own digits and changes to an exponent for large and
 * small values. Both take the decimal separator from the settings passed in. The shortest form is
 * also read back, and a separate table covers which texts count as numbers at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/format/FloatFormat.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(FormatFixed, RoundsHalfAwayFromZeroAtFifteenDigits) {
    struct Case {
        double value;
        int decimals;
        const wchar_t* text;
    };
    // The value is first taken to 15 significant digits and then rounded, so 0.1 + 0.2 at 17
    // decimals is 0.3 followed by zeros, without binary noise. A result that rounds to zero loses
    // its minus sign, as -0.001 does, and a negative number of decimals counts as 0.
    const Case cases[] = {
        {1.5, 2, L"1.50"},
        {1.005, 2, L"1.01"},   // 1.00499999999999989... in binary, 1.005 at 15 digits
        {0.125, 2, L"0.13"},
        {2.5, 0, L"3"},
        {-1.5, 0, L"-2"},
        {999.995, 2, L"1000.00"},
        {0.005, 2, L"0.01"},
        {0.004, 2, L"0.00"},
        {-0.001, 2, L"0.00"},
        {0, 2, L"0.00"},
        {1234567.891, 1, L"1234567.9"},
        {4.8828125, 3, L"4.883"},
        {1e20, 0, L"100000000000000000000"},
        {0.1 + 0.2, 17, L"0.30000000000000000"},
        {7, -3, L"7"},
    };
    const rtl::FormatSettings fs;
    for (const auto& c : cases) EXPECT_EQ(rtl::FormatFixed(c.value, c.decimals, fs), c.text) << c.value;
}

TEST(FormatFixed, SettingsDecimalSeparatorAndSpecialValues) {
    rtl::FormatSettings fs;
    fs.DecimalSeparator = L',';
    EXPECT_EQ(rtl::FormatFixed(1536.0 / 1024, 2, fs), L"1,50");
    EXPECT_EQ(rtl::FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2, fs), L"NAN");
    EXPECT_EQ(rtl::FormatFixed(-std::numeric_limits<double>::infinity(), 2, fs), L"-INF");

    rtl::FormatSettings de;
    ASSERT_TRUE(rtl::GetLocaleFormatSettings(L"de-DE", de));
    // Fixed format never groups: the German settings have "." for thousands, yet the result is
    // "1234,5".
    EXPECT_EQ(rtl::FormatFixed(1234.5, 1, de), L"1234,5");
}

TEST(FloatToStr, ShortestTextOfFifteenDigitsAndReadBack) {
    struct Case {
        double value;
        const wchar_t* text;
    };
    // Plain notation reaches up to 15 digits before the separator and down to 0.0001; 1e15 and
    // 0.00001 go over to an exponent.
    const Case cases[] = {
        {0, L"0"}, {1, L"1"}, {-2.5, L"-2,5"}, {0.1, L"0,1"}, {0.1 + 0.2, L"0,3"}, {1234.5, L"1234,5"},
        {100, L"100"}, {123456789012345.0, L"123456789012345"}, {1e15, L"1E15"}, {-1.5e20, L"-1,5E20"},
        {0.0001, L"0,0001"}, {0.00001, L"1E-5"}, {-2.5e-7, L"-2,5E-7"}, {1.0 / 3, L"0,333333333333333"},
        {std::numeric_limits<double>::quiet_NaN(), L"NAN"}, {-std::numeric_limits<double>::infinity(), L"-INF"},
    };
    rtl::FormatSettings fs;
    fs.DecimalSeparator = L',';
    for (const Case& c : cases) {
        EXPECT_EQ(rtl::FloatToStr(c.value, fs), c.text) << c.value;
        double back = 0;
        ASSERT_TRUE(rtl::TryStrToFloat(c.text, back, fs)) << test::Narrow(c.text);
        // Texts are compared, not doubles, because 15 digits may not restore every bit: 0.1 + 0.2
        // gives "0,3", which reads back as a slightly different double with the same text. NaN
        // equals nothing, itself included, and needs its own test.
        if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(back));
        else EXPECT_EQ(rtl::FloatToStr(back, fs), c.text);
    }
}

TEST(FloatToStr, ReadsPlainNumbersAndRefusesTheRest) {
    rtl::FormatSettings fs;
    struct Case {
        const wchar_t* text;
        bool ok;
        double value;
    };
    // Blanks around the number and a missing digit on one side of the point are accepted. Thousand
    // separators, hex, values too large for a double and digits outside ASCII, such as U+0661, are
    // refused, and the output then keeps its -99.
    const Case cases[] = {
        {L" 12.5 ", true, 12.5}, {L"+3", true, 3}, {L"-.5", true, -0.5}, {L"7.", true, 7}, {L"1e3", true, 1000},
        {L"2.5E-2", true, 0.025}, {L"", false, 0}, {L".", false, 0}, {L"1,000", false, 0}, {L"1e", false, 0},
        {L"12abc", false, 0}, {L"0x10", false, 0}, {L"1e999", false, 0}, {L"--1", false, 0}, {L"\u0661", false, 0},
    };
    for (const Case& c : cases) {
        double value = -99;
        EXPECT_EQ(rtl::TryStrToFloat(c.text, value, fs), c.ok) << test::Narrow(c.text);
        EXPECT_EQ(value, c.ok ? c.value : -99) << test::Narrow(c.text);
    }
}

}  // namespace
