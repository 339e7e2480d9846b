// The scheduler's date-time and duration texts.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/runtime/format/FormatSettings.h"
#include "suite/scheduling/service/WinTaskTimes.h"
#include "tests/support/TestSupport.h"

namespace {

// Central European rules: UTC+1, summer time UTC+2 from the last Sunday of March 02:00 to the
// last Sunday of October 03:00.
TIME_ZONE_INFORMATION CentralEurope() {
    // A bias is in minutes and gives UTC as local time plus bias. Standard time has -60, so UTC+1;
    // in summer DaylightBias is added, -60 + -60 = -120, so UTC+2.
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -60;
    zone.DaylightBias = -60;
    // With the year left at 0, the day field counts weekdays in the month instead of naming a
    // date: weekday 0 is Sunday, and 5 means the last one, even in a month with only four.
    zone.StandardDate = SYSTEMTIME{0, 10, 0, 5, 3, 0, 0, 0};
    zone.DaylightDate = SYSTEMTIME{0, 3, 0, 5, 2, 0, 0, 0};
    return zone;
}

// Pins the zone for each test, so the expected offsets hold on a machine set to another zone.
class TaskTimes : public ::testing::Test {
protected:
    void SetUp() override {
        TIME_ZONE_INFORMATION zone = CentralEurope();
        SetTaskTimeZoneForTests(&zone);
    }
    void TearDown() override { SetTaskTimeZoneForTests(nullptr); }
};

double At(int y, int mo, int d, int h, int mi, int s) { return rtl::EncodeDateTime(y, mo, d, h, mi, s, 0); }

TEST_F(TaskTimes, ReadsDateTimeTexts) {
    // Worked row: 10:00 at -05:30 is 15:30 UTC, and January is UTC+1 here, so 16:30 local. The row
    // ending in .5 loses its fraction and counts as zoned although it names no offset. Refused
    // texts give 0 and not zoned.
    struct Case {
        const wchar_t* text;
        double value;
        bool zoned;
    } cases[] = {
        {L"2024-05-01T10:00:00", At(2024, 5, 1, 10, 0, 0), false},
        // Zoned texts name an instant; May is summer time here (UTC+2).
        {L"2024-05-01T10:00:00+02:00", At(2024, 5, 1, 10, 0, 0), true},
        {L"2024-05-01T10:00:00Z", At(2024, 5, 1, 12, 0, 0), true},
        {L"2024-01-15T10:00:00Z", At(2024, 1, 15, 11, 0, 0), true},
        {L"2024-01-15T10:00:00-05:30", At(2024, 1, 15, 16, 30, 0), true},
        {L"2024-05-01T10:00:00.5", At(2024, 5, 1, 10, 0, 0), true},
        {L"2024-13-01T10:00:00", 0, false},
        {L"2024-02-30T10:00:00", 0, false},
        {L"2024-05-01T24:00:00", 0, false},
        {L"", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text));
        // Starts as the opposite of the expected flag, so a call that left it unwritten would fail
        // the check.
        bool zoned = !c.zoned;
        EXPECT_DOUBLE_EQ(IsoTextToDateTime(c.text, zoned), c.value);
        EXPECT_EQ(zoned, c.zoned);
    }
}

TEST_F(TaskTimes, WritesDateTimeTextsWithTheOffsetOfTheirDate) {
    EXPECT_EQ(DateTimeToIsoText(At(2024, 5, 1, 10, 5, 9), false), L"2024-05-01T10:05:09");
    EXPECT_EQ(DateTimeToIsoText(At(2024, 5, 1, 10, 5, 9), true), L"2024-05-01T10:05:09+02:00");
    // The offset follows the date being written, not today's: December gets +01:00 where May got
    // +02:00.
    EXPECT_EQ(DateTimeToIsoText(At(2024, 12, 1, 10, 5, 9), true), L"2024-12-01T10:05:09+01:00");
    // 0.5 is a time on day zero, which counts as no date, so the text is empty even with an offset
    // asked for.
    EXPECT_EQ(DateTimeToIsoText(0.5, true), L"");
    EXPECT_EQ(DateTimeToIsoText(0, false), L"");
}

