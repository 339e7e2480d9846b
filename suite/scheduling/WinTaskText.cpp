/*
 * Fills placeholders in translated texts and words dates, times and names in the user's locale.
 * FillText works alone; the name and time functions share LocaleText, and the date and time
 * functions first turn the date-time value into a SYSTEMTIME. A format that does not fit its
 * arguments gives an error text, and a day or month out of range an empty one.
 */
#include "suite/scheduling/WinTaskText.h"

#include <windows.h>

#include <vector>

#include "suite/scheduling/WinTaskTimes.h"

namespace wintask {

std::wstring FillText(std::wstring_view format, std::initializer_list<std::wstring> args) {
    std::vector<std::wstring> values(args);
    std::wstring out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        size_t index = next;
        if (j < format.size() && format[j] >= L'0' && format[j] <= L'9') {
            size_t k = j;
            size_t number = 0;
            while (k < format.size() && format[k] >= L'0' && format[k] <= L'9') number = number * 10 + (format[k++] - L'0');
            if (k < format.size() && format[k] == L':') {
                index = number;
                j = k + 1;
            }
        }
        // Digits without a colon are no index, so "%5s" ends here, as do a lone "%" at the end and
        // an index beyond the arguments.
        if (j >= format.size() || (format[j] != L's' && format[j] != L'u' && format[j] != L'd') || index >= values.size())
            return L"Format error: " + std::wstring(format);
        out += values[index];
        // An explicit index also moves the running position: "%1:s %s" with a, b and c gives "b
        // c".
        next = index + 1;
        i = j;
    }
    return out;
}

namespace {

std::wstring LocaleText(LCTYPE type) {
    // Zero-filled, so a failed call returns an empty text.
    wchar_t text[128]{};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text, 128);
    return text;
}

}  // namespace

std::wstring LongDayName(int dayOfWeek) {
    // The locale counts from Monday (LOCALE_SDAYNAME1) to Sunday (LOCALE_SDAYNAME7).
    static const LCTYPE names[] = {LOCALE_SDAYNAME7, LOCALE_SDAYNAME1, LOCALE_SDAYNAME2, LOCALE_SDAYNAME3,
                                   LOCALE_SDAYNAME4, LOCALE_SDAYNAME5, LOCALE_SDAYNAME6};
    return dayOfWeek >= 0 && dayOfWeek < 7 ? LocaleText(names[dayOfWeek]) : L"";
}

std::wstring LongMonthName(int month) {
    // The month constants are consecutive, so January is offset 0 and December offset 11.
    return month >= 1 && month <= 12 ? LocaleText(LOCALE_SMONTHNAME1 + static_cast<LCTYPE>(month - 1)) : L"";
}

std::wstring ShortDateText(double value) {
    SYSTEMTIME st = DateTimeToSystemTime(value);
    wchar_t text[128]{};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, 128, nullptr);
    return text;
}

std::wstring ShortTimeText(double value) {
    SYSTEMTIME st = DateTimeToSystemTime(value);
    auto two = [](int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); };
    std::wstring separator = LocaleText(LOCALE_STIME);
    // Without a separator 09:05 would read 0905.
    if (separator.empty()) separator = L":";
    return two(st.wHour) + separator + two(st.wMinute);
}

}  // namespace wintask
