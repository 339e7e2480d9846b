#pragma once
// Quilmar's command line: the options of an unattended backup and the settings file, and the
// profile key (the first word that is no option).
#include <string>
#include <vector>

#include "suite/core/settings/BuConsts.h"

struct TQmOptions {
    bool Force = false;
    bool IniGiven = false;
    std::wstring IniName;  // as given (resolved by ResolveSettingsFileName)
    std::wstring JobDir;
    std::wstring BuDir;
    int LogMode = -1;
    std::wstring LogDir;  // with a trailing backslash when given
    bool UseDarkMode = false;
    std::wstring ExcludedDirs;
    TDownMode LogOffMode = TDownMode::dmNone;
    bool LockScreen = false;
    TSuspendMode SuspendMode = TSuspendMode::smNone;
    int WaitDelay = 5;
    int StatusPrompt = 1;
    std::wstring MailProfile;
};

// Parses the arguments (without the program's own path), in order; the first match of the
// option table wins, so abbreviations work.
TQmOptions ParseQmOptions(const std::vector<std::wstring>& args);

// The full name of Quilmar's settings file from the option ini: a folder (absolute, ending with
// a backslash or without extension) gets `prgName` + ".ini"; a bare name lies in
// `settingsDir` (".ini" added when it has no dot); other relative names get ".ini" and are
// expanded against the current folder. Folder placeholders are replaced first.
std::wstring ResolveSettingsFileName(const std::wstring& value, const std::wstring& settingsDir,
                                     const std::wstring& prgName);
