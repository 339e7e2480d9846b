#pragma once
// Date-time values: a double whose integral part counts days
// from 1899-12-30 (day 0) and whose fractional part is the time of day. Before day 0 the
// fraction still counts forwards from midnight: -1.25 is 1899-12-29 06:00.
//
// Years run from 1 to 9999. Encoding an invalid date or time raises EConvertError; the Try
// forms return false instead.
#include <windows.h>

#include <cstdint>

namespace rtl {

using TDateTime = double;

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24 * 60 * 60 * 1000;

struct DateParts {
    int year = 0, month = 0, day = 0;
};

struct TimeParts {
    int hour = 0, minute = 0, second = 0, msec = 0;
};

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInAMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec, TDateTime& value);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// The value is rounded to the millisecond first, so 23:59:59.9999 decodes as the next day.
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);

// The day without its time, and the time without its day.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
// ISO 8601: 1 = Monday ... 7 = Sunday.
int DayOfTheWeek(TDateTime value);
// 1 for 1 January.
int DayOfTheYear(TDateTime value);
// ISO 8601 week (1..53); the week belongs to the year that holds its Thursday, which `isoYear`
// receives (2021-01-03 is week 53 of 2020, 2024-12-30 week 1 of 2025).
int WeekOfTheYear(TDateTime value);
int WeekOfTheYear(TDateTime value, int& isoYear);

TDateTime SystemTimeToDateTime(const SYSTEMTIME& time);
SYSTEMTIME DateTimeToSystemTime(TDateTime value);

// The local clock. Test builds may fix it with SUITE_TEST_NOW ("yyyy-mm-ddThh:nn:ss"), read
// once at the first call.
TDateTime Now();
TDateTime Today();

}  // namespace rtl
