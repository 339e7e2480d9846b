#pragma once
// The options of a desktop shortcut that starts the backup program: what the shortcut dialog
// reads from an option string into its controls and writes back from them. Every option word
// it does not know is carried to the end of the result.
#include <string>

// The action after the backup, in the order of the dialog's radio buttons.
enum TShortcutEndAction { seNone, seStandby, seHibernate, seLogoff, seRestart, seShutdown, seLockDown, seHybrid };

struct TShortcutOptionState {
    int Status = 1;         // "prompt": 0 quiet, 1 delay, 2 wait, 3 error, 4 silent
    bool NoSplash = true;   // "hide"
    bool ActionChangeable = true;  // not "noaction"
    bool Parallel = false;  // "parallel"
    TShortcutEndAction EndAction = seNone;  // "suspend" and "end"
    int ActErr = 0;         // "erractions"
    std::wstring Carried;   // the unknown words, each as " /word", quoted as the option writer quotes
};

// Sets `state` from `options`. "No splash screen" starts ticked only for empty options: a given
// option string without a hide word keeps the splash screen.
void ParseShortcutOptions(const std::wstring& options, TShortcutOptionState& state);
// The option string (it begins with a blank).
std::wstring BuildShortcutOptions(const TShortcutOptionState& state);
// The word of an end action ("standby" ... "hybrid"); empty for seNone.
const wchar_t* EndActionWord(TShortcutEndAction action);
