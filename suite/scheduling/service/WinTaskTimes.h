#pragma once
// The Task Scheduler's texts for points and spans of time, as date-time values (0 means no
// date) and whole seconds.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/runtime/datetime/DateTime.h"

// A stored zone (Z, +02:00) is applied: the value is the local time of the same instant. The
// zone flag is true when anything follows the seconds.
rtl::TDateTime IsoTextToDateTime(const std::wstring& text, bool& zoned);
rtl::TDateTime IsoTextToDateTime(const std::wstring& text);

// yyyy-mm-ddThh:nn:ss; with zone followed by the local offset valid at that date ("Z" for 0).
// A value below 1 gives an empty text.
std::wstring DateTimeToIsoText(rtl::TDateTime value, bool withZone);

// The user's short date and long time (no time at exactly midnight); empty before 2000.
std::wstring DateTimeToDisplayText(rtl::TDateTime value);

// P[nD][T[nH][nM][nS]]; other texts give 0. Numbers and the sum saturate at 0xFFFFFFFF.
std::uint32_t DurationToSeconds(const std::wstring& text);
// 0 gives an empty text ("not set"); otherwise PT1H30M, P1D, P1DT1H.
std::wstring SecondsToDuration(std::uint32_t seconds);

#ifdef SUITE_TEST_SEAMS
// The zone rules the conversions use instead of the system's (nullptr: the system's again).
void SetTaskTimeZoneForTests(const TIME_ZONE_INFORMATION* zone);
#endif
