#pragma once
// One step of a schedule: whether a step is due today, full, differential or incremental, the
// step's backup folder, the start of the backup program, the reports and the counters.
#include <cstdint>
#include <functional>
#include <string>

#include "programs/kalvo/KalvoReports.h"
#include "programs/kalvo/KalvoSchedules.h"

enum class TBackupMode { Full, Differential, Incremental };

std::wstring ModeOptionValue(TBackupMode mode);  // "full", "differential", "incremental"
std::wstring ModeText(TBackupMode mode);         // translated "Full", ...
wchar_t ModeLetter(TBackupMode mode);            // 'F', 'D', 'I'

// The locale's long or short name of weekday (day mod 7), 0 being Sunday.
std::wstring GetDayName(int day, bool longName);

// Today as the step sees it.
struct TStepDay {
    std::int64_t day = 0;  // days since 30 December 1899
    int isoWeekday = 1;    // 1 Monday ... 7 Sunday
};
TStepDay StepDayOf(double dateTime);

// 0 = started (with wait: and ended with 0); with wait a non-zero exit code OR 0x20000000; a
// failed start: the Windows error code.
std::int32_t StartBackupProgram(const std::wstring& programPath, const std::wstring& parameters, bool wait);

// What a step needs from the program around it.
struct TStepContext {
    std::wstring CvPath;   // "Corvex.exe", empty when not found
    std::wstring IniName;  // the settings file
    bool IntAct = false;
    bool BatchLogon = false;
    bool EventSource = false;
    int Wait = 5;
    TStepDay Today;
    std::function<std::int32_t(const std::wstring&, const std::wstring&, bool)> Start = StartBackupProgram;
};

// The backup program's parameters of one step.
std::wstring StepParameters(const std::wstring& task, TBackupMode mode, const std::wstring& folder,
                            const std::wstring& options);

// Runs the next step of `schedule` (index `index` in the settings file) with `options` appended.
void RunScheduleStep(const TStepContext& context, int index, TSchedTask& schedule, const std::wstring& options);
