/*
 * Translates between the stored form of the settings and the values a backup works with.
 * ReadHendraOptions fills the options and the name filter from an ini object, putting a neutral
 * mode in place of an invalid one, and WriteHendraOptions puts the same keys back. The extension
 * list passes through a text form of its own, in which "#" keeps an empty list apart from a
 * missing key. The other public functions stand apart from this: they test a time against the
 * slot, read the command line and fill in the destination's placeholders.
 */
#include "programs/hendra/settings/HnSettings.h"

#include <cmath>
#include <cwctype>

#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/datetime/DateTimeParse.h"
#include "platform/runtime/text/TextReplace.h"
#include "programs/hendra/device/DeviceNames.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/startup/CommandOptions.h"

// Used when "Hendra.ini" holds no NoCompTypes. SetText splits it at the commas, so the first
// literal has to end with one.
const wchar_t* const kDefaultNoCompTypes =
    L"7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,ods,odt,otp,ots,ott,pdf,png,"
    L"pptx,rar,webm,webp,xlsm,xlsx,xpi,zip,zipx";

namespace {

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Zeros go in front and longer numbers are never cut: Pad(7, 3) gives "007", Pad(2024, 2) stays
// "2024".
std::wstring Pad(int value, int digits) {
    std::wstring text = std::to_wstring(value);
    while (static_cast<int>(text.size()) < digits) text.insert(0, 1, L'0');
    return text;
}

}  // namespace

TTimePeriod DefaultTimePeriod() {
    TTimePeriod period;
    rtl::TDateTime today = rtl::Today();
    period.Dat2 = today;
    rtl::DateParts d = rtl::DecodeDate(today);
    // The month is -11 to 0 here, so the loop adds one year's months and takes one year off: March
    // gives 3 - 12 = -9, then 3 of the year before.
    int month = d.month - 12, year = d.year;
    while (month < 1) {
        month += 12;
        --year;
    }
    // The day is capped at the length of the target month: 29 February 2024 leads to 28 February
    // 2023.
    period.Dat1 = rtl::EncodeDate(year, month, std::min(d.day, rtl::DaysInAMonth(year, month)));
    return period;
}

// Dates are day numbers with the time as fraction, so adding 1 moves a day on. Dat2 is a whole
// day: tmOlder ends before it, while tmSpan includes it up to midnight.
bool MatchesTimeSlot(const TTimePeriod& p, rtl::TDateTime x, rtl::TDateTime today) {
    switch (p.Mode) {
        case tmAll: return true;
        case tmNewer: return x >= p.Dat1;
        case tmOlder: return x < p.Dat2;
        case tmSpan: return p.Dat1 <= x && x < p.Dat2 + 1;
        // DayTime is a fraction of a day; its default 0.25 means from 6:00 today.
        case tmToday: return x >= today + p.DayTime;
        // The time of day is cut off first. With Days = 7 and today = 45000, everything from day
        // 44993 on matches; tmPrevDays takes exactly the rest.
        case tmLastDays: return std::trunc(x) >= today - p.Days;
        case tmPrevDays: return std::trunc(x) < today - p.Days;
    }
    return false;
}

// Only case is levelled here; the caller passes the extension without its dot.
bool TNoCompList::Contains(const std::wstring& ext) const { return items.count(Lower(ext)) > 0; }

std::wstring TNoCompList::Text() const {
    // ReadHendraOptions takes an empty text as "not set" and would bring the defaults back, so a
    // list emptied on purpose needs a mark of its own.
    if (items.empty()) return L"#";
    std::wstring text;
    for (const std::wstring& item : items) text += (text.empty() ? L"" : L",") + item;
    return text;
}

// Replaces the whole list. Spaces around an item and one leading dot are dropped, empty items
// skipped and duplicates merged by the set: " .JPG,,zip,jpg" leaves jpg and zip.
void TNoCompList::SetText(const std::wstring& text) {
    items.clear();
    if (text == L"#") return;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L',', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring item = text.substr(start, end - start);
        while (!item.empty() && item.front() == L' ') item.erase(0, 1);
        while (!item.empty() && item.back() == L' ') item.pop_back();
        if (!item.empty() && item.front() == L'.') item.erase(0, 1);
        if (!item.empty()) items.insert(Lower(item));
        // After the last item end equals the text size, so start passes it and the loop ends.
        start = end + 1;
    }
}

