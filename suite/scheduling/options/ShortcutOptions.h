#pragma once
// The command line of the task starter's group dialog: which backup groups run and with which
// options. The dialog's form belongs to the task starter; this is what it reads and writes.
#include <string>
#include <vector>

struct TShortcutOptions {
    std::vector<std::wstring> Configs;  // the groups offered
    std::vector<bool> Selected;         // one per group
    int Action = 0;                     // 0 none, 1 prompt, 2 standby, 3 hibernate, 4 logoff, 5 shutdown, 6 restart
    bool Term = false;                  // end running programs before the backups
    bool WriteLog = false;
    bool LockScreen = false;
    bool LockScreenVisible = false;     // the lock option is offered only to some callers
    int ActErr = 0;                     // error-action mask
    std::wstring IniPath;
};

// Selects the named groups (whole names, without case) and reads the options; other options
// are ignored.
void ParseCommandLine(TShortcutOptions& options, const std::wstring& commandLine);
// "/force" and the options.
std::wstring BuildCommandLine(const TShortcutOptions& options);
// What the dialog hands back on OK: each selected group (quoted when it holds a blank), a
// blank, then BuildCommandLine.
std::wstring ShortcutCommandLine(const TShortcutOptions& options);
