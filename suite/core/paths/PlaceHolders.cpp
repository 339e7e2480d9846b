/*
 * Expands percent names by sending one text through a fixed row of search-and-replace steps, each
 * working on the result of the step before. ReplaceDatePlaceholdersFmt takes its date, time and
 * cycle values from a single clock reading, while ReplaceFolderPlaceholders asks the system for
 * folders. Both use ReplaceName, so a name that is absent costs just a search, and a name they
 * don't know stays in the text. The state that can change here is the clock pointer set by
 * SetPlaceholderClock.
 */
#include "suite/core/paths/PlaceHolders.h"

#include <shlobj.h>

#include "platform/runtime/format/IntConvert.h"
#include "platform/runtime/text/SystemString.h"
#include "platform/runtime/text/TextReplace.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/system/WinShell.h"

// These names get their values in ReplaceDatePlaceholdersFmt. The array size is part of the type,
// so a new name also changes the extern declaration in the header, and it needs a ReplaceName step
// of its own.
const std::array<const wchar_t*, 14> DatePlaceholders{
    L"%date%", L"%yaw%",   L"%dow%",    L"%ldow%",  L"%dnw%",  L"%day%",  L"%week%",
    L"%dom%",  L"%wom%",   L"%month%",  L"%lmonth%", L"%year%", L"%user%", L"%computer%"};
// In the forms with "#" the "?" holds the place of a cycle length, as in %d#7%.
const std::array<const wchar_t*, 12> TimePlaceholders{
    L"%time%",  L"%hour%",  L"%minute%",   L"%d#?%",        L"%w#?%",     L"%m#?%",
    L"%y#?%",   L"%v#?%",   L"%username%", L"%computername%", L"%volume%", L"%mode%"};
const std::array<const wchar_t*, 11> PathPlaceholders{
    L"%perspath%", L"%apppath%",  L"%profile%",  L"%desktop%",      L"%favorites%", L"%progfiles%",
    L"%progpath%", L"%username%", L"%computername%", L"%user%",     L"%computer%"};
const std::array<const wchar_t*, 10> SystemPlaceholders{
    L"%appdata%",      L"%localappdata%",       L"%allusersprofile%",        L"%public%",
    L"%programfiles%", L"%commonprogramfiles%", L"%programfiles(x86)%",      L"%commonprogramfiles(x86)%",
    L"%programdata%",  L"%userprofile%"};
const std::array<const wchar_t*, 8> MailPlaceholders{
    L"%taskname%", L"%username%", L"%computername%", L"%start%", L"%end%", L"%duration%", L"%status%",
    L"%computer%"};
// All but %device% are date names; ReplaceDatePlaceholdersFmt leaves %device% in the text.
const std::array<const wchar_t*, 13> DevicePlaceholders{
    L"%device%", L"%date%",  L"%yaw%",   L"%dow%",   L"%ldow%",   L"%dnw%",  L"%day%",
    L"%week%",   L"%dom%",   L"%wom%",   L"%month%", L"%lmonth%", L"%year%"};

