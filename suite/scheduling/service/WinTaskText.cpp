/*
 * Builds display texts from the current format settings and the date formatter. A day or month
 * number outside its range gives an empty text instead of an access beyond the name arrays.
 */
#include "suite/scheduling/service/WinTaskText.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/format/FormatSettings.h"

namespace wintask {

std::wstring FormatText(std::wstring_view format, std::initializer_list<rtl::FormatArg> args) {
    try {
        return rtl::Format(format, args);
    } catch (const rtl::Exception&) {
        // Only rtl::Exception becomes text; an exception of another type still reaches the caller.
        return L"Format error: " + std::wstring(format);
    }
}

std::wstring LongDayName(int dayOfWeek) {
    return dayOfWeek >= 0 && dayOfWeek < 7 ? rtl::CurrentFormatSettings().LongDayNames[static_cast<size_t>(dayOfWeek)]
                                           : L"";
}

std::wstring LongMonthName(int month) {
    // Months count from 1 and the array from 0, so month 12 reads element 11.
    return month >= 1 && month <= 12 ? rtl::CurrentFormatSettings().LongMonthNames[static_cast<size_t>(month - 1)] : L"";
}

std::wstring ShortDateText(rtl::TDateTime value) { return rtl::FormatDateTime(L"ddddd", rtl::DateOf(value)); }

std::wstring ShortTimeText(rtl::TDateTime value) { return rtl::FormatDateTime(L"hh:nn", value); }

}  // namespace wintask