void ReadHendraOptions(const rtl::MemIniFile& ini, bool forTask, THendraOptions& o, TTextFilter& filter) {
    o.Overwrite = ini.ReadInteger(L"Config", L"Overwrite", forTask ? o.Overwrite : 0);
    o.ArchBit = ini.ReadBool(L"Config", L"ArchBit", false);
    o.Compress = ini.ReadBool(L"Config", L"Compress", false);
    // The zip choice counts only together with Compress; WriteHendraOptions keeps the same rule.
    o.CompressAsZip = o.Compress && ini.ReadBool(L"Config", L"CompressAsZip", false);
    std::wstring noComp = ini.ReadString(L"Config", L"NoCompTypes", L"");
    if (!noComp.empty()) o.NoComp.SetText(noComp);
    else if (!forTask) o.NoComp.SetText(kDefaultNoCompTypes);

    bool regular = ini.ReadBool(L"FileFilter", L"Regular", false);
    int mode = ini.ReadInteger(L"FileFilter", L"FilterMode", 0);
    // The kind of pattern is set before MatchAll() is asked for the default text.
    filter.SetRegular(regular);
    std::wstring text = ini.ReadString(L"FileFilter", L"Filter", filter.MatchAll());
    if (text == L"*.*") text = filter.MatchAll();
    // The range is checked before the cast, so no number outside the enum gets into the filter.
    if (mode < fmOff || mode > fmExclude) mode = fmOff;
    filter.Load(regular, static_cast<TFilterMode>(mode), text);
    // A plain "*" selects nothing in particular, so the filter is switched off, in exclude mode as
    // well.
    if (!filter.Regular() && filter.Filter() == L"*") filter.SetMode(fmOff);

    TTimePeriod& p = o.TmPeriod;
    if (!forTask || ini.ValueExists(L"TimeSlot", L"TimeMode")) {
        // Only the low byte counts: 256 becomes 0 and so tmAll, and 7 to 255 become tmAll as well.
        int timeMode = ini.ReadInteger(L"TimeSlot", L"TimeMode", 0) & 0xFF;
        p.Mode = timeMode >= 7 ? tmAll : static_cast<TTimeMode>(timeMode);
    }
    if (!forTask || ini.ValueExists(L"TimeSlot", L"Days")) p.Days = ini.ReadInteger(L"TimeSlot", L"Days", 7);
    rtl::TDateTime value = 0;
    // For the three values below, a missing key keeps the current value. Unreadable text also
    // keeps it but sets the mode to tmAll, which is why the mode has to be read before them.
    if (ini.ValueExists(L"TimeSlot", L"DayTime")) {
        if (rtl::TryStrToTime(ini.ReadString(L"TimeSlot", L"DayTime", L""), value)) p.DayTime = value;
        else p.Mode = tmAll;
    }
    if (ini.ValueExists(L"TimeSlot", L"DateFrom")) {
        if (rtl::TryStrToDate(ini.ReadString(L"TimeSlot", L"DateFrom", L""), value)) p.Dat1 = value;
        else p.Mode = tmAll;
    }
    if (ini.ValueExists(L"TimeSlot", L"DateTo")) {
        if (rtl::TryStrToDate(ini.ReadString(L"TimeSlot", L"DateTo", L""), value)) p.Dat2 = value;
        else p.Mode = tmAll;
    }
}

