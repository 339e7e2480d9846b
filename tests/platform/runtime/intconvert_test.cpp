/*
 * Tests reading integers from text in decimal and hex, for 64-bit and 32-bit results. The Try
 * forms report failure by their return value, StrToIntDef falls back to a given number, and the
 * strict form raises an error quoting the text. The main concern is the edge of each range, where
 * decimal and hex follow different rules.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/format/IntConvert.h"

namespace {

struct Case {
    const wchar_t* text;
    bool ok;
    std::int64_t value;
};

TEST(IntConvert, Int64Table) {
    // Decimal must fit the signed range, but hex fills the bit pattern: sixteen F digits give -1,
    // and only a 65th bit is too much. A sign may precede the hex prefix, so "-$10" is -16. Blanks
    // are accepted before the number, not after it.
    const Case cases[] = {
        {L"0", true, 0},
        {L"-12", true, -12},
        {L"+7", true, 7},
        {L"  42", true, 42},
        {L"$1F", true, 31},
        {L"$1f", true, 31},
        {L"0x1F", true, 31},
        {L"-$10", true, -16},
        {L"$FFFFFFFFFFFFFFFF", true, -1},
        {L"9223372036854775807", true, INT64_MAX},
        {L"-9223372036854775808", true, INT64_MIN},
        {L"9223372036854775808", false, 0},
        {L"-9223372036854775809", false, 0},
        {L"99999999999999999999999", false, 0},
        {L"$10000000000000000", false, 0},
        {L"", false, 0},
        {L"$", false, 0},
        {L"-", false, 0},
        {L"12abc", false, 0},
        {L"12 ", false, 0},
        {L"x", false, 0},
    };
    for (const auto& c : cases) {
        std::int64_t value = 0;
        EXPECT_EQ(rtl::TryStrToInt64(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(IntConvert, Int32RangeAndHexPattern) {
    std::int32_t value = 0;
    EXPECT_TRUE(rtl::TryStrToInt(L"2147483647", value));
    EXPECT_EQ(value, INT32_MAX);
    EXPECT_FALSE(rtl::TryStrToInt(L"2147483648", value));
    // The same rule at 32 bits: eight F digits are -1, while $100000000 needs a 33rd bit and is
    // refused.
    EXPECT_TRUE(rtl::TryStrToInt(L"$FFFFFFFF", value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(rtl::TryStrToInt(L"$100000000", value));
    EXPECT_EQ(rtl::StrToIntDef(L"nope", 5), 5);
}

TEST(IntConvert, StrictFormRaisesConvertError) {
    EXPECT_EQ(rtl::StrToInt64(L"-5"), -5);
    try {
        rtl::StrToInt64(L"1x");
        FAIL() << "no exception";
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), L"'1x' is not a valid integer value");
    }
}

}  // namespace
