/*
 * Converts between date-time values (days with a fraction), SYSTEMTIME, ISO 8601 texts and
 * durations in seconds. Reading a date takes the numbers out of the text, checks and encodes them
 * and, where a zone designator follows, moves the instant to local time; writing goes the other
 * way and can append the offset. Both directions between UTC and local time get their rules from
 * Zone, so a zone set for tests applies to both. A date that fails the check becomes 0, which is
 * written as an empty text.
 */
#include "suite/scheduling/WinTaskTimes.h"

#include <cmath>
#include <cwctype>
#include <optional>

namespace {

constexpr std::uint32_t kMaxSeconds = 0xFFFFFFFFu;

#ifdef SUITE_TEST_SEAMS
std::optional<TIME_ZONE_INFORMATION> testZone;
#endif

const TIME_ZONE_INFORMATION* Zone() {
#ifdef SUITE_TEST_SEAMS
    if (testZone) return &*testZone;
#endif
    return nullptr;  // the system's current rules
}

// Days from 1 January 1970 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day comes last; January and February belong to the
    // year before.
    y -= m <= 2;
    // Integer division truncates towards zero; subtracting 399 first rounds negative years down to
    // their 400-year era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March as 0 to February as 11. 1 January is month 10, and (1530 + 2) / 5
    // gives 306 days since 1 March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, 719468 the days from 1 March of year 0 to 1
    // January 1970. That date gives 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    // Reverses DaysFromCivil: day 0 becomes 719468, which is era 4 and day 135080 of it.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365: (135080 - 92 + 3 - 0) / 365 = 369. The year
    // then starts in March 1969, and the last line adds 1 for January.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

constexpr std::int64_t kEpochOffset = 25569;  // 1 January 1970 as a date-time value

bool ValidDate(std::uint32_t y, std::uint32_t m, std::uint32_t d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    // Century years are leap years only when 400 divides them: February has 28 days in 1900 and 29
    // in 2000.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= static_cast<std::uint32_t>(days[m - 1] + (m == 2 && leap ? 1 : 0));
}

// Skips non-digits, reads the digits that follow as an unsigned number saturating at
// 0xFFFFFFFF, and leaves `pos` after them.
std::uint32_t ReadNextNumber(const std::wstring& text, size_t& pos) {
    while (pos < text.size() && !(text[pos] >= L'0' && text[pos] <= L'9')) ++pos;
    // Without any further digit the result is 0, so a date text without a time reads as midnight.
    std::uint64_t number = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
        number = number * 10 + static_cast<unsigned>(text[pos] - L'0');
        if (number > kMaxSeconds) number = kMaxSeconds + 1ull;  // stays above the limit
        ++pos;
    }
    return number > kMaxSeconds ? kMaxSeconds : static_cast<std::uint32_t>(number);
}

// The zone designator after the seconds in minutes east of UTC, if there is one.
std::optional<int> ZoneOffset(const std::wstring& rest) {
    // A fraction of a second is passed over and does not count.
    size_t pos = 0;
    if (pos < rest.size() && (rest[pos] == L'.' || rest[pos] == L',')) {
        ++pos;
        while (pos < rest.size() && rest[pos] >= L'0' && rest[pos] <= L'9') ++pos;
    }
    if (pos >= rest.size()) return std::nullopt;
    if (rest[pos] == L'Z' || rest[pos] == L'z') return 0;
    if (rest[pos] != L'+' && rest[pos] != L'-') return std::nullopt;
    const int sign = rest[pos] == L'-' ? -1 : 1;
    // Keeping only the digits makes "+02:00" and "+0200" alike; "-05:30" gives -(5 * 60 + 30) =
    // -330.
    std::wstring digits;
    for (size_t i = pos + 1; i < rest.size(); ++i)
        if (rest[i] >= L'0' && rest[i] <= L'9') digits += rest[i];
    if (digits.size() != 2 && digits.size() != 4) return std::nullopt;
    int hours = std::stoi(digits.substr(0, 2));
    int minutes = digits.size() == 4 ? std::stoi(digits.substr(2)) : 0;
    return sign * (hours * 60 + minutes);
}

