/*
 * Reads dates and times from text by the separators, the day-month-year order and the AM/PM texts
 * of the settings. A Scanner moves one position through the text, and each small reader skips
 * blanks before it tries to match. The Try functions accept a result only when the scanner has
 * reached the end, and leave the caller's value alone on failure. The StrTo functions call them
 * and raise EConvertError instead.
 */
#include "platform/runtime/datetime/DateTimeParse.h"

#include <string>

#include "platform/runtime/Exceptions.h"

namespace rtl {
namespace {

enum class DateOrder { MDY, DMY, YMD };

// The order of the first day, month or year token of the short date format.
DateOrder OrderOf(std::wstring_view format) {
    wchar_t quote = 0;
    for (wchar_t c : format) {
        // Letters in quoted text are not tokens, so a quoted "d" does not decide the order.
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        switch (c) {
            case L'"':
            case L'\'':
                quote = c;
                break;
            case L'd':
            case L'D':
                return DateOrder::DMY;
            case L'm':
            case L'M':
                return DateOrder::MDY;
            case L'y':
            case L'Y':
                return DateOrder::YMD;
            default:
                break;
        }
    }
    // A format without any day, month or year letter counts as month first.
    return DateOrder::MDY;
}

wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

class Scanner {
public:
    Scanner(std::wstring_view text, const FormatSettings& settings) : text_(text), fs_(settings) {}

    bool AtEnd() {
        SkipBlanks();
        return pos_ >= text_.size();
    }

    bool Date(TDateTime& value) {
        int n1 = 0, n2 = 0, n3 = 0, len1 = 0, len3 = 0;
        // Two numbers with a separator between them are the least a date needs; the third may be
        // left out.
        if (!Number(n1, len1) || !Char(fs_.DateSeparator) || !Number(n2)) return false;
        const DateOrder order = OrderOf(fs_.ShortDateFormat);
        int year = 0, month = 0, day = 0;
        if (Char(fs_.DateSeparator)) {
            if (!Number(n3, len3)) return false;
            int yearLength = len3;
            switch (order) {
                case DateOrder::MDY:
                    year = n3, month = n1, day = n2;
                    break;
                case DateOrder::DMY:
                    year = n3, month = n2, day = n1;
                    break;
                case DateOrder::YMD:
                    // The digits typed for the year decide whether a century is added: "24" goes
                    // through the window, "0024" stays year 24.
                    year = n1, month = n2, day = n3, yearLength = len1;
                    break;
            }
            if (yearLength <= 2) year = InCenturyWindow(year);
            // One more separator may close the date, as in "31.12.2024."; its absence is no error.
            Char(fs_.DateSeparator);
        } else {
            // With two numbers the year is the current one, and year-first settings read month
            // before day, as month-first ones do.
            year = DecodeDate(Now()).year;
            month = order == DateOrder::DMY ? n2 : n1;
            day = order == DateOrder::DMY ? n1 : n2;
        }
        return TryEncodeDate(year, month, day, value);
    }

    bool Time(TDateTime& value) {
        // The marker may come before or after the time. After a leading one no second is read, so
        // "AM 5 PM" fails the callers' end test.
        int baseHour = AmPm();
        int hour = 0, minute = 0, second = 0, msec = 0;
        if (!Number(hour)) return false;
        // Minutes and seconds may be left out, so "7 PM" is a full time.
        if (Char(fs_.TimeSeparator)) {
            if (!Number(minute)) return false;
            if (Char(fs_.TimeSeparator)) {
                if (!Number(second)) return false;
                if (Char(fs_.DecimalSeparator) && !Number(msec)) return false;
            }
        }
        if (baseHour < 0) baseHour = AmPm();
        if (baseHour >= 0) {
            if (hour == 0 || hour > 12) return false;
            // 12 AM gives 0, 12 PM gives 12 and 7 PM gives 7 + 12 = 19.
            hour = hour % 12 + baseHour;
        }
        return TryEncodeTime(hour, minute, second, msec, value);
    }

private:
    void SkipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == L' ') ++pos_;
    }

    // Up to four digits.
    bool Number(int& value, int& length) {
        SkipBlanks();
        const size_t start = pos_;
        value = 0;
        // Stopping after four digits keeps the value at 9999 or less; further digits stay in the
        // text for the next reader.
        while (pos_ < text_.size() && pos_ - start < 4 && text_[pos_] >= L'0' && text_[pos_] <= L'9')
            value = value * 10 + (text_[pos_++] - L'0');
        length = static_cast<int>(pos_ - start);
        return length > 0;
    }

