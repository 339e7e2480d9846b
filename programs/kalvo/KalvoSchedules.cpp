/*
 * Loads the schedules from the settings file into a list and writes them back, replacing on the
 * way in values a step could not work with. Reading checks the three counters together against the
 * schedule's length. Writing has two routes: one changes just the counters of a single section,
 * the other rebuilds the schedule sections and merges in counters the file holds at that moment.
 * Both open the file, change it and finish with Commit. A schedule's section follows from its
 * position in the list, while counters are matched by lower-cased name.
 */
#include "programs/kalvo/KalvoSchedules.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cwchar>
#include <map>

#include "suite/core/settings/IniFileUtils.h"

namespace {

const wchar_t* const kConfig = L"Config";

// A whole number, or false for anything else (an empty value counts as missing: `def`).
bool ReadWhole(const rtl::MemIniFile& ini, const std::wstring& section, const wchar_t* key, std::int64_t def,
               std::int64_t& value) {
    // Trailing blanks are stripped here and wcstoll skips leading ones, so a value of blanks alone
    // also yields `def`.
    std::wstring text = ini.ReadString(section, key, L"");
    while (!text.empty() && text.back() == L' ') text.pop_back();
    if (text.empty()) {
        value = def;
        return true;
    }
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    long long n = std::wcstoll(text.c_str(), &end, 10);
    // "12x" fails because `end` stops at the x. The 32-bit limits let ReadSchedules cast the
    // counters to int without loss.
    if (errno || !end || *end || n < INT32_MIN || n > INT32_MAX) return false;
    value = n;
    return true;
}

// Both FindSchedule and the counter merge in WritePlannerSettings compare through this, so they
// agree on which names are equal.
std::wstring LowerName(const std::wstring& name) {
    std::wstring lower = name;
    if (!lower.empty()) CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    return lower;
}

void WriteCounters(rtl::MemIniFile& ini, const std::wstring& section, const TSchedTask& s) {
    ini.WriteInteger(section, L"NextCycle", s.NextCyc);
    ini.WriteInteger(section, L"LastFull", s.LastFull);
    ini.WriteInt64(section, L"LastDay", s.LastDay);
}

// Removes the schedule sections with an index of `first` or more that the file holds, whatever
// count it announces.
void EraseSchedulesFrom(rtl::MemIniFile& ini, int first) {
    const std::wstring_view prefix = L"Sched";
    for (const std::wstring& name : ini.ReadSections()) {
        // At most nine digits pass, so std::stoi cannot overflow: 999999999 still fits an int.
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 9) continue;
        const std::wstring digits = name.substr(prefix.size());
        if (digits.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
        const int index = std::stoi(digits);
        // The name must be spelled as ScheduleSection would spell it, apart from case: "sched05"
        // matches, "Sched5" and "Sched005" stay.
        if (index >= first && CompareStringOrdinal(name.c_str(), -1, ScheduleSection(index).c_str(), -1, TRUE) == CSTR_EQUAL)
            ini.EraseSection(name);
    }
}

}  // namespace

// The upper limits keep TotalSteps within an int: 9999 * 9999 is 99980001. ReadSchedules therefore
// asks this before it multiplies.
bool TSchedTask::Runnable() const { return Cycles >= 1 && Steps >= 2 && Cycles <= 9999 && Steps <= 9999; }

std::wstring ScheduleSection(int index) {
    wchar_t name[16];
    // The precision pads but does not cut: 5 gives "Sched05", 12 gives "Sched12".
    swprintf(name, 16, L"Sched%.2d", index);
    return name;
}

