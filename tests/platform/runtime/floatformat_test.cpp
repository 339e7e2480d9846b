#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/FloatFormat.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(FormatFixed, RoundsHalfAwayFromZeroAtFifteenDigits) {
    struct Case {
        double value;
        int decimals;
        const wchar_t* text;
    };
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
    EXPECT_EQ(rtl::FormatFixed(1234.5, 1, de), L"1234,5");
}

}  // namespace