namespace {

// One pointer for the whole process, read without a lock: set it while no other thread expands
// names.
PlaceholderClock clockSource = nullptr;

rtl::TDateTime Now() { return clockSource ? clockSource() : rtl::Now(); }

// Pads with zeros but never cuts: 7 in width 3 gives 007, 1234 in width 2 stays 1234.
std::wstring Digits(int value, int width) {
    std::wstring text = std::to_wstring(value);
    return text.size() < static_cast<std::size_t>(width) ? std::wstring(width - text.size(), L'0') + text : text;
}

// Every occurrence of a name, without regard to case; the value is computed only when needed.
template <typename ValueOf>
void ReplaceName(std::wstring& s, const wchar_t* name, ValueOf valueOf) {
    if (rtl::FindTextNoCase(s, name) != std::wstring::npos) s = rtl::ReplaceTextNoCase(s, name, valueOf());
}

std::wstring WithoutTrailingBackslash(std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// One counter kind: the first "%k#n%" is expanded and replaced everywhere.
void ReplaceCounter(std::wstring& s, wchar_t kind, int x) {
    const wchar_t start[] = {L'%', kind, L'#', L'\0'};
    std::size_t at = rtl::FindTextNoCase(s, start);
    if (at == std::wstring::npos) return;
    // Starts behind the three characters of "%d#" to find the closing percent sign; without one
    // the text stays as it is.
    std::size_t close = s.find(L'%', at + 3);
    if (close == std::wstring::npos) return;
    std::wstring placeholder = s.substr(at, close - at + 1);
    std::int32_t n = 0;
    std::wstring value;
    // A length of 0 or below has no cycle: like a length that is no number, it gives nothing.
    if (rtl::TryStrToInt(s.substr(at + 3, close - at - 3), n) && n > 0)
        value = Digits((x - 1) % n + 1, n < 10 ? 1 : n < 100 ? 2 : 3);  // x is 1 or more
    // Replaces just this exact placeholder, so one of the same kind with another length is not
    // expanded.
    s = rtl::ReplaceTextNoCase(s, placeholder, value);
}

}  // namespace

void SetPlaceholderClock(PlaceholderClock clock) { clockSource = clock; }

int WeekOfTheMonth(rtl::TDateTime day) {
    // Goes back to Monday and on to Thursday, whose day number gives the week. For Sunday the 3rd
    // after a month of 31 days, Monday is the 28th and Thursday the 31st, so the result is (31 -
    // 1) / 7 + 1 = 5.
    rtl::TDateTime thursday = rtl::DateOf(day) - (rtl::DayOfTheWeek(day) - 1) + 3;
    return (rtl::DecodeDate(thursday).day - 1) / 7 + 1;
}

std::wstring IsoYearAndWeekText(rtl::TDateTime value) {
    int year = 0;
    // The call also sets year to the one that owns the week, which can differ from the calendar
    // year around New Year.
    const int week = rtl::WeekOfTheYear(value, year);
    return Digits(year, 4) + L"-" + Digits(week, 2);
}

std::wstring YearAndWeekText(rtl::TDateTime value) {
    rtl::DateParts date = rtl::DecodeDate(value);
    int week = rtl::WeekOfTheYear(value);
    // Days in January lie in weeks 1 to 5 or in week 52 or 53 of the year before, so the bound of
    // 25 tells the two apart.
    int year = date.month == 1 && week > 25 ? date.year - 1 : date.year;
    return Digits(year, 4) + L"-" + Digits(week, 2);
}

std::wstring RemoveDots(const std::wstring& s) {
    std::wstring result;
    for (wchar_t c : s)
        if (c != L'.') result += c;
    return result;
}

std::wstring ReplaceDatePlaceholdersFmt(const std::wstring& s, const rtl::FormatSettings& fmt, int counter) {
    // Read once, so that all parts belong to the same moment; separate readings could mix two days
    // around midnight.
    rtl::TDateTime now = Now();
    rtl::DateParts date = rtl::DecodeDate(now);
    rtl::TimeParts time = rtl::DecodeTime(now);
    std::wstring r = s;
    ReplaceName(r, L"%date%", [&] { return Digits(date.year, 4) + L"-" + Digits(date.month, 2) + L"-" + Digits(date.day, 2); });
    ReplaceName(r, L"%yaw%", [&] { return YearAndWeekText(now); });
    // The name tables are indexed with DayOfWeek less 1, while %dnw% and WeekOfTheMonth use
    // DayOfTheWeek, which counts from Monday. The two are not interchangeable. RemoveDots turns an
    // abbreviation such as "Mo." into "Mo".
    ReplaceName(r, L"%dow%", [&] { return RemoveDots(fmt.ShortDayNames[rtl::DayOfWeek(now) - 1]); });
    ReplaceName(r, L"%ldow%", [&] { return RemoveDots(fmt.LongDayNames[rtl::DayOfWeek(now) - 1]); });
    ReplaceName(r, L"%dnw%", [&] { return std::to_wstring(rtl::DayOfTheWeek(now)); });
    ReplaceName(r, L"%day%", [&] { return Digits(rtl::DayOfTheYear(now), 3); });
    ReplaceName(r, L"%week%", [&] { return Digits(rtl::WeekOfTheYear(now), 2); });
    ReplaceName(r, L"%dom%", [&] { return Digits(date.day, 2); });
    ReplaceName(r, L"%wom%", [&] { return std::to_wstring(WeekOfTheMonth(now)); });
    ReplaceName(r, L"%month%", [&] { return Digits(date.month, 2); });
    ReplaceName(r, L"%lmonth%", [&] { return RemoveDots(fmt.LongMonthNames[date.month - 1]); });
    ReplaceName(r, L"%year%", [&] { return Digits(date.year, 4); });
    ReplaceName(r, L"%user%", [] { return GetCurrentUserName(); });
    ReplaceName(r, L"%computer%", [] { return GetLocalComputerName(); });
    // ReplaceCounter needs a value of 1 or more: 0 would give -1 % n + 1 = 0, outside the cycle.
    // Without a counter even the date cycles such as %d#7% stay in the text.
    if (counter > 0) {
        ReplaceCounter(r, L'd', rtl::DayOfTheYear(now));
        ReplaceCounter(r, L'w', rtl::WeekOfTheYear(now));
        ReplaceCounter(r, L'm', date.month);
        ReplaceCounter(r, L'y', date.year);
        ReplaceCounter(r, L'v', counter);
    }
    ReplaceName(r, L"%time%", [&] { return Digits(time.hour, 2) + Digits(time.minute, 2) + Digits(time.second, 2); });
    ReplaceName(r, L"%hour%", [&] { return Digits(time.hour, 2); });
    ReplaceName(r, L"%minute%", [&] { return Digits(time.minute, 2); });
    // Removes the forms whose "?" was never filled in, also when no counter was given or when a
    // filled-in form of the same kind came first.
    for (const wchar_t* literal : {L"%d#?%", L"%w#?%", L"%m#?%", L"%y#?%", L"%v#?%"}) ReplaceName(r, literal, [] { return std::wstring(); });
    // The closing percent sign belongs to the name, so the step for %user% has not touched
    // %username%.
    ReplaceName(r, L"%username%", [] { return GetCurrentUserName(); });
    ReplaceName(r, L"%computername%", [] { return GetLocalComputerName(); });
    // There is no value for %volume% and %mode% here, so both vanish from the text.
    ReplaceName(r, L"%volume%", [] { return std::wstring(); });
    ReplaceName(r, L"%mode%", [] { return std::wstring(); });
    return r;
}

std::wstring ReplaceDatePlaceholders(const std::wstring& s, int counter) {
    return ReplaceDatePlaceholdersFmt(s, rtl::CurrentFormatSettings(), counter);
}

std::wstring ReplaceFolderPlaceholders(const std::wstring& s) {
    if (s.empty()) return s;
    std::wstring r = s;
    // Returns a second lambda, so the folder is looked up only if ReplaceName finds the name. The
    // number is captured by value because the outer call is over by then.
    auto shell = [](int csidl) { return [csidl] { return WithoutTrailingBackslash(GetShellFolderByCsidl(csidl)); }; };
    auto kind = [](std::uint8_t k) { return [k] { return WithoutTrailingBackslash(GetProgramFilesFolder(k)); }; };
    auto user = [] { return GetCurrentUserName(); };
    auto computer = [] { return GetLocalComputerName(); };
    ReplaceName(r, L"%perspath%", shell(CSIDL_PERSONAL));
    ReplaceName(r, L"%apppath%", shell(CSIDL_APPDATA));
    ReplaceName(r, L"%profile%", shell(CSIDL_PROFILE));
    ReplaceName(r, L"%desktop%", shell(CSIDL_DESKTOPDIRECTORY));
    ReplaceName(r, L"%favorites%", shell(CSIDL_FAVORITES));
    ReplaceName(r, L"%progfiles%", kind(0));
    ReplaceName(r, L"%progpath%", [] { return WithoutTrailingBackslash(PrgPath); });
    ReplaceName(r, L"%username%", user);
    ReplaceName(r, L"%computername%", computer);
    ReplaceName(r, L"%user%", user);
    ReplaceName(r, L"%computer%", computer);
    ReplaceName(r, L"%appdata%", shell(CSIDL_APPDATA));
    ReplaceName(r, L"%localappdata%", shell(CSIDL_LOCAL_APPDATA));
    ReplaceName(r, L"%allusersprofile%", [] { return WithoutTrailingBackslash(GetAllUsersProfileDir()); });
    ReplaceName(r, L"%public%", [] { return WithoutTrailingBackslash(GetPublicDir()); });
    ReplaceName(r, L"%programfiles%", kind(4));
    ReplaceName(r, L"%commonprogramfiles%", kind(5));
    ReplaceName(r, L"%programfiles(x86)%", kind(2));
    ReplaceName(r, L"%commonprogramfiles(x86)%", kind(3));
    // Gives the same folder as %allusersprofile%, just as %userprofile% repeats %profile% and
    // %appdata% repeats %apppath%.
    ReplaceName(r, L"%programdata%", [] { return WithoutTrailingBackslash(GetAllUsersProfileDir()); });
    ReplaceName(r, L"%userprofile%", shell(CSIDL_PROFILE));
    return r;
}

// Keeps the whole elements before the first one with a percent sign, closing backslash included:
// D:\backup\set%year%\x gives D:\backup\. A path that has its placeholder in the first element
// gives an empty text.
std::wstring GetPathBeforePlaceholder(const std::wstring& path) {
    if (path.find(L'%') == std::wstring::npos) return path;
    std::wstring result;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find(L'\\', start);
        std::wstring element = path.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
        if (element.find(L'%') != std::wstring::npos || slash == std::wstring::npos) break;
        result += element + L'\\';
        start = slash + 1;
    }
    return result;
}

std::wstring GetEnvVarPlaceholderValue(const std::wstring& text) {
    std::size_t open = text.find(L'(');
    if (open == std::wstring::npos) return {};
    std::size_t close = text.find(L')', open + 1);
    if (close == std::wstring::npos) return {};
    // Takes what lies between the first "(" and the next ")", so (TEMP) reads the variable TEMP; a
    // missing bracket or an empty name gives an empty text.
    std::wstring name = text.substr(open + 1, close - open - 1);
    if (name.empty()) return {};
    return rtl::EnvironmentVariable(name.c_str());
}
