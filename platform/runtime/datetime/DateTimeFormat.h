#pragma once
// Date-time values as text, with these format tokens (any case):
//   d dd        day of the month without / with a leading zero
//   ddd dddd    short / long day name;  ddddd dddddd  short / long date format
//   m mm        month (minutes when it follows an h or hh);  mmm mmmm  short / long month name
//   yy yyyy     two-digit / four-digit year
//   h hh        hour (12-hour clock when an am/pm token follows before the next h)
//   n nn  s ss  minutes, seconds;  z zzz  milliseconds
//   am/pm a/p   "am"/"pm" ("a"/"p") in the case written;  ampm  the settings' AM or PM text
//   t tt        short / long time format;  c  short date, then the long time unless midnight
//   /  :        the settings' date and time separators;  "..." '...'  text as it stands
// Any other character is copied. An empty format means "c".
#include <string>
#include <string_view>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/format/FormatSettings.h"

namespace rtl {

std::wstring FormatDateTime(std::wstring_view format, TDateTime value, const FormatSettings& settings);
std::wstring FormatDateTime(std::wstring_view format, TDateTime value);

// "ddddd", "tt" and "c" with the given or the current settings.
std::wstring DateToStr(TDateTime value, const FormatSettings& settings);
std::wstring DateToStr(TDateTime value);
std::wstring TimeToStr(TDateTime value, const FormatSettings& settings);
std::wstring TimeToStr(TDateTime value);
std::wstring DateTimeToStr(TDateTime value, const FormatSettings& settings);
std::wstring DateTimeToStr(TDateTime value);

}  // namespace rtl
