#pragma once
// Placeholders in names of backup folders, logs and destinations: names between percent signs,
// matched without regard to case and replaced by parts of today's date and time, cyclic
// counters, user and computer names, shell folders and environment variables.
#include <array>
#include <string>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/format/FormatSettings.h"

extern const std::array<const wchar_t*, 14> DatePlaceholders;
extern const std::array<const wchar_t*, 12> TimePlaceholders;
extern const std::array<const wchar_t*, 11> PathPlaceholders;
extern const std::array<const wchar_t*, 10> SystemPlaceholders;
extern const std::array<const wchar_t*, 8> MailPlaceholders;
extern const std::array<const wchar_t*, 13> DevicePlaceholders;

// The clock the placeholders read ("now"); nullptr puts back the computer's clock.
using PlaceholderClock = rtl::TDateTime (*)();
void SetPlaceholderClock(PlaceholderClock clock);

std::wstring RemoveDots(const std::wstring& s);
// Year, "-", ISO week (2 digits); in January a week above 25 counts to the year before, as the
// backup program names its logs and folders (2024-12-30 gives 2024-01).
std::wstring YearAndWeekText(rtl::TDateTime value);
// Year, "-", ISO week (2 digits), the year being the one the week belongs to (2025-12-29 gives
// 2026-01, 2027-01-01 gives 2026-53): for folder names of the suite's own that must never fall
// into the folder of a week a year earlier.
std::wstring IsoYearAndWeekText(rtl::TDateTime value);
// The week of the month, Monday to Sunday, counted in the month that holds its Thursday.
int WeekOfTheMonth(rtl::TDateTime day);
// Date names, then (only when counter > 0) one cycle length per counter kind d, w, m, y, v,
// then time names. Day and month names come from `fmt`. A cycle length that is no integer
// above 0 makes its placeholder the empty text.
std::wstring ReplaceDatePlaceholdersFmt(const std::wstring& s, const rtl::FormatSettings& fmt, int counter);
std::wstring ReplaceDatePlaceholders(const std::wstring& s, int counter);
std::wstring ReplaceFolderPlaceholders(const std::wstring& s);
std::wstring GetPathBeforePlaceholder(const std::wstring& path);
std::wstring GetEnvVarPlaceholderValue(const std::wstring& text);