TEST_F(TaskTimes, UtcZoneWritesZ) {
    TIME_ZONE_INFORMATION utc{};
    // Replaces the zone from SetUp for this test. Zero bias without changeover dates is written as
    // Z, not +00:00.
    SetTaskTimeZoneForTests(&utc);
    EXPECT_EQ(DateTimeToIsoText(At(2024, 5, 1, 10, 5, 9), true), L"2024-05-01T10:05:09Z");
}

TEST_F(TaskTimes, ZonedStartKeepsItsInstantThroughAnUnchangedEdit) {
    const wchar_t* stored[] = {L"2024-05-01T10:00:00Z", L"2024-01-15T23:30:00-05:00", L"2024-07-01T08:00:00+02:00"};
    for (const wchar_t* text : stored) {
        SCOPED_TRACE(test::Narrow(text));
        bool zoned = false;
        // The second text is 04:30 UTC on the 16th, so 05:30 local: the offset and even the day
        // may change in writing, but not the instant.
        double local = IsoTextToDateTime(text, zoned);
        ASSERT_TRUE(zoned);
        std::wstring written = DateTimeToIsoText(local, true);
        // Same instant: read back in local time it is the same value.
        EXPECT_DOUBLE_EQ(IsoTextToDateTime(written), local) << test::Narrow(written);
    }
}

TEST(TaskDurations, ReadsDurationTexts) {
    // P50000D would be 4,320,000,000 seconds, more than 32 bits hold, so it stops at the largest
    // value instead of wrapping. Weeks, months, years and a text without the leading P read as 0.
    struct Case {
        const wchar_t* text;
        std::uint32_t seconds;
    } cases[] = {
        {L"", 0},           {L"PT", 0},         {L"pt10m", 600},        {L"PT1H30M", 5400},
        {L"PT45S", 45},     {L"P2D", 172800},   {L"P1DT2H", 93600},     {L"p1dt1h1m1s", 90061},
        {L"P1W", 0},        {L"P1M", 0},        {L"P1Y", 0},            {L"PT86400S", 86400},
        {L"PT100000S", 100000}, {L"PT4294967295S", 0xFFFFFFFFu}, {L"PT99999999999S", 0xFFFFFFFFu},
        {L"P50000D", 0xFFFFFFFFu}, {L"1H", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(c.text));
        EXPECT_EQ(DurationToSeconds(c.text), c.seconds);
    }
}

TEST(TaskDurations, WritesDurationTexts) {
    struct Case {
        std::uint32_t seconds;
        const wchar_t* text;
    } cases[] = {
        {0, L""},          {59, L"PT59S"},     {125, L"PT2M5S"},           {3600, L"PT1H"},
        {3661, L"PT1H1M1S"}, {5400, L"PT1H30M"}, {86399, L"PT23H59M59S"}, {86400, L"P1D"},
        {90000, L"P1DT1H"}, {108000, L"P1DT6H"}, {172800, L"P2D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(SecondsToDuration(c.seconds), c.text);
    }
}

TEST(TaskDurations, RoundTripKeepsEverySpan) {
    // The largest value is written as 49710 days, 6 hours, 28 minutes and 15 seconds and must come
    // back exact.
    for (std::uint32_t s : {1u, 59u, 60u, 3599u, 86399u, 86400u, 90000u, 108000u, 172861u, 3000000u, 0xFFFFFFFFu})
        EXPECT_EQ(DurationToSeconds(SecondsToDuration(s)), s) << s;
}

TEST(TaskDisplayTexts, EmptyBefore2000AndNoTimeAtMidnight) {
    // The format settings are shared by the whole process, so they are put back at the end.
    rtl::FormatSettings saved = rtl::CurrentFormatSettings();
    rtl::CurrentFormatSettings() = rtl::FormatSettings{};  // English (United States)
    EXPECT_EQ(DateTimeToDisplayText(0), L"");
    EXPECT_EQ(DateTimeToDisplayText(At(1999, 12, 31, 23, 0, 0)), L"");
    EXPECT_EQ(DateTimeToDisplayText(At(2000, 1, 1, 0, 0, 0)), L"1/1/2000");
    EXPECT_EQ(DateTimeToDisplayText(At(2024, 5, 1, 14, 5, 9)), L"5/1/2024 2:05:09 PM");
    rtl::CurrentFormatSettings() = saved;
}

}  // namespace
