/*
 * Turns a date-time value into text by walking a format string one run of equal letters at a time.
 * The value is decoded once, and Append writes each token from those parts or from the settings.
 * Tokens that stand for a whole format call Append again through Nested, which limits the depth.
 * The DateToStr family only picks a format and the settings, and everything passes through
 * FormatDateTime, which turns away values that have no date.
 */
#include "platform/runtime/datetime/DateTimeFormat.h"

namespace rtl {
namespace {

// Folds ASCII letters only, so token matching does not depend on the locale.
wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

bool StartsWithNoCase(std::wstring_view text, size_t at, std::wstring_view prefix) {
    // The subtraction is unsigned, so `at` must not lie beyond the end of the text.
    if (text.size() - at < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Upper(text[at + i]) != Upper(prefix[i])) return false;
    return true;
}

// Nested formats (c, ddddd, t) may name further formats; two levels are enough for every
// format the settings hold and stop a format that names itself.
constexpr int MaxNesting = 2;

class Formatter {
public:
    // The settings are held by reference and must outlive the formatter.
    Formatter(TDateTime value, const FormatSettings& settings)
        : value_(value), settings_(settings), date_(DecodeDate(value)), time_(DecodeTime(value)) {}

    std::wstring Run(std::wstring_view format) {
        Append(format.empty() ? std::wstring_view(L"c") : format, 0);
        // Moves the output away, so a formatter serves for one run.
        return std::move(out_);
    }

private:
    void Number(int value, int digits) {
        std::wstring text = std::to_wstring(value);
        // Pads with zeros but never cuts: 7 with two digits is "07", and 123 stays "123".
        if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<size_t>(digits) - text.size(), L'0');
        out_ += text;
    }

    static bool IsAmPmAt(std::wstring_view format, size_t i) {
        return StartsWithNoCase(format, i, L"am/pm") || StartsWithNoCase(format, i, L"a/p") ||
               StartsWithNoCase(format, i, L"ampm");
    }

    // The h run at `at` uses the 12-hour clock when an am/pm token stands between it and the
    // next h, or (for locales that put the marker first, "tt h:mm") between the previous h and it.
    static bool TwelveHourClock(std::wstring_view format, size_t at, size_t count) {
        bool before = false;  // an am/pm token since the previous h run
        wchar_t quote = 0;
        // Scans the whole format for each h run, since the marker may stand on either side. Quoted
        // text is passed over, so an "am/pm" inside quotes does not switch the clock.
        for (size_t i = 0; i < format.size(); ++i) {
            const wchar_t c = format[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == L'"' || c == L'\'') {
                quote = c;
            } else if (i >= at && i < at + count) {
                if (before) return true;
            } else if (c == L'h' || c == L'H') {
                // A later h run ends the search, and an earlier one uses up the marker before it:
                // in "ampm h:mm hh" the h is on the 12-hour clock and the hh on the 24-hour clock.
                if (i > at) return false;
                before = false;
            } else if (IsAmPmAt(format, i)) {
                if (i > at) return true;
                before = true;
            }
        }
        return false;
    }

    void Append(std::wstring_view format, int level) {
        wchar_t lastToken = 0;
        size_t i = 0;
        while (i < format.size()) {
            wchar_t token = Upper(format[i]);
            size_t count = 1;
            while (i + count < format.size() && Upper(format[i + count]) == token) ++count;
            if (token >= L'A' && token <= L'Z') {
                // An m run means minutes when the last letter token was an h run. Separators and
                // quoted text leave lastToken alone, so "h:mm" works; the token is then stored as
                // N, so a second m run after it is the month again.
                if (token == L'M' && lastToken == L'H') token = L'N';
                lastToken = token;
            }
            switch (token) {
                case L'Y':
                    // One or two letters give the last two digits, three or more the full year:
                    // 2005 becomes "05" or "2005".
                    count <= 2 ? Number(date_.year % 100, 2) : Number(date_.year, 4);
                    break;
                case L'M':
                    // The month is 1 to 12 here because FormatDateTime has turned away undecodable
                    // values; the name lookups below rely on that.
                    if (count <= 2)
                        Number(date_.month, static_cast<int>(count));
                    else
                        out_ += count == 3 ? settings_.ShortMonthNames[date_.month - 1]
                                           : settings_.LongMonthNames[date_.month - 1];
                    break;
                case L'D':
                    Day(count, level);
                    break;
                case L'H': {
                    int hour = time_.hour;
                    // Hour 0 becomes 12, 13 becomes 1, and 12 stays 12.
                    if (TwelveHourClock(format, i, count)) hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
                    Number(hour, count > 1 ? 2 : 1);
                    break;
                }
                case L'N':
                    Number(time_.minute, count > 1 ? 2 : 1);
                    break;
                case L'S':
                    Number(time_.second, count > 1 ? 2 : 1);
                    break;
                case L'Z':
                    // The run length sets the least number of digits, up to three: 7 ms is "7"
                    // with z and "007" with zzz.
                    Number(time_.msec, count > 3 ? 3 : static_cast<int>(count));
                    break;
                case L'T':
                    Nested(count == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, level);
                    break;
                case L'C':
                    Nested(settings_.ShortDateFormat, level);
                    if (time_.hour || time_.minute || time_.second || time_.msec) {
                        out_ += L' ';
                        Nested(settings_.LongTimeFormat, level);
                    }
                    break;
                case L'A':
                    // AmPm reports how much of the format it used, so the step over the whole run
                    // at the loop's end is skipped.
                    i += AmPm(format, i);
                    continue;
                case L'/':
                    out_.append(count, settings_.DateSeparator);
                    break;
                case L':':
                    out_.append(count, settings_.TimeSeparator);
                    break;
                case L'"':
                case L'\'': {
                    // Only the same quote character closes the text, so the other kind can stand
                    // inside it. Without a closing quote the rest of the format is copied.
                    const size_t close = format.find(format[i], i + 1);
                    const size_t end = close == std::wstring_view::npos ? format.size() : close;
                    out_ += format.substr(i + 1, end - i - 1);
                    i = end == format.size() ? end : end + 1;
                    continue;
                }
                default:
                    out_ += format.substr(i, count);
                    break;
            }
            i += count;
        }
    }

