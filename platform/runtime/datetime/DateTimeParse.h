#pragma once
// Date and time texts read back, tolerantly:
// - A date is two or three numbers divided by the settings' date separator, in the order of
//   the settings' short date format (day-month-year, month-day-year or year-month-day).
//   Blanks may stand around the numbers; a trailing separator is allowed. Without a year the
//   current year is meant; a year of one or two digits falls in the century window
//   (TwoDigitYearCenturyWindow years back from the current year).
// - A time is hours, optionally minutes and seconds divided by the time separator, then
//   optionally the decimal separator and milliseconds; an AM or PM text (the settings' or
//   "AM"/"PM", any case) before or after it makes the hour 1 to 12 a 12-hour clock hour.
// - A date and time is a date, optionally followed by a time; a text that is only a time gives
//   that time on day 0.
// The whole text must be read; anything left over makes it invalid.
#include <string_view>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/format/FormatSettings.h"

namespace rtl {

bool TryStrToDate(std::wstring_view text, TDateTime& value, const FormatSettings& settings);
bool TryStrToDate(std::wstring_view text, TDateTime& value);
bool TryStrToTime(std::wstring_view text, TDateTime& value, const FormatSettings& settings);
bool TryStrToTime(std::wstring_view text, TDateTime& value);
bool TryStrToDateTime(std::wstring_view text, TDateTime& value, const FormatSettings& settings);
bool TryStrToDateTime(std::wstring_view text, TDateTime& value);

// Raise EConvertError "'<text>' is not a valid date" (time, date and time).
TDateTime StrToDate(std::wstring_view text, const FormatSettings& settings);
TDateTime StrToDate(std::wstring_view text);
TDateTime StrToTime(std::wstring_view text, const FormatSettings& settings);
TDateTime StrToTime(std::wstring_view text);
TDateTime StrToDateTime(std::wstring_view text, const FormatSettings& settings);
TDateTime StrToDateTime(std::wstring_view text);

}  // namespace rtl
