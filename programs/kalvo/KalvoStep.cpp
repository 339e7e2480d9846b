/*
 * Decides what a schedule has to do today, starts the backup program for it and moves the counters
 * on. RunScheduleStep first settles whether a step is due, then derives mode and folder from
 * NextCyc and the weekday, and finally starts the program without waiting for its end. A weekly
 * schedule may need a full backup made up first, and that one is waited for. The counters reach
 * the settings file only after a successful start. Reports go through one StepReporter, which
 * picks event log or message box once per call.
 */
#include "programs/kalvo/KalvoStep.h"

#include <windows.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/format/FormatSettings.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"
#include "suite/scheduling/WinExecute.h"

namespace {

const wchar_t* const kBackupExe = L"Corvex.exe";
// Indexed by ISO weekday, 1 being Monday, hence the empty entry 0. The codes are not translated,
// so folder names do not change with the language.
const wchar_t* const kWeekdayCodes[] = {L"", L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa", L"Su"};

// Only lengthens: 7 with three digits gives "007", while 1234 stays as it is.
std::wstring Padded(int n, int digits) {
    std::wstring text = std::to_wstring(n);
    while (static_cast<int>(text.size()) < digits) text.insert(text.begin(), L'0');
    return text;
}

// Refers to the caller's schedule instead of copying it. The step number is passed in because
// NextCyc has already moved on when a normal start is reported.
struct StepReporter {
    const TSchedTask& s;
    TPlannerReports reports;

    void Started(TBackupMode mode, int step) const {
        reports.Info(kEvStepStarted, {s.SName, s.Task, ModeText(mode), std::to_wstring(step)},
                     SafeFormat(_(L"Backup started for schedule: %s\r\nBackup task: %s\r\nMode: %s / Step: %s"),
                                {s.SName, s.Task, ModeText(mode), std::to_wstring(step)}));
    }
    void StartFailed(std::int32_t code) const {
        const std::wstring error = SystemErrorMessage(code);
        reports.Error(kEvStartFailed, {error, s.SName, s.Task},
                      SafeFormat(_(L"Error %s on starting \"%s\"!\r\nSchedule: %s\r\nBackup task: %s"),
                                 {error, kBackupExe, s.SName, s.Task}));
    }
    void CatchUpFailed(std::uint32_t exitCode) const {
        // Only the lowest byte is reported, so 0x103 appears as 3 in both the event and the box.
        const unsigned low = exitCode & 0xFF;
        reports.Error(kEvStartFailed, {L"ExitCode = " + std::to_wstring(low), s.SName, s.Task},
                      SafeFormat(_(L"\"%s\" returned exit code: %u\r\nSchedule: %s\r\nBackup task: %s"),
                                 {kBackupExe, low, s.SName, s.Task}));
    }
};

// The catch-up full backup of a weekly cycle whose first day was missed; true when it ran
// and ended with 0.
bool RunCatchUp(const TStepContext& c, const StepReporter& r, TSchedTask& s, const std::wstring& cycle,
                const std::wstring& options) {
    const std::wstring folder = L"Bu" + std::wstring(kWeekdayCodes[s.FirstDay]) + cycle + L"F";
    // Waits for the end, because the step that follows may build on this full backup. The folder
    // carries the code of the first day, not of today: first day Monday in cycle 2 gives "BuMo2F".
    const std::int32_t result = c.Start(c.CvPath, StepParameters(s.Task, TBackupMode::Full, folder, options), true);
    if (result == 0) {
        r.Started(TBackupMode::Full, s.NextCyc);
        return true;
    }
    if (IsChildExitCode(result))
        r.CatchUpFailed(ChildExitCode(result));
    else
        r.StartFailed(result);
    return false;
}

}  // namespace

std::wstring ModeOptionValue(TBackupMode mode) {
    switch (mode) {
        case TBackupMode::Full: return L"full";
        case TBackupMode::Differential: return L"differential";
        default: return L"incremental";
    }
}

std::wstring ModeText(TBackupMode mode) {
    switch (mode) {
        case TBackupMode::Full: return _(L"Full");
        case TBackupMode::Differential: return _(L"Differential");
        default: return _(L"Incremental");
    }
}

wchar_t ModeLetter(TBackupMode mode) {
    switch (mode) {
        case TBackupMode::Full: return L'F';
        case TBackupMode::Differential: return L'D';
        default: return L'I';
    }
}

std::wstring GetDayName(int day, bool longName) {
    const rtl::FormatSettings& f = rtl::CurrentFormatSettings();
    // Brings any number into 0 to 6, negative ones included: the ISO Sunday 7 becomes 0, and -1
    // becomes 6, Saturday.
    const int i = ((day % 7) + 7) % 7;
    return longName ? f.LongDayNames[i] : f.ShortDayNames[i];
}

TStepDay StepDayOf(double dateTime) { return {static_cast<std::int64_t>(rtl::DateOf(dateTime)), rtl::DayOfTheWeek(dateTime)}; }

std::int32_t StartBackupProgram(const std::wstring& programPath, const std::wstring& parameters, bool wait) {
    // The path is quoted because it may contain spaces, and the string is a local copy because
    // CreateProcessW may write into its command line buffer.
    std::wstring commandLine = L"\"" + programPath + L"\" " + parameters;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &si, &pi))
        return static_cast<std::int32_t>(GetLastError());
    CloseHandle(pi.hThread);
    if (!wait) {
        // Closing the handle does not end the program; it runs on by itself.
        CloseHandle(pi.hProcess);
        return 0;
    }
    return WaitForProcess(pi.hProcess, 0, false);
}

