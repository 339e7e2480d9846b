/*
 * Converts between calendar dates, clock times and day-count doubles. Encoding goes through a
 * count of days since 1970-01-01, shifted to day 0 of the value. Decoding first rounds the value
 * to whole milliseconds in Split, and the day and the time are both taken from that one rounded
 * number, so they agree near midnight. The weekday and week functions work on the day number
 * alone.
 */
#include "platform/runtime/datetime/DateTime.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/runtime/Exceptions.h"

namespace rtl {
namespace {

constexpr std::int64_t MSecsPerDayInt = 86'400'000;
// Days from 1970-01-01 back to day 0 of a date-time value (1899-12-30).
constexpr std::int64_t UnixDayOfZero = -25'569;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr std::int64_t FirstDay = -693'593;
constexpr std::int64_t LastDay = 2'958'465;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar (years from 1).
std::int64_t DaysFromCivil(int year, int month, int day) {
    // January and February count with the year before, so the leap day is the last day of the
    // counted year.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = y / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // March is month 0 here, and (153 * m + 2) / 5 is the number of days before month m: 0, 31,
    // 61, 92 and so on.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years, or 146097 days; 719468 is the number of days from 0000-03-01 to
    // 1970-01-01.
    return era * 146'097 + dayOfEra - 719'468;
}

DateParts CivilFromDays(std::int64_t days) {
    const std::int64_t z = days + 719'468;
    // Integer division truncates towards zero, so a negative count is moved down first to get the
    // floor: z = -1 gives era -1, not 0.
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const std::int64_t dayOfEra = z - era * 146'097;
    // Takes out the leap days passed so far, so that dividing by 365 gives 0 to 399. On the last
    // day of an era, 146096, it is (146096 - 100 + 4 - 1) / 365 = 399.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    DateParts parts;
    parts.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    parts.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    parts.year = static_cast<int>(yearOfEra + era * 400 + (parts.month <= 2 ? 1 : 0));
    return parts;
}

// The value split into its day number and the milliseconds of its time of day, after rounding
// the whole value to the millisecond. False for values outside the years 1 to 9999.
bool Split(TDateTime value, std::int64_t& day, std::int64_t& msOfDay) {
    // Tested before the multiplication, so llround gets neither NaN nor a product too large for 64
    // bits. The spare day at each end is left to the exact test after rounding.
    if (!std::isfinite(value) || value < FirstDay - 1 || value > LastDay + 1) return false;
    const std::int64_t ms = std::llround(value * static_cast<double>(MSecsPerDayInt));
    day = ms / MSecsPerDayInt;  // truncates towards zero, so -1.25 is day -1
    // The sign is dropped because the time runs forwards from midnight before day 0 too: -1.25 is
    // -108000000 ms, which leaves 21600000, or 06:00.
    msOfDay = std::llabs(ms) % MSecsPerDayInt;
    return day >= FirstDay && day <= LastDay;
}

// Gives 0 when Split stops before it computes a day, as it does for NaN; a caller that must tell
// this from the real day 0 checks the year of DecodeDate.
std::int64_t DayNumber(TDateTime value) {
    std::int64_t day = 0, ms = 0;
    Split(value, day, ms);
    return day;
}

std::int64_t DayNumberOf(int year, int month, int day) { return DaysFromCivil(year, month, day) - UnixDayOfZero; }

[[noreturn]] void EncodeError() { throw EConvertError(L"Invalid argument to date encode"); }

#ifdef SUITE_TEST_SEAMS
// Reads "yyyy-mm-ddThh:nn:ss" with any single separators; false when the text is not that.
bool ParseFixedClock(const wchar_t* text, TDateTime& value) {
    int parts[6] = {};
    const wchar_t* p = text;
    for (int& part : parts) {
        // Each of the six numbers must start with a digit, so a text that ends early fails here.
        if (*p < L'0' || *p > L'9') return false;
        while (*p >= L'0' && *p <= L'9') part = part * 10 + (*p++ - L'0');
        if (*p) ++p;
    }
    return TryEncodeDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], 0, value);
}

