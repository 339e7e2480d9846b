/*
 * Checks how a format string and a set of locale settings turn a date value into text. Most cases
 * are table rows that pass through Check, which formats each value with the given settings and
 * names the format string when a row fails. Default-constructed settings give fixed English texts;
 * the German and Spanish settings are loaded from the system by locale name. The rest covers
 * settings that refer to themselves and values outside the calendar.
 */
#include <gtest/gtest.h>

#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/datetime/DateTimeParse.h"
#include "tests/support/TestSupport.h"

namespace {

// Wednesday 2024-05-01 13:04:05.007
const rtl::TDateTime Afternoon = rtl::EncodeDateTime(2024, 5, 1, 13, 4, 5, 7);
// Sunday 2009-03-08 00:30:00
const rtl::TDateTime AfterMidnight = rtl::EncodeDateTime(2009, 3, 8, 0, 30, 0, 0);

// Starts from the default settings and changes the two separators only, so a difference in the
// result comes from them.
rtl::FormatSettings WithSeparators(wchar_t date, wchar_t time) {
    rtl::FormatSettings fs;
    fs.DateSeparator = date;
    fs.TimeSeparator = time;
    return fs;
}

struct Case {
    const wchar_t* format;
    rtl::TDateTime value;
    const wchar_t* text;
};

void Check(const rtl::FormatSettings& settings, std::initializer_list<Case> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(rtl::FormatDateTime(c.format, c.value, settings), c.text) << test::Narrow(c.format);
}

// What a token means depends on its neighbours. m is the month, but the minute after an h, even
// with quoted text between. An h counts to 12 only next to an am/pm token: in the row with three
// h, the first prints 13, the quoted one is plain text and the last prints 01. The format c leaves
// the time out at midnight, and an empty format acts as c.
TEST(FormatDateTime, TokensWithTheSettingsSeparators) {
    Check(rtl::FormatSettings{}, {
        {L"yyyy-mm-dd", Afternoon, L"2024-05-01"},
        {L"d/m/yy", Afternoon, L"1/5/24"},
        {L"YY", AfterMidnight, L"09"},
        {L"dd mmm mmmm", Afternoon, L"01 May May"},
        {L"ddd dddd", AfterMidnight, L"Sun Sunday"},
        {L"hh:nn:ss.zzz", Afternoon, L"13:04:05.007"},
        {L"h:n:s z", AfterMidnight, L"0:30:0 0"},
        {L"h:mm", Afternoon, L"13:04"},           // m after h is the minute
        {L"hh'h' mm", Afternoon, L"13h 04"},
        {L"hh:nn am/pm", Afternoon, L"01:04 pm"},
        {L"h AM/PM", AfterMidnight, L"12 AM"},
        {L"h a/p", Afternoon, L"1 p"},
        {L"hh ampm", Afternoon, L"01 PM"},
        {L"h \"h\" hh ampm", Afternoon, L"13 h 01 PM"},  // only the h next to the am/pm token
        {L"ampm h:nn", Afternoon, L"PM 1:04"},
        {L"ampm hh h", Afternoon, L"PM 01 13"},
        {L"'yyyy' \"mm\" yyyy", Afternoon, L"yyyy mm 2024"},
        {L"yyyymmdd_hhnn", Afternoon, L"20240501_1304"},
        {L"ddddd", Afternoon, L"5/1/2024"},
        {L"dddddd", Afternoon, L"Wednesday, May 1, 2024"},
        {L"t", Afternoon, L"1:04 PM"},
        {L"tt", Afternoon, L"1:04:05 PM"},
        {L"c", Afternoon, L"5/1/2024 1:04:05 PM"},
        {L"c", rtl::EncodeDate(2024, 5, 1), L"5/1/2024"},
        {L"", Afternoon, L"5/1/2024 1:04:05 PM"},
        {L"x: #", Afternoon, L"x: #"},
    });
    // The slash and the colon stand for the separators in the settings; a hyphen in the format is
    // plain text and stays.
    Check(WithSeparators(L'.', L'-'), {
        {L"dd/mm/yyyy hh:nn", Afternoon, L"01.05.2024 13-04"},
        {L"yyyy-mm-dd", Afternoon, L"2024-05-01"},
    });
}

// c expands to the short date, a blank and the long time. Here the short date names itself and the
// long time names c again, so expansion without a limit would never end.
TEST(FormatDateTime, FormatsThatNameThemselvesEnd) {
    rtl::FormatSettings fs;
    fs.ShortDateFormat = L"ddddd";
    fs.LongTimeFormat = L"c";
    // The settings give no text of their own, so only the blank of each opened c is left: three
    // levels, three blanks.
    EXPECT_EQ(rtl::FormatDateTime(L"c", Afternoon, fs), L"   ");
}

TEST(FormatDateTime, GermanLocaleNamesAndSeparators) {
    rtl::FormatSettings de;
    ASSERT_TRUE(rtl::GetLocaleFormatSettings(L"de-DE", de));
    EXPECT_EQ(rtl::FormatDateTime(L"dddd, d. mmmm yyyy", Afternoon, de), L"Mittwoch, 1. Mai 2024");
    EXPECT_EQ(rtl::FormatDateTime(L"ddd dd/mm hh:nn", rtl::EncodeDateTime(2024, 3, 3, 9, 5, 0, 0), de),
              L"So. 03.03 09:05");
    // The escape keeps the expected text independent of the encoding the source is read in.
    EXPECT_EQ(rtl::FormatDateTime(L"mmmm", rtl::EncodeDate(2024, 3, 3), de), L"M\u00e4rz");
    // The locale's own short date reads back as the same day.
    EXPECT_EQ(rtl::StrToDate(rtl::DateToStr(Afternoon, de), de), rtl::EncodeDate(2024, 5, 1));
    EXPECT_EQ(rtl::TimeToStr(Afternoon, de), L"13:04:05");
}

// The Spanish long date holds the word "de" in quotes; read as a token, its d would print the day
// number. The pattern comes from the system, so a failure prints it.
TEST(FormatDateTime, QuotedWordsOfALocalesLongDate) {
    rtl::FormatSettings es;
    ASSERT_TRUE(rtl::GetLocaleFormatSettings(L"es-ES", es));
    EXPECT_EQ(rtl::FormatDateTime(L"dddddd", Afternoon, es), L"mi\u00e9rcoles, 1 de mayo de 2024")
        << test::Narrow(es.LongDateFormat);
}

// 1e12 days is far beyond 9999-12-31, which is day 2958465. The answer is an empty text, not an
// exception.
TEST(FormatDateTime, ValuesOutsideTheCalendarGiveNoText) {
    EXPECT_EQ(rtl::FormatDateTime(L"yyyy", 1e12, rtl::FormatSettings{}), L"");
}

}  // namespace