TSchedules ReadSchedules(const rtl::MemIniFile& ini) {
    int count = ini.ReadInteger(kConfig, L"Count", 0);
    if (count < 0) count = 0;
    if (count > kMaxSchedules) count = kMaxSchedules;
    TSchedules schedules;
    for (int i = 0; i < count; ++i) {
        const std::wstring section = ScheduleSection(i);
        TSchedTask s;
        s.SName = ini.ReadString(section, L"Name", section);
        s.Task = ini.ReadString(section, L"Task", L"");
        s.Cycles = ini.ReadInteger(section, L"Cycles", 2);
        s.Steps = ini.ReadInteger(section, L"Steps", 7);
        s.FirstDay = ini.ReadInteger(section, L"FirstDay", 1);
        s.Diff = ini.ReadBool(section, L"Differential", true);
        s.Silent = ini.ReadBool(section, L"Silent", false);
        std::int64_t next = 0, full = 0, day = 0;
        bool sound = ReadWhole(ini, section, L"NextCycle", 0, next) && ReadWhole(ini, section, L"LastFull", 0, full) &&
                     ReadWhole(ini, section, L"LastDay", 0, day);
        // For a weekly schedule FirstDay later indexes the weekday codes of the folder names, so
        // it must lie in 1 to 7.
        if (s.Weekly() && (s.FirstDay < 1 || s.FirstDay > 7)) s.FirstDay = 1;
        const std::int64_t total = s.Runnable() ? s.TotalSteps() : 0;
        // One bad counter resets all three, since they describe one position together. With 2
        // cycles of 7 steps the total is 14, so a LastFull of 15 also clears NextCycle and
        // LastDay. A schedule that is not runnable has total 0 and starts from zero.
        if (!sound || next < 0 || next > total || full < 0 || full > total || day < 0) next = full = day = 0;
        s.NextCyc = static_cast<int>(next);
        s.LastFull = static_cast<int>(full);
        s.LastDay = day;
        schedules.push_back(std::move(s));
    }
    return schedules;
}

// With equal names the first one wins, as it does for emplace in WritePlannerSettings.
int FindSchedule(const TSchedules& schedules, const std::wstring& name) {
    const std::wstring wanted = LowerName(name);
    for (std::size_t i = 0; i < schedules.size(); ++i)
        if (LowerName(schedules[i].SName) == wanted) return static_cast<int>(i);
    return -1;
}

void WriteScheduleCounters(const std::wstring& fileName, int index, const TSchedTask& schedule) {
    auto ini = TUnicodeIniFile::CreateForWrite(fileName, false);
    WriteCounters(*ini, ScheduleSection(index), schedule);
    ini->Commit();
}

void WritePlannerSettings(const std::wstring& fileName, const TPlannerConfig& config, const TSchedules& schedules,
                          const std::wstring& programName, const std::wstring& version) {
    auto ini = TUnicodeIniFile::CreateForWrite(fileName, false);
    // Counters as they stand in the file now, by schedule name.
    std::map<std::wstring, TSchedTask> current;
    // This must come before the erasing and rewriting below, which remove the counters it
    // collects.
    for (const TSchedTask& s : ReadSchedules(*ini)) current.emplace(LowerName(s.SName), s);

    ini->WriteProgramInfo(L"Program", programName);
    ini->WriteProgramInfo(L"Version", version);
    ini->WriteInteger(kConfig, L"Top", config.Top);
    ini->WriteInteger(kConfig, L"Left", config.Left);
    ini->WriteString(kConfig, L"JobDir", config.JobDir);
    const int count = schedules.size() > kMaxSchedules ? kMaxSchedules : static_cast<int>(schedules.size());
    ini->WriteInteger(kConfig, L"Count", count);
    EraseSchedulesFrom(*ini, count);
    for (int i = 0; i < count; ++i) {
        TSchedTask s = schedules[i];
        // Example: the window read NextCycle 3 and a step has since stored 4; an unedited schedule
        // is written with 4. One whose name is not in the file keeps its counters from memory.
        if (!s.Edited) {
            auto found = current.find(LowerName(s.SName));
            if (found != current.end()) {
                s.NextCyc = found->second.NextCyc;
                s.LastFull = found->second.LastFull;
                s.LastDay = found->second.LastDay;
            }
        }
        const std::wstring section = ScheduleSection(i);
        // Emptying the section first drops keys that are not written again below.
        ini->EraseSectionValues(section);
        ini->WriteString(section, L"Name", s.SName);
        ini->WriteString(section, L"Task", s.Task);
        ini->WriteInteger(section, L"Cycles", s.Cycles);
        ini->WriteInteger(section, L"Steps", s.Steps);
        ini->WriteInteger(section, L"FirstDay", s.FirstDay);
        ini->WriteBool(section, L"Differential", s.Diff);
        WriteCounters(*ini, section, s);
        ini->WriteBool(section, L"Silent", s.Silent);
    }
    ini->Commit();
}