// The clock seam: a test run fixes "now" through the environment; release builds never look.
const TDateTime* FixedClock() {
    // A local static is initialised once, even when several threads call at the same time.
    static const struct Fixed {
        bool set = false;
        TDateTime value = 0;
        Fixed() {
            const wchar_t* text = _wgetenv(L"SUITE_TEST_NOW");
            set = text && ParseFixedClock(text, value);
        }
    } fixed;
    return fixed.set ? &fixed.value : nullptr;
}
#endif

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
    value = static_cast<TDateTime>(DayNumberOf(year, month, day));
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    // The sum is at most 86399999 and fits an int; MSecsPerDay is a double, so the division keeps
    // the fraction.
    value = ((hour * 3600 + minute * 60 + second) * 1000 + msec) / MSecsPerDay;
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec, TDateTime& value) {
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, msec, time)) return false;
    // Before day 0 the time is taken away from the date, which keeps the day in the integral part:
    // 1899-12-29 06:00 is -1 - 0.25 = -1.25.
    value = date < 0 ? date - time : date + time;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value)) EncodeError();
    return value;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime value = 0;
    if (!TryEncodeTime(hour, minute, second, msec, value)) EncodeError();
    return value;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    TDateTime value = 0;
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, msec, value)) EncodeError();
    return value;
}

DateParts DecodeDate(TDateTime value) {
    std::int64_t day = 0, ms = 0;
    // Year 0 never comes from a valid date, so it tells the caller that the value is out of range.
    if (!Split(value, day, ms)) return {};
    return CivilFromDays(day + UnixDayOfZero);
}

TimeParts DecodeTime(TDateTime value) {
    std::int64_t day = 0, ms = 0;
    if (!Split(value, day, ms)) return {};
    TimeParts parts;
    parts.msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    parts.second = static_cast<int>(ms % 60);
    ms /= 60;
    parts.minute = static_cast<int>(ms % 60);
    parts.hour = static_cast<int>(ms / 60);
    return parts;
}

TDateTime DateOf(TDateTime value) { return static_cast<TDateTime>(DayNumber(value)); }

TDateTime TimeOf(TDateTime value) {
    const TimeParts t = DecodeTime(value);
    return EncodeTime(t.hour, t.minute, t.second, t.msec);
}

// The second % 7 is for negative day numbers: day -8 gives -2, then 5, and so 6, a Friday.
int DayOfWeek(TDateTime value) {
    // Day 0 was a Saturday (7).
    return static_cast<int>(((DayNumber(value) + 6) % 7 + 7) % 7) + 1;
}

int DayOfTheWeek(TDateTime value) {
    const int sundayFirst = DayOfWeek(value);
    return sundayFirst == 1 ? 7 : sundayFirst - 1;
}

int DayOfTheYear(TDateTime value) {
    const DateParts d = DecodeDate(value);
    if (d.year == 0) return 0;
    return static_cast<int>(DayNumber(value) - DayNumberOf(d.year, 1, 1)) + 1;
}

int WeekOfTheYear(TDateTime value) {
    int isoYear = 0;
    return WeekOfTheYear(value, isoYear);
}

int WeekOfTheYear(TDateTime value, int& isoYear) {
    // Moves to the Thursday of the same Monday-to-Sunday week, whose year and day give the week.
    // 2021-01-03, a Sunday, moves to 2020-12-31; 365 days after 1 January, that is 365 / 7 + 1 =
    // 53.
    const std::int64_t thursday = DayNumber(value) - DayOfTheWeek(value) + 4;
    isoYear = CivilFromDays(thursday + UnixDayOfZero).year;
    return static_cast<int>((thursday - DayNumberOf(isoYear, 1, 1)) / 7) + 1;
}

// Raises EConvertError when a field is out of range; wDayOfWeek is not read.
TDateTime SystemTimeToDateTime(const SYSTEMTIME& time) {
    return EncodeDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond,
                          time.wMilliseconds);
}

SYSTEMTIME DateTimeToSystemTime(TDateTime value) {
    const DateParts d = DecodeDate(value);
    const TimeParts t = DecodeTime(value);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(d.year);
    st.wMonth = static_cast<WORD>(d.month);
    st.wDay = static_cast<WORD>(d.day);
    // SYSTEMTIME counts weekdays from Sunday = 0, one less than DayOfWeek.
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(value) - 1);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    st.wMilliseconds = static_cast<WORD>(t.msec);
    return st;
}

TDateTime Now() {
#ifdef SUITE_TEST_SEAMS
    if (const TDateTime* fixed = FixedClock()) return *fixed;
#endif
    SYSTEMTIME local;
    GetLocalTime(&local);
    return SystemTimeToDateTime(local);
}

TDateTime Today() { return DateOf(Now()); }

}  // namespace rtl
