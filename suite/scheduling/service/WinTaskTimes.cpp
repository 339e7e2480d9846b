/*
 * Converts between the scheduler's ISO 8601 texts and the values the wrapper works with, local
 * date-times and whole seconds. Reading a date takes six numbers in order and then looks at what
 * follows the seconds; a zone designator sends the value through UTC into local time. Writing with
 * a zone goes the other way and derives the offset from the difference between the local time and
 * its UTC counterpart. Both directions take their rules from Zone(), so a test zone changes them
 * together.
 */
#include "suite/scheduling/service/WinTaskTimes.h"

#include <cmath>
#include <cwctype>
#include <optional>

#include "platform/runtime/datetime/DateTimeFormat.h"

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

// Skips non-digits, reads the digits that follow as an unsigned number saturating at
// 0xFFFFFFFF, and leaves `pos` after them.
std::uint32_t ReadNextNumber(const std::wstring& text, size_t& pos) {
    while (pos < text.size() && !(text[pos] >= L'0' && text[pos] <= L'9')) ++pos;
    // With no digit left the result is 0 and `pos` stands at the end of the text.
    std::uint64_t number = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
        number = number * 10 + static_cast<unsigned>(text[pos] - L'0');
        // Clamping in each round keeps the multiplication by 10 far inside 64 bits, however many
        // digits follow.
        if (number > kMaxSeconds) number = kMaxSeconds + 1ull;  // stays above the limit
        ++pos;
    }
    return number > kMaxSeconds ? kMaxSeconds : static_cast<std::uint32_t>(number);
}

// The zone designator after the seconds in minutes east of UTC, if there is one.
std::optional<int> ZoneOffset(const std::wstring& rest) {
    size_t pos = 0;
    // A fraction of a second is skipped, not kept, so that the Z in ".250Z" is still found.
    if (pos < rest.size() && (rest[pos] == L'.' || rest[pos] == L',')) {
        ++pos;
        while (pos < rest.size() && rest[pos] >= L'0' && rest[pos] <= L'9') ++pos;
    }
    if (pos >= rest.size()) return std::nullopt;
    if (rest[pos] == L'Z' || rest[pos] == L'z') return 0;
    if (rest[pos] != L'+' && rest[pos] != L'-') return std::nullopt;
    const int sign = rest[pos] == L'-' ? -1 : 1;
    std::wstring digits;
    for (size_t i = pos + 1; i < rest.size(); ++i)
        if (rest[i] >= L'0' && rest[i] <= L'9') digits += rest[i];
    // The colon was dropped while collecting, so "+02:00" and "+0200" both give 0200 and 120
    // minutes, and "-03" gives -180. Another digit count is treated as no designator.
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

rtl::TDateTime AddMinutes(rtl::TDateTime value, int minutes) { return value + minutes / 1440.0; }

std::wstring TwoDigits(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }

}  // namespace

rtl::TDateTime IsoTextToDateTime(const std::wstring& text, bool& zoned) {
    zoned = false;
    if (text.empty()) return 0;
    size_t pos = 0;
    std::uint32_t n[6];
    // Missing parts read as 0, so "2024-05-01" gives 2024, 5, 1, 0, 0, 0 and means midnight.
    for (auto& number : n) number = ReadNextNumber(text, pos);
    // Must come before the casts to int below, because a saturated 0xFFFFFFFF does not fit there.
    for (auto number : n)
        if (number > 9999) return 0;
    rtl::TDateTime value = 0;
    if (!rtl::TryEncodeDateTime(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                                static_cast<int>(n[3]), static_cast<int>(n[4]), static_cast<int>(n[5]), 0, value))
        return 0;
    std::wstring rest = text.substr(pos);
    zoned = !rest.empty();
    // East of UTC is positive, so the offset is subtracted: 12:00+02:00 becomes 10:00 UTC and is
    // then shown in local time. Without an offset the value stays as read.
    if (auto offset = ZoneOffset(rest)) {
        // The text names an instant: show it in the local time valid at that instant.
        SYSTEMTIME utc = rtl::DateTimeToSystemTime(AddMinutes(value, -*offset));
        value = rtl::SystemTimeToDateTime(UtcToLocal(utc));
    }
    return value;
}

rtl::TDateTime IsoTextToDateTime(const std::wstring& text) {
    bool zoned = false;
    return IsoTextToDateTime(text, zoned);
}

std::wstring DateTimeToIsoText(rtl::TDateTime value, bool withZone) {
    if (value < 1) return L"";
    SYSTEMTIME st = rtl::DateTimeToSystemTime(value);
    std::wstring year = std::to_wstring(st.wYear);
    while (year.size() < 4) year.insert(0, 1, L'0');
    std::wstring text = year + L"-" + TwoDigits(st.wMonth) + L"-" + TwoDigits(st.wDay) + L"T" + TwoDigits(st.wHour) +
                        L":" + TwoDigits(st.wMinute) + L":" + TwoDigits(st.wSecond);
    if (!withZone) return text;
    // The offset in force at this date, not today's, so summer and winter dates keep their instant.
    const rtl::TDateTime utc = rtl::SystemTimeToDateTime(LocalToUtc(st));
    // The difference is a fraction of a day with floating-point error; one hour is about
    // 0.0416667, and rounding after the multiplication gives exactly 60.
    const int offset = static_cast<int>(std::llround((value - utc) * 1440.0));
    if (offset == 0) return text + L"Z";
    const int absolute = offset < 0 ? -offset : offset;
    return text + (offset < 0 ? L"-" : L"+") + TwoDigits(absolute / 60) + L":" + TwoDigits(absolute % 60);
}

std::wstring DateTimeToDisplayText(rtl::TDateTime value) {
    if (value < rtl::EncodeDate(2000, 1, 1)) return L"";
    return rtl::DateTimeToStr(value);
}

std::uint32_t DurationToSeconds(const std::wstring& text) {
    if (text.empty() || std::towupper(text[0]) != L'P') return 0;
    std::uint64_t total = 0;
    size_t pos = 1;
    auto unitAt = [&](size_t at) { return at < text.size() ? static_cast<wchar_t>(std::towupper(text[at])) : L'\0'; };
    // A day count may stand only before the T. "P1DT1H" adds 86400 here and 3600 in the loop
    // below, 90000 in all; "PT1H" skips this block.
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
            // Steps over the unit letter; a number with an unknown unit, or with none, adds
            // nothing.
            if (pos < text.size()) ++pos;
        }
    }
    return total > kMaxSeconds ? kMaxSeconds : static_cast<std::uint32_t>(total);
}

std::wstring SecondsToDuration(std::uint32_t seconds) {
    if (seconds == 0) return L"";
    std::wstring text = L"P";
    if (seconds >= 86400) text += std::to_wstring(seconds / 86400) + L"D";
    const std::uint32_t rest = seconds % 86400;
    // Whole days end here, because a T must be followed by a time part: 86400 gives P1D, while
    // 90061 goes on to P1DT1H1M1S.
    if (rest == 0) return text;
    text += L"T";
    if (rest / 3600) text += std::to_wstring(rest / 3600) + L"H";
    if (rest % 3600 / 60) text += std::to_wstring(rest % 3600 / 60) + L"M";
    if (rest % 60) text += std::to_wstring(rest % 60) + L"S";
    return text;
}

#ifdef SUITE_TEST_SEAMS
void SetTaskTimeZoneForTests(const TIME_ZONE_INFORMATION* zone) {
    // The rules are copied, so the caller's structure need not outlive the call.
    if (zone)
        testZone = *zone;
    else
        testZone.reset();
}
#endif