// Fills the ini object only; the caller commits it after adding its own keys. Times and dates are
// written as text that ReadHendraOptions must be able to parse again.
void WriteHendraOptions(rtl::MemIniFile& ini, const THendraOptions& o, const TTextFilter& filter) {
    ini.WriteInteger(L"Config", L"Overwrite", o.Overwrite);
    ini.WriteBool(L"Config", L"ArchBit", o.ArchBit);
    ini.WriteBool(L"Config", L"Compress", o.Compress);
    ini.WriteBool(L"Config", L"CompressAsZip", o.Compress && o.CompressAsZip);
    ini.WriteString(L"Config", L"NoCompTypes", o.NoComp.Text());
    ini.WriteBool(L"FileFilter", L"Regular", filter.Regular());
    ini.WriteInteger(L"FileFilter", L"FilterMode", filter.Mode());
    ini.WriteString(L"FileFilter", L"Filter", filter.Filter());
    ini.WriteInteger(L"TimeSlot", L"TimeMode", o.TmPeriod.Mode);
    ini.WriteInteger(L"TimeSlot", L"Days", o.TmPeriod.Days);
    ini.WriteString(L"TimeSlot", L"DayTime", rtl::TimeToStr(o.TmPeriod.DayTime));
    ini.WriteString(L"TimeSlot", L"DateFrom", rtl::DateToStr(o.TmPeriod.Dat1));
    ini.WriteString(L"TimeSlot", L"DateTo", rtl::DateToStr(o.TmPeriod.Dat2));
}

THendraCommandLine ParseHendraCommandLine(const std::vector<std::wstring>& args, const std::wstring& taskFolder) {
    THendraCommandLine line;
    for (const std::wstring& arg : args) {
        // Anything starting with a slash or hyphen is an option, and unknown ones are ignored. Of
        // several other arguments the last one names the task.
        if (!arg.empty() && (arg[0] == L'/' || arg[0] == L'-')) {
            std::wstring word = arg.substr(1);
            if (MatchOption(word, L"dark")) line.DarkMode = true;
            else if (MatchOption(word, L"close")) line.CloseProg = true;
            else if (MatchOption(word, L"force")) line.ForceTask = true;
        } else if (!arg.empty()) {
            // Placeholders are replaced first, as one may expand to an absolute folder; what is
            // still relative then is taken from taskFolder.
            line.TaskName = AddExt(MakeAbsolutePath(taskFolder, ReplaceFolderPlaceholders(arg)), L"hnj", 0);
        }
    }
    return line;
}

std::wstring ExpandDeviceDestination(const std::wstring& text, const std::wstring& deviceName) {
    // The date is read once, so all placeholders agree even when midnight passes meanwhile.
    const rtl::TDateTime today = rtl::Today();
    const rtl::DateParts d = rtl::DecodeDate(today);
    const int week = rtl::WeekOfTheYear(today);
    // The values become parts of a path: the device name goes through SafeFileName, and day and
    // month names lose their dots. Fixed widths keep folders in date order when sorted by name, as
    // "007" comes before "012".
    const std::pair<const wchar_t*, std::wstring> values[] = {
        {L"%device%", SafeFileName(deviceName)},
        {L"%date%", rtl::FormatDateTime(L"yyyy\"-\"mm\"-\"dd", today)},
        // The year the week belongs to: late December never names the first week of a year before.
        {L"%yaw%", IsoYearAndWeekText(today)},
        {L"%dow%", RemoveDots(rtl::FormatDateTime(L"ddd", today))},
        {L"%ldow%", RemoveDots(rtl::FormatDateTime(L"dddd", today))},
        {L"%dnw%", std::to_wstring(rtl::DayOfTheWeek(today))},
        {L"%day%", Pad(rtl::DayOfTheYear(today), 3)},
        {L"%week%", Pad(week, 2)},
        {L"%dom%", Pad(d.day, 2)},
        {L"%wom%", std::to_wstring(WeekOfTheMonth(today))},
        {L"%month%", Pad(d.month, 2)},
        {L"%lmonth%", RemoveDots(rtl::FormatDateTime(L"mmmm", today))},
        {L"%year%", Pad(d.year, 4)},
    };
    std::wstring result = text;
    // Names match without regard to case; a placeholder not in the table stays in the text as it
    // is.
    for (const auto& [name, value] : values) result = rtl::ReplaceTextNoCase(result, name, value);
    return result;
}
