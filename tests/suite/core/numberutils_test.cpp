/*
 * Checks the helpers that turn numbers into text and back: zero and blank padding, digit grouping,
 * hex, octal and binary readers, and byte sizes with units. Most tests send a table of rows
 * through one loop and stream the input into the failure message, so a failing row can be told
 * from its neighbours. Thousands and decimal separators come from the settings object behind
 * rtl::CurrentFormatSettings, which one test replaces through a guard that puts the former
 * contents back. Grouping checks outside that guard therefore depend on the locale the runner
 * started with.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/format/FormatSettings.h"
#include "suite/core/text/NumberUtils.h"
#include "tests/support/TestSupport.h"

namespace {

using test::Narrow;

// Puts another locale's settings in force for one test, as a program's start-up would.
class LocaleSettings {
public:
    // The copy is made in the initializer list, before the body lets GetLocaleFormatSettings write
    // into the live settings; made later, it would save the new locale instead of the old one.
    explicit LocaleSettings(const wchar_t* name) : saved_(rtl::CurrentFormatSettings()) {
        ok_ = rtl::GetLocaleFormatSettings(name, rtl::CurrentFormatSettings());
    }
    // Also runs when an ASSERT leaves the test early, so a locale that fails to load does not leak
    // into later tests.
    ~LocaleSettings() { rtl::CurrentFormatSettings() = saved_; }
    bool Ok() const { return ok_; }

private:
    rtl::FormatSettings saved_;
    bool ok_ = false;
};

TEST(NumberUtils, PaddingAndWidths) {
    EXPECT_EQ(ZeroPadInt(7, 3), L"007");
    EXPECT_EQ(ZeroPadInt(1234, 2), L"1234");
    // The width counts digits and not the sign: -7 at width 3 has four characters.
    EXPECT_EQ(ZeroPadInt(-7, 3), L"-007");
    EXPECT_EQ(ZeroPadInt(0, 0), L"0");
    // INT64_MIN has no positive counterpart in 64 bits, so plain negation to get at its digits
    // would overflow.
    EXPECT_EQ(ZeroPadInt(INT64_MIN, 0), L"-9223372036854775808");
    EXPECT_EQ(PadLeftChar(L"42", L'*', 5), L"***42");
    EXPECT_EQ(PadLeftChar(L"12345", L'*', 3), L"12345");

    struct Case {
        std::int64_t value;
        // A negative width asks for grouping, and the padding is worked out before separators go
        // in: 1234567 at -10 gets 10 - 7 = 3 blanks and ends up 12 characters long. The sign does
        // count, so -123 at -4 gets no blank.
        int width;
        const wchar_t* text;
    };
    // The test runner's locale is en-US: "," groups thousands.
    const Case cases[] = {
        {1234567, 0, L"1234567"},      {42, 5, L"   42"},           {123456, 3, L"123456"},
        {1234567, -10, L"   1,234,567"}, {-123, -4, L"-123"},         {-1234, -4, L"-1,234"},
        {-1234567, -3, L"-1,234,567"}, {999, -6, L"   999"},        {1000, -1, L"1,000"},
    };
    for (const auto& c : cases) EXPECT_EQ(IntToStrWidth(c.value, c.width), c.text) << c.value << " " << c.width;
}

TEST(NumberUtils, ThousandsSeparatorOfTheLocaleInForce) {
    LocaleSettings german(L"de-DE");
    ASSERT_TRUE(german.Ok());
    EXPECT_EQ(IntToStrWidth(1234567, -10), L"   1.234.567");
    EXPECT_EQ(IntToStrWidth(-1234, -8), L"   -1.234");
    // A separator of 0 means the one of the settings in force, here the German comma; the next
    // check passes a dot, which overrides the locale.
    EXPECT_EQ(SizeToStr(1536, false, false, 0), L"1,50 KiB");
    EXPECT_EQ(SizeToStr(1536, false, false, L'.'), L"1.50 KiB");
}

TEST(NumberUtils, GroupedDigits) {
    EXPECT_EQ(InsertGroupChar(L"1234567", 3, L' '), L"1 234 567");
    // Groups are counted from the right, and a length that divides evenly must not get a blank in
    // front.
    EXPECT_EQ(InsertGroupChar(L"123456", 3, L' '), L"123 456");
    EXPECT_EQ(InsertGroupChar(L"1234", 0, L' '), L"1234");
    // Zero padding comes before grouping: 00ABCDEF is filled to eight digits, then split into
    // fours.
    EXPECT_EQ(IntToHexGrouped(0xABCDEF, 8, 4), L"00AB CDEF");
    EXPECT_EQ(IntToHexGrouped(0xFFFFFFFF, 0, 0), L"FFFFFFFF");
    EXPECT_EQ(IntToBinGrouped(5, 8, 4), L"0000 0101");
    EXPECT_EQ(IntToOctGrouped(8, 0, 0), L"10");
    EXPECT_EQ(IntToOctGrouped(511, 6, 3), L"000 777");
    EXPECT_EQ(IntToDecGrouped(1234567, 0, 3, false), L"1 234 567");
    EXPECT_EQ(IntToDecGrouped(42, 6, 3, true), L"000 042");
    // Blanks go only between digits: never after the sign.
    EXPECT_EQ(IntToDecGrouped(-123, 0, 3, false), L"-123");
    EXPECT_EQ(IntToDecGrouped(-123456, 0, 3, false), L"-123 456");
    EXPECT_EQ(IntToDecGrouped(-42, 6, 3, true), L"-000 042");
}

TEST(NumberUtils, ReadingHexOctalAndBinaryTexts) {
    struct Case {
        bool (*read)(std::wstring_view, std::int64_t&);
        const wchar_t* text;
        bool ok;
        std::int64_t value;
    };
    // A minus sign stands before the base prefix ($, % or !), and blanks between digits are
    // skipped, so "1f 00" reads as 0x1F00 = 7936. The limits are asymmetric: octal 1 followed by
    // 21 zeros is 2^63, which fits as INT64_MIN with a minus sign but is refused without one.
    const Case cases[] = {
        {TryHexStrToInt64, L"-$1F", true, -31},
        {TryHexStrToInt64, L"1f 00", true, 7936},
        {TryHexStrToInt64, L"$7FFFFFFFFFFFFFFF", true, INT64_MAX},
        {TryHexStrToInt64, L"12G", false, 0},
        {TryHexStrToInt64, L"$10000000000000000", false, 0},
        {TryHexStrToInt64, L"", false, 0},
        {TryOctStrToInt64, L"%777", true, 511},
        {TryOctStrToInt64, L"-%1 0", true, -8},
        {TryOctStrToInt64, L"%", true, 0},
        {TryOctStrToInt64, L"-", true, 0},
        {TryOctStrToInt64, L"8", false, 0},
        {TryOctStrToInt64, L"", false, 0},
        {TryOctStrToInt64, L"%777777777777777777777", true, INT64_MAX},
        {TryOctStrToInt64, L"-%1000000000000000000000", true, INT64_MIN},
        // Beyond the Int64 range these once wrapped to other values and reported success.
        {TryOctStrToInt64, L"%1000000000000000000000", false, 0},
        {TryOctStrToInt64, L"%1777777777777777777777", false, 0},
        {TryOctStrToInt64, L"%7777777777777777777777777", false, 0},
        {TryBinStrToInt64, L"!1010", true, 10},
        {TryBinStrToInt64, L"-!1111 0000", true, -240},
        {TryBinStrToInt64, L"!", true, 0},
        {TryBinStrToInt64, L"102", false, 0},
        {TryBinStrToInt64, L"!111111111111111111111111111111111111111111111111111111111111111", true, INT64_MAX},
        {TryBinStrToInt64, L"-!1000000000000000000000000000000000000000000000000000000000000000", true, INT64_MIN},
        {TryBinStrToInt64, L"!1000000000000000000000000000000000000000000000000000000000000000", false, 0},
        {TryBinStrToInt64, L"!10000000000000000000000000000000000000000000000000000000000000001", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects 99, so a reader that fails without writing 0 to its output is caught as
        // well.
        std::int64_t value = 99;
        EXPECT_EQ(c.read(c.text, value), c.ok) << Narrow(c.text);
        EXPECT_EQ(value, c.value) << Narrow(c.text);
    }
}

TEST(NumberUtils, ConvertersRaiseTheirErrors) {
    EXPECT_EQ(HexStrToInt64(L"-$1F"), -31);
    EXPECT_EQ(OctStrToInt64(L"%777"), 511);
    EXPECT_EQ(BinStrToInt64(L"!1010"), 10);
    struct Case {
        std::int64_t (*convert)(std::wstring_view);
        const wchar_t* text;
        const wchar_t* message;
    };
    const Case cases[] = {
        {HexStrToInt64, L"12G", L"12G is not a valid hex value"},
        {OctStrToInt64, L"8", L"8 is not a valid octal value"},
        {OctStrToInt64, L"%1000000000000000000000", L"%1000000000000000000000 is not a valid octal value"},
        {BinStrToInt64, L"12", L"12 is not a valid binary value"},
    };
    for (const auto& c : cases) {
        try {
            c.convert(c.text);
            // Reached when the converter returns normally; without it such a row would pass
            // unnoticed.
            ADD_FAILURE() << "no exception for " << Narrow(c.text);
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(NumberUtils, SizesWithUnits) {
    // The second argument tightens the allowed distance from a whole number: at 1, a gap of 0.05
    // passes and 0.15 does not; at 2, 0.005 passes and 0.05 does not. At 3 even exactly 1.0 is
    // refused.
    EXPECT_TRUE(IsNearlyWhole(1.3, 0));
    EXPECT_FALSE(IsNearlyWhole(1.0, 3));
    EXPECT_TRUE(IsNearlyWhole(2.95, 1));
    EXPECT_FALSE(IsNearlyWhole(2.85, 1));
    EXPECT_TRUE(IsNearlyWhole(3.005, 2));
    EXPECT_FALSE(IsNearlyWhole(3.05, 2));

    struct Case {
        std::int64_t size;
        bool decimalUnits, drop;
        const wchar_t* text;
    };
    const std::int64_t GiB = 1024LL * 1024 * 1024;
    // Scaled values show three significant digits (1.50, 15.0, 150) until the largest unit is
    // reached; GB and GiB then keep growing with two decimals, as in 3000.00 GiB. The drop flag
    // removes decimals from whole values, so 5 GiB loses them while 1.50 GiB keeps them.
    const Case cases[] = {
        {999, true, false, L"999 B"},
        {1023, false, false, L"1023 B"},
        {1000, true, false, L"1.00 kB"},
        {1000, true, true, L"1 kB"},
        {1536, false, false, L"1.50 KiB"},
        {150000, true, false, L"150 kB"},
        {15000, true, false, L"15.0 kB"},
        {2500000, true, false, L"2.50 MB"},
        {5 * GiB, false, true, L"5 GiB"},
        {GiB + GiB / 2, false, true, L"1.50 GiB"},
        {3000 * GiB, false, false, L"3000.00 GiB"},
        {7000000000000LL, true, false, L"7000.00 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeToStr(c.size, c.decimalUnits, c.drop, L'.'), c.text) << c.size;
    EXPECT_EQ(SizeToStr(1536, false, false, L','), L"1,50 KiB");
}

}  // namespace