SYSTEMTIME UtcToLocal(const SYSTEMTIME& utc) {
    SYSTEMTIME local{};
    if (!SystemTimeToTzSpecificLocalTime(Zone(), &utc, &local)) return utc;
    return local;
}

SYSTEMTIME LocalToUtc(const SYSTEMTIME& local) {
    SYSTEMTIME utc{};
    if (!TzSpecificLocalTimeToSystemTime(Zone(), &local, &utc)) return local;
    return utc;
}

double AddMinutes(double value, int minutes) { return value + minutes / 1440.0; }

std::wstring TwoDigits(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }

}  // namespace

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
    const double days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                            kEpochOffset);
    // 1 January 2000 is 36526 and its noon 36526.5; 06:00 on 29 December 1899 is -1.25.
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before day 0 the fraction counts forwards from the negative day (the class library's rule).
    return days >= 0 ? days + time : days - time;
}

SYSTEMTIME DateTimeToSystemTime(double value) {
    double whole = std::floor(value);
    // Negative values are cut towards zero to match EncodeDateTime: -1.25 splits into day -1 and
    // 0.25, which is 06:00.
    if (value < 0) whole = std::ceil(value);
    double fraction = std::fabs(value - whole);
    auto seconds = static_cast<std::int64_t>(std::llround(fraction * 86400.0));
    std::int64_t days = static_cast<std::int64_t>(whole);
    // Rounding to whole seconds can reach 86400 just before midnight; without the carry the hour
    // would be 24.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    SYSTEMTIME st{};
    int y, m, d;
    CivilFromDays(days - kEpochOffset, y, m, d);
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // The inner remainder can be negative, hence the + 7. 36526 lies 10957 days after 1970 began,
    // remainder 2, which gives 6 for Saturday.
    st.wDayOfWeek = static_cast<WORD>(((days - kEpochOffset) % 7 + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    st.wHour = static_cast<WORD>(seconds / 3600);
    st.wMinute = static_cast<WORD>(seconds / 60 % 60);
    st.wSecond = static_cast<WORD>(seconds % 60);
    return st;
}

double SystemTimeToDateTime(const SYSTEMTIME& t) {
    return EncodeDateTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

double IsoTextToDateTime(const std::wstring& text, bool& zoned) {
    zoned = false;
    if (text.empty()) return 0;
    size_t pos = 0;
    std::uint32_t n[6];
    for (auto& number : n) number = ReadNextNumber(text, pos);
    // The numbers are taken by position, year first; a text that lacks the day yields day 0 and
    // fails here.
    if (!ValidDate(n[0], n[1], n[2]) || n[3] > 23 || n[4] > 59 || n[5] > 59) return 0;
    double value = EncodeDateTime(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                                  static_cast<int>(n[3]), static_cast<int>(n[4]), static_cast<int>(n[5]));
    std::wstring rest = text.substr(pos);
    zoned = !rest.empty();
    // "2024-07-01T12:00:00+02:00" becomes 10:00 UTC and then local time; a text without a
    // designator is taken as local already.
    if (auto offset = ZoneOffset(rest)) {
        // The text names an instant: show it in the local time valid at that instant.
        SYSTEMTIME utc = DateTimeToSystemTime(AddMinutes(value, -*offset));
        value = SystemTimeToDateTime(UtcToLocal(utc));
    }
    return value;
}

double IsoTextToDateTime(const std::wstring& text) {
    bool zoned = false;
    return IsoTextToDateTime(text, zoned);
}

std::wstring DateTimeToIsoText(double value, bool withZone) {
    // Keeps an unset date, such as the 0 of a failed read, from being written as a day in 1899.
    if (value < 1) return L"";
    SYSTEMTIME st = DateTimeToSystemTime(value);
    std::wstring year = std::to_wstring(st.wYear);
    while (year.size() < 4) year.insert(0, 1, L'0');
    std::wstring text = year + L"-" + TwoDigits(st.wMonth) + L"-" + TwoDigits(st.wDay) + L"T" + TwoDigits(st.wHour) +
                        L":" + TwoDigits(st.wMinute) + L":" + TwoDigits(st.wSecond);
    if (!withZone) return text;
    // The offset in force at this date, not today's, so summer and winter dates keep their instant.
    const double utc = SystemTimeToDateTime(LocalToUtc(st));
    // Local time minus UTC, rounded because both are fractions of days: two hours east give 120
    // and "+02:00".
    const int offset = static_cast<int>(std::llround((value - utc) * 1440.0));
    if (offset == 0) return text + L"Z";
    // Split without its sign, since -330 would otherwise give negative hours and minutes.
    const int absolute = offset < 0 ? -offset : offset;
    return text + (offset < 0 ? L"-" : L"+") + TwoDigits(absolute / 60) + L":" + TwoDigits(absolute % 60);
}

std::wstring DateTimeToDisplayText(double value) {
    // Dates before 2000 count as no date and show nothing.
    if (value < EncodeDateTime(2000, 1, 1, 0, 0, 0)) return L"";
    SYSTEMTIME st = DateTimeToSystemTime(value);
    wchar_t date[128]{};
    wchar_t time[128]{};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128, nullptr);
    if (st.wHour == 0 && st.wMinute == 0 && st.wSecond == 0) return date;
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, time, 128);
    return std::wstring(date) + L" " + time;
}

// "P1DT2H30M" gives 86400 + 7200 + 1800 = 95400 seconds.
std::uint32_t DurationToSeconds(const std::wstring& text) {
    if (text.empty() || std::towupper(text[0]) != L'P') return 0;
    std::uint64_t total = 0;
    size_t pos = 1;
    // Gives a null character past the end, so the tests below need no length check of their own;
    // lower-case units are accepted too.
    auto unitAt = [&](size_t at) { return at < text.size() ? static_cast<wchar_t>(std::towupper(text[at])) : L'\0'; };
    if (unitAt(pos) != L'T') {
        std::uint32_t number = ReadNextNumber(text, pos);
        if (unitAt(pos) != L'D') return 0;  // weeks, months and years are not spans of fixed length
        total += std::uint64_t{number} * 86400;
        ++pos;
    }
    if (unitAt(pos) == L'T') {
        ++pos;
        while (pos < text.size()) {
            std::uint32_t number = ReadNextNumber(text, pos);
            switch (unitAt(pos)) {
            case L'H': total += std::uint64_t{number} * 3600; break;
            case L'M': total += std::uint64_t{number} * 60; break;
            case L'S': total += number; break;
            default: break;
            }
            if (pos < text.size()) ++pos;
        }
    }
    // The parts are added in 64 bits, so a sum beyond 32 bits is capped instead of wrapping to a
    // short span.
    return total > kMaxSeconds ? kMaxSeconds : static_cast<std::uint32_t>(total);
}

std::wstring SecondsToDuration(std::uint32_t seconds) {
    // The empty text reads back as 0. 95400 is written as "P1DT2H30M", parts of zero being left
    // out.
    if (seconds == 0) return L"";
    std::wstring text = L"P";
    if (seconds >= 86400) text += std::to_wstring(seconds / 86400) + L"D";
    const std::uint32_t rest = seconds % 86400;
    // Whole days end here, since a "T" needs a time part after it: 86400 is "P1D".
    if (rest == 0) return text;
    text += L"T";
    if (rest / 3600) text += std::to_wstring(rest / 3600) + L"H";
    if (rest % 3600 / 60) text += std::to_wstring(rest % 3600 / 60) + L"M";
    if (rest % 60) text += std::to_wstring(rest % 60) + L"S";
    return text;
}

#ifdef SUITE_TEST_SEAMS
// The zone is copied, so the caller's structure may go away; null returns to the system's rules.
void SetTaskTimeZoneForTests(const TIME_ZONE_INFORMATION* zone) {
    if (zone)
        testZone = *zone;
    else
        testZone.reset();
}
#endif
