/*
 * Checks the date value that the runtime keeps as a double: whole days counted from 1899-12-30,
 * with the time of day as the fraction. Values are built by the Encode functions or from a
 * SYSTEMTIME, then taken apart again and compared with known calendar facts. The cases sit at the
 * edges: leap years, the years 1 and 9999, days before day zero, the last moment before midnight
 * and weeks that cross a year's end. The last test compares with the running system clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/datetime/DateTime.h"

namespace {

// Whole days are exact in a double, so the comparison needs no tolerance. 1899-12-30 is 0 and
// 12-31 is 1, which makes 1900-01-01 day 2. The first and last rows are the ends of the supported
// range.
TEST(DateTime, EncodeAndDecodeDates) {
    struct Case {
        int year, month, day;
        double serial;
    };
    const Case cases[] = {
        {1899, 12, 30, 0},      {1899, 12, 29, -1},     {1900, 1, 1, 2},         {2000, 1, 1, 36526},
        {2024, 2, 29, 45351},   {2024, 12, 31, 45657},  {1, 1, 1, -693593},      {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::EncodeDate(c.year, c.month, c.day), c.serial) << c.year << "-" << c.month << "-" << c.day;
        const rtl::DateParts d = rtl::DecodeDate(c.serial);
        EXPECT_EQ(d.year, c.year);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.day, c.day);
    }
}

TEST(DateTime, InvalidDatesAndTimesAreRefused) {
    struct Case {
        int year, month, day;
    };
    // 2100 is divisible by 100 but not by 400, so it has no 29 February; 2000, checked below, has
    // one. The years 0 and 10000 lie just outside the range.
    const Case dates[] = {{2023, 2, 29}, {2100, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1},
                          {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const auto& c : dates) {
        // 42 is a marker: a refused Try call must leave the caller's variable as it was.
        rtl::TDateTime value = 42;
        EXPECT_FALSE(rtl::TryEncodeDate(c.year, c.month, c.day, value)) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(value, 42);
        EXPECT_THROW(rtl::EncodeDate(c.year, c.month, c.day), rtl::EConvertError);
    }
    rtl::TDateTime value = 0;
    EXPECT_TRUE(rtl::TryEncodeDate(2000, 2, 29, value));
    // Each call puts one field a single step past its largest value: 24 hours, 60 minutes, 60
    // seconds, 1000 milliseconds.
    EXPECT_FALSE(rtl::TryEncodeTime(24, 0, 0, 0, value));
    EXPECT_FALSE(rtl::TryEncodeTime(0, 60, 0, 0, value));
    EXPECT_FALSE(rtl::TryEncodeTime(0, 0, 60, 0, value));
    EXPECT_FALSE(rtl::TryEncodeTime(0, 0, 0, 1000, value));
    EXPECT_THROW(rtl::EncodeDateTime(2024, 5, 1, 24, 0, 0, 0), rtl::EConvertError);
}

TEST(DateTime, TimesOfDay) {
    // A quarter and a half of a day are exact binary fractions, so equality holds.
    EXPECT_EQ(rtl::EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(rtl::EncodeTime(12, 0, 0, 0), 0.5);

    const rtl::TDateTime value = rtl::EncodeDateTime(2024, 5, 1, 13, 4, 5, 7);
    const rtl::TimeParts t = rtl::DecodeTime(value);
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 4);
    EXPECT_EQ(t.second, 5);
    EXPECT_EQ(t.msec, 7);
    EXPECT_EQ(rtl::DateOf(value), rtl::EncodeDate(2024, 5, 1));
    // The day number uses up digits of the double, so the fraction can differ slightly from a time
    // encoded alone.
    EXPECT_NEAR(rtl::TimeOf(value), rtl::EncodeTime(13, 4, 5, 7), 1e-12);

    // Rounded to the millisecond before the split: a hair before midnight is the next day.
    const rtl::TDateTime almostMidnight = rtl::EncodeDate(2024, 5, 1) + (rtl::MSecsPerDay - 0.1) / rtl::MSecsPerDay;
    // The value lies 0.1 ms before midnight. Date and time must round alike: if only the time did,
    // the result would be 1 May 00:00, almost a day too early.
    EXPECT_EQ(rtl::DecodeDate(almostMidnight).day, 2);
    EXPECT_EQ(rtl::DecodeTime(almostMidnight).hour, 0);
}

// The fraction counts forwards from midnight even when the day is negative: 06:00 on day -1 is -1
// and 0.25 put together as -1.25, not -0.75. Within such a day a later time is therefore a smaller
// number.
TEST(DateTime, DaysBeforeDayZeroCountTheirTimeForwards) {
    const rtl::TDateTime value = rtl::EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
    EXPECT_EQ(value, -1.25);
    // The day comes from cutting towards zero, -1.25 to -1; rounding down would give -2, the 28th.
    EXPECT_EQ(rtl::DecodeDate(value).day, 29);
    EXPECT_EQ(rtl::DecodeTime(value).hour, 6);
}

// An ISO week belongs to the year that holds its Thursday. Sunday 2021-01-03 has Thursday
// 2020-12-31, so it is in week 53 of 2020; Monday 2024-12-30 has Thursday 2025-01-02, so it is in
// week 1 of 2025.
TEST(DateTime, WeekdaysDaysOfYearAndIsoWeeks) {
    struct Case {
        int year, month, day;
        int dayOfWeek;     // Sunday 1
        int isoDay;        // Monday 1
        int dayOfYear;
        int week, weekYear;
    };
    const Case cases[] = {
        {1899, 12, 30, 7, 6, 364, 52, 1899},
        {2021, 1, 3, 1, 7, 3, 53, 2020},
        {2020, 12, 31, 5, 4, 366, 53, 2020},
        {2024, 1, 1, 2, 1, 1, 1, 2024},
        {2024, 3, 1, 6, 5, 61, 9, 2024},
        {2024, 12, 30, 2, 1, 365, 1, 2025},
        {2023, 12, 31, 1, 7, 365, 52, 2023},
        {2026, 1, 1, 5, 4, 1, 1, 2026},
        {2027, 1, 1, 6, 5, 1, 53, 2026},
        {2008, 12, 29, 2, 1, 364, 1, 2009},
    };
    for (const auto& c : cases) {
        // One minute before midnight, so a function that rounded to the nearest day would answer
        // for the next one.
        const rtl::TDateTime value = rtl::EncodeDateTime(c.year, c.month, c.day, 23, 59, 0, 0);
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(rtl::DayOfWeek(value), c.dayOfWeek);
        EXPECT_EQ(rtl::DayOfTheWeek(value), c.isoDay);
        EXPECT_EQ(rtl::DayOfTheYear(value), c.dayOfYear);
        int weekYear = 0;
        EXPECT_EQ(rtl::WeekOfTheYear(value, weekYear), c.week);
        EXPECT_EQ(weekYear, c.weekYear);
    }
}

// wDayOfWeek is left 0 on the way in and comes back as 4, so it is worked out from the date.
// SYSTEMTIME counts Sunday as 0, unlike DayOfWeek, where it is 1.
TEST(DateTime, SystemTimeRoundTrip) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 2;
    st.wDay = 29;
    st.wHour = 23;
    st.wMinute = 58;
    st.wSecond = 59;
    st.wMilliseconds = 999;
    const rtl::TDateTime value = rtl::SystemTimeToDateTime(st);
    const SYSTEMTIME back = rtl::DateTimeToSystemTime(value);
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wDayOfWeek, 4);  // a Thursday
    EXPECT_EQ(back.wHour, 23);
    EXPECT_EQ(back.wMinute, 58);
    EXPECT_EQ(back.wSecond, 59);
    EXPECT_EQ(back.wMilliseconds, 999);
}

TEST(DateTime, NowFollowsTheLocalClock) {
    SYSTEMTIME local;
    GetLocalTime(&local);
    const rtl::TDateTime clock = rtl::SystemTimeToDateTime(local);
    // The clock was read just before, so two seconds, expressed in days, cover the gap between the
    // two calls.
    EXPECT_NEAR(rtl::Now(), clock, 2.0 / rtl::SecsPerDay);
    EXPECT_EQ(rtl::Today(), std::floor(rtl::Now()));
}

}  // namespace
