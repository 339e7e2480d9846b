#pragma once
// Texts the Task Scheduler wrapper builds for people: a format filler that never raises (a
// broken translation shows "Format error: " and its text) and the user's date names.
// Internal to the scheduling library.
#include <initializer_list>
#include <string>
#include <string_view>

namespace wintask {

// Fills %s, %u, %d and %N:s, %N:u, %N:d with the given texts (numbers are passed as texts).
std::wstring FillText(std::wstring_view format, std::initializer_list<std::wstring> args);

std::wstring LongDayName(int dayOfWeek);  // 0 Sunday to 6 Saturday
std::wstring LongMonthName(int month);    // 1 to 12
std::wstring ShortDateText(double value);
// hh<separator>nn in 24 hours.
std::wstring ShortTimeText(double value);

}  // namespace wintask
