#pragma once
// Format settings: the separators, date and time formats and names that number and date texts
// use, filled from a Windows locale. Date formats are kept in the notation of FormatDateTime
// (d m y h n s, "/" for the date separator, ":" for the time separator, ampm).
#include <windows.h>

#include <array>
#include <string>
#include <string_view>

namespace rtl {

struct FormatSettings {
    wchar_t DecimalSeparator = L'.';
    wchar_t ThousandSeparator = L',';
    wchar_t DateSeparator = L'/';
    wchar_t TimeSeparator = L':';
    std::wstring ShortDateFormat = L"M/d/yyyy";
    std::wstring LongDateFormat = L"dddd, MMMM d, yyyy";
    std::wstring ShortTimeFormat = L"h:nn ampm";
    std::wstring LongTimeFormat = L"h:nn:ss ampm";
    std::wstring TimeAMString = L"AM";
    std::wstring TimePMString = L"PM";
    // January first.
    std::array<std::wstring, 12> ShortMonthNames{L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                 L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    std::array<std::wstring, 12> LongMonthNames{L"January", L"February", L"March",     L"April",
                                                L"May",     L"June",     L"July",      L"August",
                                                L"September", L"October", L"November", L"December"};
    // Sunday first, as DayOfWeek counts.
    std::array<std::wstring, 7> ShortDayNames{L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    std::array<std::wstring, 7> LongDayNames{L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                             L"Thursday", L"Friday", L"Saturday"};
    // A two-digit year read from a text falls within this many years before the current year
    // and the rest of the century after it.
    int TwoDigitYearCenturyWindow = 50;
};

// The settings of the locale named `localeName` (such as "de-DE"); false, leaving `settings`
// untouched, when Windows does not know the name.
bool GetLocaleFormatSettings(std::wstring_view localeName, FormatSettings& settings);
// The same for a locale identifier (LCID).
bool GetLocaleFormatSettings(LCID locale, FormatSettings& settings);
// The settings of the user's locale; any value Windows does not give keeps its default above.
FormatSettings UserFormatSettings();

// The process's current settings: the user's locale at the first call. Set during start-up on
// the main thread and only read afterwards.
FormatSettings& CurrentFormatSettings();

}  // namespace rtl
