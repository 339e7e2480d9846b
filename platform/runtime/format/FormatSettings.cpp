#include "platform/runtime/format/FormatSettings.h"

#include <string>

namespace rtl {
namespace {

// A locale to read: a name, or nullptr for the user's locale.
class LocaleReader {
public:
    explicit LocaleReader(const wchar_t* name) : name_(name) {}

    // The value, or `fallback` when Windows has none (or an empty one where `allowEmpty` is false).
    std::wstring Text(LCTYPE type, std::wstring_view fallback, bool allowEmpty = false) const {
        wchar_t buffer[256];
        const int length = GetLocaleInfoEx(name_, type, buffer, static_cast<int>(std::size(buffer)));
        if (length <= 0 || (length == 1 && !allowEmpty)) return std::wstring(fallback);
        return std::wstring(buffer, static_cast<size_t>(length - 1));
    }

    wchar_t Char(LCTYPE type, wchar_t fallback) const {
        const std::wstring text = Text(type, std::wstring(1, fallback));
        return text.empty() ? fallback : text[0];
    }

private:
    const wchar_t* name_;
};

bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Copies a Windows picture's quoted text ('...', '' standing for one quote) as our quoted text.
size_t CopyQuoted(std::wstring_view picture, size_t i, std::wstring& out) {
    std::wstring literal;
    for (++i; i < picture.size(); ++i) {
        if (picture[i] == L'\'') {
            if (i + 1 < picture.size() && picture[i + 1] == L'\'') {
                literal += L'\'';
                ++i;
                continue;
            }
            ++i;
            break;
        }
        literal += picture[i];
    }
    // Our quotes are " or '; a run without " goes in double quotes, a " in single ones.
    size_t start = 0;
    while (start < literal.size()) {
        const size_t quote = literal.find(L'"', start);
        const size_t end = quote == std::wstring::npos ? literal.size() : quote;
        if (end > start) out += L'"' + literal.substr(start, end - start) + L'"';
        if (quote != std::wstring::npos) out += L"'\"'";
        start = end + (quote != std::wstring::npos ? 1 : 0);
    }
    return i;
}

// A Windows date picture (d M y, g for the era) in FormatDateTime's notation. `separator` in the
// picture becomes "/" so that the settings' date separator governs it.
std::wstring TranslateDatePicture(std::wstring_view picture, wchar_t separator) {
    std::wstring out;
    for (size_t i = 0; i < picture.size();) {
        const wchar_t c = picture[i];
        if (c == L'\'') {
            i = CopyQuoted(picture, i, out);
        } else if (c == L'g') {
            // The era name has no place in our formats; drop it with a following blank.
            while (i < picture.size() && picture[i] == L'g') ++i;
            if (i < picture.size() && picture[i] == L' ') ++i;
        } else {
            out += separator != 0 && c == separator ? L'/' : c;
            ++i;
        }
    }
    return out;
}

// A Windows time picture (h H m s t) in FormatDateTime's notation (h n s ampm).
std::wstring TranslateTimePicture(std::wstring_view picture, wchar_t separator) {
    std::wstring out;
    for (size_t i = 0; i < picture.size();) {
        const wchar_t c = picture[i];
        size_t run = 1;
        while (IsLetter(c) && i + run < picture.size() && picture[i + run] == c) ++run;
        if (c == L'\'') {
            i = CopyQuoted(picture, i, out);
            continue;
        }
        if (c == L'h' || c == L'H')
            out += run > 1 ? L"hh" : L"h";
        else if (c == L'm')
            out += run > 1 ? L"nn" : L"n";
        else if (c == L's')
            out += run > 1 ? L"ss" : L"s";
        else if (c == L't')
            out += L"ampm";
        else if (separator != 0 && c == separator)
            out += L':';
        else
            out.append(run, c);
        i += run;
    }
    return out;
}

FormatSettings Read(const wchar_t* localeName) {
    const LocaleReader locale(localeName);
    FormatSettings fs;
    fs.DecimalSeparator = locale.Char(LOCALE_SDECIMAL, fs.DecimalSeparator);
    // A locale without digit grouping has no thousands separator: the null character.
    fs.ThousandSeparator = locale.Text(LOCALE_STHOUSAND, L"", true)[0];
    fs.DateSeparator = locale.Char(LOCALE_SDATE, fs.DateSeparator);
    fs.TimeSeparator = locale.Char(LOCALE_STIME, fs.TimeSeparator);
    fs.ShortDateFormat = TranslateDatePicture(locale.Text(LOCALE_SSHORTDATE, L"M/d/yyyy"), fs.DateSeparator);
    fs.LongDateFormat = TranslateDatePicture(locale.Text(LOCALE_SLONGDATE, L"dddd, MMMM d, yyyy"), 0);
    fs.LongTimeFormat = TranslateTimePicture(locale.Text(LOCALE_STIMEFORMAT, L"h:mm:ss tt"), fs.TimeSeparator);
    fs.ShortTimeFormat = TranslateTimePicture(locale.Text(LOCALE_SSHORTTIME, L"h:mm tt"), fs.TimeSeparator);
    fs.TimeAMString = locale.Text(LOCALE_S1159, L"", true);
    fs.TimePMString = locale.Text(LOCALE_S2359, L"", true);
    for (int m = 0; m < 12; ++m) {
        fs.ShortMonthNames[m] = locale.Text(LOCALE_SABBREVMONTHNAME1 + m, fs.ShortMonthNames[m]);
        fs.LongMonthNames[m] = locale.Text(LOCALE_SMONTHNAME1 + m, fs.LongMonthNames[m]);
    }
    // Windows counts the days from Monday (1) to Sunday (7); ours begin with Sunday.
    for (int d = 0; d < 7; ++d) {
        const int windowsDay = d == 0 ? 6 : d - 1;
        fs.ShortDayNames[d] = locale.Text(LOCALE_SABBREVDAYNAME1 + windowsDay, fs.ShortDayNames[d]);
        fs.LongDayNames[d] = locale.Text(LOCALE_SDAYNAME1 + windowsDay, fs.LongDayNames[d]);
    }
    return fs;
}

}  // namespace

bool GetLocaleFormatSettings(std::wstring_view localeName, FormatSettings& settings) {
    const std::wstring name(localeName);
    if (name.empty() || !IsValidLocaleName(name.c_str())) return false;
    settings = Read(name.c_str());
    return true;
}

bool GetLocaleFormatSettings(LCID locale, FormatSettings& settings) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    if (LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0) <= 0) return false;
    return GetLocaleFormatSettings(name, settings);
}

FormatSettings UserFormatSettings() { return Read(LOCALE_NAME_USER_DEFAULT); }

FormatSettings& CurrentFormatSettings() {
    static FormatSettings settings = UserFormatSettings();
    return settings;
}

}  // namespace rtl
