#pragma once
// The planner's state from start-up: folders, the backup program, the settings file, the
// command line and the schedules; and the decision between an unattended step and the window.
#include <string>
#include <vector>

#include "programs/kalvo/KalvoSchedules.h"
#include "programs/kalvo/KalvoStep.h"

struct TKalvoOptions {
    std::wstring SchedName;
    std::wstring OtherOptions;
    std::wstring IniFile;  // as given, empty without "ini"
    int Wait = 5;
    bool IntAct = false;
    bool UseDarkMode = false;
};

// Reads the words of the command line (the program name not included).
TKalvoOptions ParseKalvoOptions(const std::vector<std::wstring>& words);

class TKalvoPlanner {
public:
    // Start-up: folders, the backup program, the settings file and the command line, then the
    // schedules. Reads the clock once.
    void Init(const std::vector<std::wstring>& words);

    // The unattended job; true when it is done and the program ends without its window.
    bool CheckSchedule();

    std::wstring UserPath, AppPath, CvPath, JobDir, SchedName, IniName, DefOptions, OtherOptions;
    TSchedules Schedules;
    int Wait = 5;
    int LastWd = 1;
    int Top = 0, Left = 0;
    bool UseAltIni = false, UseDarkMode = false, IntAct = false, FBatchLogon = false, EventSource = false;
    bool IniReadError = false;
    TStepDay Today;

private:
    void ReadSettings();
    TPlannerReports BatchReports() const { return TPlannerReports(FBatchLogon, EventSource, Wait); }
};
