/*
 * Checks how dates, times and combined values are read from text, by comparing each result with
 * one built by the Encode functions. The date tables run through a shared helper that takes one
 * set of settings and many texts, while times have their own table because their expected values
 * are built from hour, minute, second and millisecond. The settings decide both the order of the
 * fields and the separator the text must use. The last test joins both directions: it formats a
 * value with a locale's settings and must get the same value back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/datetime/DateTimeParse.h"
#include "tests/support/TestSupport.h"

namespace {

// Changes just the two settings that steer date reading, so the other fields keep their defaults
// in the date tests.
rtl::FormatSettings Order(const wchar_t* shortDate, wchar_t separator) {
    rtl::FormatSettings fs;
    fs.ShortDateFormat = shortDate;
    fs.DateSeparator = separator;
    return fs;
}

struct Case {
    const wchar_t* text;
    bool ok;
    rtl::TDateTime value;
};

// The output starts at -7 so that a refused text shows it was left untouched: for such rows the
// check is against -7, and the 0 in the table is ignored.
void CheckDates(const rtl::FormatSettings& fs, std::initializer_list<Case> cases) {
    for (const auto& c : cases) {
        rtl::TDateTime value = -7;
        EXPECT_EQ(rtl::TryStrToDate(c.text, value, fs), c.ok) << test::Narrow(c.text);
        EXPECT_EQ(value, c.ok ? c.value : -7) << test::Narrow(c.text);
    }
}

const rtl::TDateTime May1 = rtl::EncodeDate(2024, 5, 1);

TEST(StrToDate, ReadsByTheSettingsOrderAndSeparator) {
    // A blank around a field and one separator after the year are accepted, but an empty field
    // between two separators is not. A month of 13 is refused rather than swapped with the day,
    // and a fifth year digit fails instead of being cut off.
    CheckDates(Order(L"M/d/yyyy", L'/'), {
        {L"5/1/2024", true, May1},
        {L" 05 / 01 / 2024 ", true, May1},
        {L"5/1/2024/", true, May1},
        {L"5/1/24", true, May1},
        {L"2/29/2023", false, 0},
        {L"13/1/2024", false, 0},
        {L"5-1-2024", false, 0},
        {L"5/1/2024x", false, 0},
        {L"5/1/20245", false, 0},
        {L"5//2024", false, 0},
        {L"5", false, 0},
        {L"", false, 0},
        {L"   ", false, 0},
    });
    // The "/" in the format stands for DateSeparator, here ".", so "1.5.2024" is read and
    // "1/5/2024" is refused although it looks like the format. "31.4.2024" fails because April has
    // 30 days.
    CheckDates(Order(L"dd/MM/yyyy", L'.'), {
        {L"1.5.2024", true, May1},
        {L"01.05.2024", true, May1},
        {L"31.4.2024", false, 0},
        {L"1/5/2024", false, 0},
    });
    // With the year first, a two-digit first field still gets its century: "24-5-1" becomes 2024.
    CheckDates(Order(L"yyyy/MM/dd", L'-'), {
        {L"2024-05-01", true, May1},
        {L"24-5-1", true, May1},
    });
    // Quoted text of the format does not decide the order.
    CheckDates(Order(L"'y' dd/MM/yyyy", L'/'), {{L"1/5/2024", true, May1}});
}

TEST(StrToDate, ShortYearsAndMissingYears) {
    const rtl::FormatSettings fs = Order(L"M/d/yyyy", L'/');
    // A text without a year takes the current one, so the expected value comes from the clock
    // instead of a fixed date.
    const int thisYear = rtl::DecodeDate(rtl::Now()).year;
    EXPECT_EQ(rtl::StrToDate(L"5/1", fs), rtl::EncodeDate(thisYear, 5, 1));
    // Within the 50-year window before this year, or later in this century.
    EXPECT_EQ(rtl::DecodeDate(rtl::StrToDate(L"1/1/99", fs)).year, 1999);
    // The century is added by the number of digits written, not by the size of the number: "24"
    // gives 2024, but "0024" stays year 24.
    EXPECT_EQ(rtl::DecodeDate(rtl::StrToDate(L"1/1/0024", fs)).year, 24);
}

TEST(StrToDate, ErrorNamesTheText) {
    try {
        // Under month-first order the first 31 cannot be a month, so the text fails before any
        // question of century matters.
        rtl::StrToDate(L"31/31/31", Order(L"M/d/yyyy", L'/'));
        FAIL() << "no exception";
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), L"'31/31/31' is not a valid date");
    }
    EXPECT_THROW(rtl::StrToTime(L"25:00", rtl::FormatSettings{}), rtl::EConvertError);
    // A valid date does not save the text: what follows it must be a valid time, or the whole
    // conversion fails.
    EXPECT_THROW(rtl::StrToDateTime(L"5/1/2024 x", rtl::FormatSettings{}), rtl::EConvertError);
}

TEST(StrToTime, HoursMinutesSecondsAndTwelveHourClock) {
    const rtl::FormatSettings fs;
    struct TimeCase {
        const wchar_t* text;
        bool ok;
        int hour, minute, second, msec;
    };
    // With an AM or PM marker the hour must lie in 1 to 12, so "13:00 PM" and "0:10 AM" are
    // refused. Hour 12 is the special case: "12:00 am" becomes 0 and "12:30 PM" stays 12, while
    // "1:04 PM" gains 12 to become 13. The marker may stand before or after the time, in either
    // case and without a blank.
    const TimeCase cases[] = {
        {L"13:04", true, 13, 4, 0, 0},
        {L"13:04:05.007", true, 13, 4, 5, 7},
        {L"10", true, 10, 0, 0, 0},
        {L" 1:04 PM ", true, 13, 4, 0, 0},
        {L"1:04pm", true, 13, 4, 0, 0},
        {L"PM 1:04", true, 13, 4, 0, 0},
        {L"12:00 am", true, 0, 0, 0, 0},
        {L"12:30 PM", true, 12, 30, 0, 0},
        {L"13:00 PM", false, 0, 0, 0, 0},
        {L"0:10 AM", false, 0, 0, 0, 0},
        {L"24:00", false, 0, 0, 0, 0},
        {L"10:60", false, 0, 0, 0, 0},
        {L"10:", false, 0, 0, 0, 0},
        {L"10:00 x", false, 0, 0, 0, 0},
        {L"", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        rtl::TDateTime value = -7;
        EXPECT_EQ(rtl::TryStrToTime(c.text, value, fs), c.ok) << test::Narrow(c.text);
        if (c.ok) {
            // With a day as the unit, 1e-9 is about 0.09 ms, so rounding noise passes but an error
            // of one millisecond (about 1.2e-8) does not.
            EXPECT_NEAR(value, rtl::EncodeTime(c.hour, c.minute, c.second, c.msec), 1e-9) << test::Narrow(c.text);
        }
    }
}

TEST(StrToDateTime, DateWithOptionalTimeOrTimeAlone) {
    const rtl::FormatSettings fs;
    EXPECT_NEAR(rtl::StrToDateTime(L"5/1/2024 13:04:05", fs), rtl::EncodeDateTime(2024, 5, 1, 13, 4, 5, 0), 1e-9);
    EXPECT_NEAR(rtl::StrToDateTime(L"5/1/2024 1:04 PM", fs), rtl::EncodeDateTime(2024, 5, 1, 13, 4, 0, 0), 1e-9);
    EXPECT_EQ(rtl::StrToDateTime(L"5/1/2024", fs), May1);
    // A time alone gives a value with no date part, equal to EncodeTime, rather than a time on
    // today's date.
    EXPECT_NEAR(rtl::StrToDateTime(L"13:04", fs), rtl::EncodeTime(13, 4, 0, 0), 1e-9);
    rtl::TDateTime value = 0;
    EXPECT_FALSE(rtl::TryStrToDateTime(L"5/1/2024 13:04 extra", value, fs));
}

TEST(StrToDate, RoundTripsThroughEveryLocalesShortDate) {
    // Day 28 cannot be a month, so a locale whose day and month were swapped would fail. Hour 21
    // likewise shows a lost PM marker. Milliseconds are 0 because the text does not carry them.
    const rtl::TDateTime value = rtl::EncodeDateTime(2024, 11, 28, 21, 7, 9, 0);
    for (const wchar_t* name : {L"en-US", L"en-GB", L"de-DE", L"fr-FR", L"ja-JP", L"nl-NL", L"pl-PL", L"ko-KR", L"zh-TW"}) {
        rtl::FormatSettings fs;
        ASSERT_TRUE(rtl::GetLocaleFormatSettings(name, fs)) << test::Narrow(name);
        const std::wstring text = rtl::DateTimeToStr(value, fs);
        rtl::TDateTime back = 0;
        EXPECT_TRUE(rtl::TryStrToDateTime(text, back, fs)) << test::Narrow(name) << ": " << test::Narrow(text);
        EXPECT_NEAR(back, value, 1e-9) << test::Narrow(name) << ": " << test::Narrow(text);
    }
}

}  // namespace
