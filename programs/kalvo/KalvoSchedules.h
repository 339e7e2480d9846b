#pragma once
// The planner's schedules and their settings file "Kalvo.ini": reading at start-up, the three
// counters after a step, and the planner's own keys when the window closes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/files/MemIniFile.h"

struct TSchedTask {
    std::wstring SName;
    std::wstring Task;
    int Cycles = 2;
    int Steps = 7;
    int FirstDay = 1;
    int NextCyc = 0;
    int LastFull = 0;
    std::int64_t LastDay = 0;
    bool Diff = true;
    bool Silent = false;
    bool Active = false;  // not stored
    bool Edited = false;  // not stored: added or replaced in the window since it was read

    int TotalSteps() const { return Cycles * Steps; }
    bool Weekly() const { return Steps == 7; }
    // Cycles and steps the schedule can run with.
    bool Runnable() const;
};

using TSchedules = std::vector<TSchedTask>;

inline constexpr int kMaxSchedules = 99;

// "Sched" and the index in two digits.
std::wstring ScheduleSection(int index);

// At most 99 schedules; a counter that is no number or lies outside the schedule starts the
// schedule anew (all three counters 0), so no step builds on a full backup that is not there.
TSchedules ReadSchedules(const rtl::MemIniFile& ini);
// The schedule's index whose name equals `name` without regard to case, or -1.
int FindSchedule(const TSchedules& schedules, const std::wstring& name);

// Writes NextCycle, LastFull and LastDay of one schedule into its section, keeping the rest of
// the file. Raises rtl::Exception (with the message to show) when the file cannot be written.
void WriteScheduleCounters(const std::wstring& fileName, int index, const TSchedTask& schedule);

struct TPlannerConfig {
    int Top = 0, Left = 0;
    std::wstring JobDir;
};
// Writes the planner's keys ([Unicode], [Config] Top, Left, JobDir, Count and the [SchedNN]
// sections, the ones from Count upward erased) and keeps everything else in the file. The
// counters of every schedule not edited in the window are taken from the file as it is now,
// since an unattended step may have moved them on while the window was open. At most 99
// schedules are written. Raises rtl::Exception when the file cannot be read or written.
void WritePlannerSettings(const std::wstring& fileName, const TPlannerConfig& config, const TSchedules& schedules,
                          const std::wstring& programName, const std::wstring& version);
