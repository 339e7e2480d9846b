/*
 * Checks the settings read from Windows locales, found by name or by numeric id, and the case
 * mapping and comparison of text. Windows patterns are translated into the library's own notation,
 * so the expected formats here differ from what the system reports. A failed lookup must leave the
 * caller's settings alone. The user's and the current settings are both expected to start out as
 * the user's locale.
 */
#include <gtest/gtest.h>

#include "platform/runtime/format/FormatSettings.h"
#include "platform/runtime/text/TextCase.h"
#include "tests/support/TestSupport.h"

namespace {

// Each field is compared on its own so that a failure names the one that differs. LongDayNames and
// TimeAMString are not among them.
void ExpectSame(const rtl::FormatSettings& a, const rtl::FormatSettings& b) {
    EXPECT_EQ(a.DecimalSeparator, b.DecimalSeparator);
    EXPECT_EQ(a.ThousandSeparator, b.ThousandSeparator);
    EXPECT_EQ(a.DateSeparator, b.DateSeparator);
    EXPECT_EQ(a.TimeSeparator, b.TimeSeparator);
    EXPECT_EQ(a.ShortDateFormat, b.ShortDateFormat);
    EXPECT_EQ(a.LongDateFormat, b.LongDateFormat);
    EXPECT_EQ(a.ShortTimeFormat, b.ShortTimeFormat);
    EXPECT_EQ(a.LongTimeFormat, b.LongTimeFormat);
    EXPECT_EQ(a.LongMonthNames, b.LongMonthNames);
    EXPECT_EQ(a.ShortDayNames, b.ShortDayNames);
}

TEST(FormatSettings, GermanLocaleByName) {
    rtl::FormatSettings de;
    ASSERT_TRUE(rtl::GetLocaleFormatSettings(L"de-DE", de));
    EXPECT_EQ(de.DecimalSeparator, L',');
    EXPECT_EQ(de.ThousandSeparator, L'.');
    EXPECT_EQ(de.DateSeparator, L'.');
    EXPECT_EQ(de.TimeSeparator, L':');
    // The locale's separator is written as "/" so that DateSeparator governs it; day first.
    EXPECT_EQ(de.ShortDateFormat.find(L'.'), std::wstring::npos) << test::Narrow(de.ShortDateFormat);
    // Only the order is checked, so one-digit and two-digit day forms both pass.
    EXPECT_LT(de.ShortDateFormat.find_first_of(L"dD"), de.ShortDateFormat.find_first_of(L"mM"));
    // Minutes are written "nn", which keeps them apart from the "m" of months.
    EXPECT_EQ(de.LongTimeFormat, L"hh:nn:ss");
    EXPECT_EQ(de.ShortTimeFormat, L"hh:nn");
    EXPECT_EQ(de.LongMonthNames[0], L"Januar");
    EXPECT_EQ(de.LongMonthNames[2], L"M\u00e4rz");
    // Index 0 is Sunday here, whereas the Windows locale constants number the days from Monday, so
    // the names have to be shifted when they are loaded.
    EXPECT_EQ(de.LongDayNames[0], L"Sonntag");
    EXPECT_EQ(de.LongDayNames[1], L"Montag");
    EXPECT_EQ(de.LongDayNames[6], L"Samstag");

    rtl::FormatSettings byId;
    // The cast selects the overload taking an id. The id must lead to the same settings as the
    // name "de-DE".
    ASSERT_TRUE(rtl::GetLocaleFormatSettings(static_cast<LCID>(0x0407), byId));
    ExpectSame(byId, de);
}

TEST(FormatSettings, TwelveHourLocaleGetsAmPm) {
    rtl::FormatSettings us;
    ASSERT_TRUE(rtl::GetLocaleFormatSettings(L"en-US", us));
    // Windows writes this pattern as "h:mm:ss tt"; the minutes and the marker are both translated.
    EXPECT_EQ(us.LongTimeFormat, L"h:nn:ss ampm");
    EXPECT_EQ(us.ShortTimeFormat, L"h:nn ampm");
    EXPECT_EQ(us.ShortDateFormat, L"M/d/yyyy");
    EXPECT_EQ(us.TimeAMString, L"AM");
    EXPECT_EQ(us.ThousandSeparator, L',');
}

TEST(FormatSettings, UnknownLocaleLeavesTheSettings) {
    rtl::FormatSettings fs;
    // A marker that a reset to defaults would wipe out. It must survive all three failed lookups:
    // an unknown name, an empty name and an invalid id.
    fs.DecimalSeparator = L'#';
    EXPECT_FALSE(rtl::GetLocaleFormatSettings(L"xx-YY", fs));
    EXPECT_FALSE(rtl::GetLocaleFormatSettings(L"", fs));
    EXPECT_FALSE(rtl::GetLocaleFormatSettings(static_cast<LCID>(0x7FFF0), fs));
    EXPECT_EQ(fs.DecimalSeparator, L'#');
}

TEST(FormatSettings, CurrentSettingsStartAsTheUsersLocale) {
    // The test runner fixes the user's locale to en-US.
    rtl::FormatSettings us;
    ASSERT_TRUE(rtl::GetLocaleFormatSettings(L"en-US", us));
    ExpectSame(rtl::UserFormatSettings(), us);
    // The current settings can be changed by any code in the process, so this holds only if
    // earlier tests put back what they altered.
    ExpectSame(rtl::CurrentFormatSettings(), us);
}

TEST(TextCase, LocaleAwareCaseMapping) {
    EXPECT_EQ(rtl::AnsiUpperCase(L"abc \u00e4\u00f6\u00fc x1"), L"ABC \u00c4\u00d6\u00dc X1");
    EXPECT_EQ(rtl::AnsiLowerCase(L"ABC \u00c4"), L"abc \u00e4");
    EXPECT_EQ(rtl::AnsiUpperCase(L""), L"");
    EXPECT_TRUE(rtl::AnsiSameText(L"\u00c4rger", L"\u00e4RGER"));
    EXPECT_FALSE(rtl::AnsiSameText(L"a", L"b"));
    // A default string_view has a null pointer and length 0, and must compare equal to an empty
    // text.
    EXPECT_TRUE(rtl::AnsiSameText(L"", std::wstring_view()));
    // A plain comparison of character codes would put "B" (0x42) before "a" (0x61); the locale's
    // order ignores case and puts "apple" first.
    EXPECT_LT(rtl::AnsiCompareText(L"apple", L"Banana"), 0);
    EXPECT_GT(rtl::AnsiCompareText(L"b", L""), 0);
}

}  // namespace
