#pragma once
// The options a scheduled task passes to the backup program, as the scheduled-task wizard's
// program page holds them; the option text built from them, the argument line the wizard
// stores in a task, and the parser that reads such a line back.
#include <optional>
#include <string>

#include "suite/scheduling/options/CvAction.h"

struct TCvOptions {
    TCvAction CvAction = TCvAction::paBackup;
    bool Hide = true;           // "No splash screen"
    bool Parallel = false;      // "Parallel processing of tasks"
    int Prompt = 1;             // 0 wait, 1 close automatically, 2 not visible, 3 wait on errors, 4 silent
    int Wait = 3;               // seconds before closing, 1 to 99
    int Priority = 0;           // 0 normal, 1 low, 2 high
    int LogMode = 0;            // 0 as in task, 1 short, 2 long, 3 verbose
    int EndAction = 0;          // 0 none, 1 standby, 2 hibernate, 3 logoff, 4 shutdown, 5 restart
    std::wstring IniFile;       // settings file of the backup program (optional)
    int ActErr = 0;             // error-action mask
    std::wstring UserOptions;   // further options, kept as they are
    std::wstring Tasks;         // comma list, items quoted when they hold a blank or a comma
    std::wstring Path;          // folder of the task files, with a trailing backslash
};

// The option text; every piece begins with a blank. `addIni` adds the settings file.
std::wstring BuildOptions(const TCvOptions& options, bool addIni);

// Reads an argument line into `options`: tasks (relative to Path), the kind, the options and
// the user options. Options the line does not name keep their values, except the switches
// "hide" and "parallel", which the line alone decides (the builder writes them only when set).
void ParseOptions(TCvOptions& options, const std::wstring& line);

// The argument line the wizard stores for paSchedule, paBackup, paRestore, paCleanup and
// paVerify: the schedule (first item of Tasks) or every task with its full path, then
// BuildOptions(true) and the user options. Nothing when an item of Tasks leaves a double quote
// open (or holds one outside its quotes): written out, it would swallow the options after it.
std::optional<std::wstring> BuildArgumentLine(const TCvOptions& options);

// What the task edit shows: Tasks itself, or "%u selected tasks" for more than one, with the
// items one per line as its hint (shown only for more than one).
struct TTaskListDisplay {
    std::wstring text;
    std::wstring hint;
    bool showHint = false;
};
TTaskListDisplay ShowTaskList(const TCvOptions& options);

// Whether the "Close after" seconds apply (prompt 1 or 3).
bool WaitControlsEnabled(const TCvOptions& options);
