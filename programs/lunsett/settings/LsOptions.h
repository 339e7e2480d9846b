#pragma once
// Lunsett's command line.
#include <string>
#include <vector>

#include "suite/core/settings/BuConsts.h"

namespace lunsett {

struct TLsOptions {
    bool Force = false, TermProgs = false, WriteLog = false, ActPrompt = false, LockScreen = false, UseDarkMode = false;
    TDownMode LogOffMode = TDownMode::dmNone;
    TSuspendMode SuspendMode = TSuspendMode::smNone;
    bool IniGiven = false;
    std::wstring IniName;
    std::wstring LastTask;    // the first group named
    std::wstring ConfigList;  // every group named, joined by ","
};

TLsOptions ParseLsOptions(const std::vector<std::wstring>& args);

}  // namespace lunsett
