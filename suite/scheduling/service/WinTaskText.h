#pragma once
// Texts the Task Scheduler wrapper builds for people. Internal to the scheduling library.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/format/Format.h"

namespace wintask {

// Format that never raises: a broken translation shows "Format error: " and its text.
std::wstring FormatText(std::wstring_view format, std::initializer_list<rtl::FormatArg> args);

std::wstring LongDayName(int dayOfWeek);  // 0 Sunday to 6 Saturday
std::wstring LongMonthName(int month);    // 1 to 12
// The user's short date of the day, and hh<time separator>nn in 24 hours.
std::wstring ShortDateText(rtl::TDateTime value);
std::wstring ShortTimeText(rtl::TDateTime value);

}  // namespace wintask