    // Up to four letters name a part of the date; five or more stand for a whole format from the
    // settings.
    void Day(size_t count, int level) {
        if (count <= 2)
            Number(date_.day, static_cast<int>(count));
        else if (count == 3)
            out_ += settings_.ShortDayNames[DayOfWeek(value_) - 1];
        else if (count == 4)
            out_ += settings_.LongDayNames[DayOfWeek(value_) - 1];
        else
            Nested(count == 5 ? settings_.ShortDateFormat : settings_.LongDateFormat, level);
    }

    // Writes the am/pm token at `at` and returns its length; a lone "a" is copied.
    size_t AmPm(std::wstring_view format, size_t at) {
        const bool pm = time_.hour >= 12;
        if (StartsWithNoCase(format, at, L"am/pm")) {
            // The letters are copied from the format itself, which keeps their case: at 14:00
            // "AM/PM" gives "PM" from offset 3.
            out_ += format.substr(at + (pm ? 3 : 0), 2);
            return 5;
        }
        if (StartsWithNoCase(format, at, L"a/p")) {
            out_ += format[at + (pm ? 2 : 0)];
            return 3;
        }
        if (StartsWithNoCase(format, at, L"ampm")) {
            out_ += pm ? settings_.TimePMString : settings_.TimeAMString;
            return 4;
        }
        out_ += format[at];
        return 1;
    }

    void Nested(const std::wstring& format, int level) {
        // Run starts at level 0, so c can open the short date format at level 1, and a ddddd in
        // there opens it once more at level 2. A token that asks for a format at level 2 writes
        // nothing, which ends the recursion.
        if (level < MaxNesting) Append(format, level + 1);
    }

    TDateTime value_;
    const FormatSettings& settings_;
    DateParts date_;
    TimeParts time_;
    std::wstring out_;
};

}  // namespace

std::wstring FormatDateTime(std::wstring_view format, TDateTime value, const FormatSettings& settings) {
    const DateParts date = DecodeDate(value);
    // Values outside the years 1 to 9999 give an empty text.
    if (date.year == 0) return std::wstring();
    return Formatter(value, settings).Run(format);
}

std::wstring FormatDateTime(std::wstring_view format, TDateTime value) {
    return FormatDateTime(format, value, CurrentFormatSettings());
}

std::wstring DateToStr(TDateTime value, const FormatSettings& settings) {
    // Five d's stand for the short date format of the settings.
    return FormatDateTime(L"ddddd", value, settings);
}
std::wstring DateToStr(TDateTime value) { return DateToStr(value, CurrentFormatSettings()); }

std::wstring TimeToStr(TDateTime value, const FormatSettings& settings) { return FormatDateTime(L"tt", value, settings); }
std::wstring TimeToStr(TDateTime value) { return TimeToStr(value, CurrentFormatSettings()); }

std::wstring DateTimeToStr(TDateTime value, const FormatSettings& settings) {
    return FormatDateTime(L"c", value, settings);
}
std::wstring DateTimeToStr(TDateTime value) { return DateTimeToStr(value, CurrentFormatSettings()); }

}  // namespace rtl