    bool Number(int& value) {
        int length = 0;
        return Number(value, length);
    }

    bool Char(wchar_t c) {
        SkipBlanks();
        // On a mismatch only blanks have been passed, so the caller can try something else at the
        // same place.
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    bool Word(std::wstring_view word) {
        SkipBlanks();
        // An empty AM or PM text in the settings must not match, or each time would be taken for
        // that half of the day.
        if (word.empty() || text_.size() - pos_ < word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (Upper(text_[pos_ + i]) != Upper(word[i])) return false;
        pos_ += word.size();
        return true;
    }

    // 0 for an AM text, 12 for a PM text, -1 for neither.
    int AmPm() {
        // The plain English marker is accepted beside the settings' own text.
        if (Word(fs_.TimeAMString) || Word(L"AM")) return 0;
        if (Word(fs_.TimePMString) || Word(L"PM")) return 12;
        return -1;
    }

    int InCenturyWindow(int year) const {
        const int window = fs_.TwoDigitYearCenturyWindow;
        const int base = DecodeDate(Now()).year - window;
        // Puts the year in the century of the window's first year, then moves it up if it falls
        // before that year. In 2024 with a window of 50 the base is 1974: 80 becomes 1980, while
        // 30 becomes 1930 and then 2030. A window of 0 keeps the current century.
        year += base / 100 * 100;
        if (window > 0 && year < base) year += 100;
        return year;
    }

    std::wstring_view text_;
    const FormatSettings& fs_;
    size_t pos_ = 0;
};

[[noreturn]] void Invalid(std::wstring_view text, const wchar_t* what) {
    throw EConvertError(L"'" + std::wstring(text) + L"' is not a valid " + what);
}

}  // namespace

bool TryStrToDate(std::wstring_view text, TDateTime& value, const FormatSettings& settings) {
    Scanner scan(text, settings);
    // Scans into a local, so `value` changes only after the end test has passed.
    TDateTime date = 0;
    if (!scan.Date(date) || !scan.AtEnd()) return false;
    value = date;
    return true;
}

bool TryStrToTime(std::wstring_view text, TDateTime& value, const FormatSettings& settings) {
    Scanner scan(text, settings);
    TDateTime time = 0;
    if (!scan.Time(time) || !scan.AtEnd()) return false;
    value = time;
    return true;
}

bool TryStrToDateTime(std::wstring_view text, TDateTime& value, const FormatSettings& settings) {
    Scanner scan(text, settings);
    TDateTime date = 0, time = 0;
    // Text that does not start with a valid date is read again from its beginning as a time alone.
    if (!scan.Date(date)) return TryStrToTime(text, value, settings);
    // A date with nothing after it is taken as midnight.
    if (!scan.AtEnd() && (!scan.Time(time) || !scan.AtEnd())) return false;
    // Before day 0 the time is subtracted, as in TryEncodeDateTime: 1899-12-28 18:00 is -2 - 0.75
    // = -2.75.
    value = date < 0 ? date - time : date + time;
    return true;
}

bool TryStrToDate(std::wstring_view text, TDateTime& value) {
    return TryStrToDate(text, value, CurrentFormatSettings());
}
bool TryStrToTime(std::wstring_view text, TDateTime& value) {
    return TryStrToTime(text, value, CurrentFormatSettings());
}
bool TryStrToDateTime(std::wstring_view text, TDateTime& value) {
    return TryStrToDateTime(text, value, CurrentFormatSettings());
}

TDateTime StrToDate(std::wstring_view text, const FormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToDate(text, value, settings)) Invalid(text, L"date");
    return value;
}
TDateTime StrToTime(std::wstring_view text, const FormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToTime(text, value, settings)) Invalid(text, L"time");
    return value;
}
TDateTime StrToDateTime(std::wstring_view text, const FormatSettings& settings) {
    TDateTime value = 0;
    if (!TryStrToDateTime(text, value, settings)) Invalid(text, L"date and time");
    return value;
}

TDateTime StrToDate(std::wstring_view text) { return StrToDate(text, CurrentFormatSettings()); }
TDateTime StrToTime(std::wstring_view text) { return StrToTime(text, CurrentFormatSettings()); }
TDateTime StrToDateTime(std::wstring_view text) { return StrToDateTime(text, CurrentFormatSettings()); }

}  // namespace rtl