std::wstring StepParameters(const std::wstring& task, TBackupMode mode, const std::wstring& folder,
                            const std::wstring& options) {
    // `options` is appended without a separator, so a non-empty value has to bring its own leading
    // space.
    return MakeQuotedStr(task, L" ") + L" /startapp:kalvo" + L" /mode:" + ModeOptionValue(mode) +
           CmdOptionStr(L"backupdir", folder) + L" /force" + options;
}

void RunScheduleStep(const TStepContext& c, int index, TSchedTask& s, const std::wstring& options) {
    const StepReporter r{s, TPlannerReports(s.Silent || c.BatchLogon, c.EventSource, c.Wait)};
    const int total = s.TotalSteps();

    // 1. Once a day.
    bool repeat = false;
    if (s.LastDay == c.Today.day) {
        const std::wstring text =
            SafeFormat(_(L"Backup already done for this day!\r\nSchedule: %s\r\nBackup task: %s"), {s.SName, s.Task});
        // Asking again needs somebody at the screen, so runs that report to the event log or are
        // not interactive end here with the report alone.
        if (r.reports.ToEventLog()) {
            r.reports.Info(kEvAlreadyDone, {s.SName, s.Task}, text);
            return;
        }
        if (!c.IntAct) {
            r.reports.Info(kEvAlreadyDone, {s.SName, s.Task}, text);
            return;
        }
        if (!ConfirmDialog(PlainTextHint(mdtConfirm, text + L"\r\n" + _(L"Run again?")))) return;
        repeat = true;
    }
    // 2. Beginning.
    if (s.NextCyc == 0) {
        // At position 0 there is no earlier step to go back to, so a confirmed repeat is handled
        // as a beginning. A weekly schedule begins only on its first day, others at once.
        repeat = false;
        if (!s.Weekly() || c.Today.isoWeekday == s.FirstDay) s.NextCyc = 1;
    }
    // 3. Waiting for the first day.
    if (s.NextCyc == 0) {
        const std::wstring day = GetDayName(s.FirstDay, true);
        r.reports.Info(kEvWaitFirstDay, {day, s.SName, s.Task},
                       SafeFormat(_(L"First full backup on next \"%s\"!\r\nSchedule: %s\r\nBackup task: %s"),
                                  {day, s.SName, s.Task}));
        return;
    }
    // 4. Repeat of today's step.
    if (repeat) s.NextCyc = s.NextCyc == 1 ? total : s.NextCyc - 1;

    TBackupMode mode;
    std::wstring folder;
    const TBackupMode between = s.Diff ? TBackupMode::Differential : TBackupMode::Incremental;
    const int oldLastFull = s.LastFull;
    bool catchUpFailed = false;
    if (s.Weekly()) {
        const int d = c.Today.isoWeekday;
        // After missed days the cycles stay bound to the first day: on that day the next
        // cycle begins, never a step in the middle of one.
        if (d == s.FirstDay && (s.NextCyc - 1) % 7 != 0) {
            // Moves to the first step of the next cycle: from 3 to 8. With 14 steps in total, 10
            // would give 15 and wraps to 1.
            s.NextCyc = ((s.NextCyc - 1) / 7 + 1) * 7 + 1;
            if (s.NextCyc > total) s.NextCyc = 1;
        }
        const int cycleNo = (s.NextCyc - 1) / 7 + 1;
        const std::wstring cycle = std::to_wstring(cycleNo);
        folder = L"Bu" + std::wstring(kWeekdayCodes[d]) + cycle;
        const int fullCycle = s.LastFull == 0 ? cycleNo : (s.LastFull - 1) / 7 + 1;
        if (fullCycle != cycleNo) {
            // First step of the current cycle: NextCyc 10 gives 8. Example of a missed Monday: on
            // Tuesday NextCyc is 8 and LastFull 1, so "BuMo2F" is made up before today's "BuTu2D"
            // or "BuTu2I".
            s.LastFull = ((s.NextCyc - 1) / 7) * 7 + 1;
            // A failed catch-up keeps the old value, so that the next call tries it again.
            catchUpFailed = !RunCatchUp(c, r, s, cycle, options);
        }
        if (d == s.FirstDay) {
            mode = TBackupMode::Full;
            s.LastFull = s.NextCyc;
            // Today's step is itself a full backup and sets LastFull, so the old value must not be
            // put back below.
            catchUpFailed = false;
        } else {
            mode = between;
        }
    } else {
        // The width depends on the total, so numbers line up: step 7 is "Bu07" of 14 and "Bu007"
        // of 120.
        folder = L"Bu" + Padded(s.NextCyc, total > 99 ? 3 : 2);
        // The first step of each cycle is full: with 5 steps per cycle these are 1, 6 and 11.
        mode = (s.NextCyc - 1) % s.Steps == 0 ? TBackupMode::Full : between;
    }
    folder += ModeLetter(mode);
    if (catchUpFailed) s.LastFull = oldLastFull;

    // Kept for the report, since the next line advances the counter and wraps it after the last
    // step.
    const int step = s.NextCyc;
    s.NextCyc = s.NextCyc + 1 > total ? 1 : s.NextCyc + 1;
    const std::int32_t result = c.Start(c.CvPath, StepParameters(s.Task, mode, folder, options), false);
    // Leaving here skips LastDay and the write, so the file still holds the old position and the
    // day does not count as done.
    if (result != 0) {
        r.StartFailed(result);
        return;
    }
    r.Started(mode, step);
    s.LastDay = c.Today.day;
    try {
        // The backup is already running at this point, so a failed write is only reported.
        WriteScheduleCounters(c.IniName, index, s);
    } catch (const rtl::Exception& e) {
        r.reports.UnwatchedError(e.Message());
    }
}
