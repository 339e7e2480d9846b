#pragma once
// A Lunsett installation of its own for one end-to-end test: the program folder with
// lunsett.exe and the backup program's stand-in, a settings folder with "Lunsett.ini", task
// files, and the journals of the stand-in, the logon launcher, the message seam and the power
// seam.
#include <map>
#include <string>
#include <vector>

#include "programs/lunsett/LsGroups.h"
#include "tests/support/TestSupport.h"

namespace test {

class LunsettFixture {
public:
    LunsettFixture();

    // A task file in the task folder (its contents do not matter with the scenario's work=0).
    std::wstring AddTaskFile(const std::wstring& name);
    void WriteSettings(const lunsett::TStarterSettings& settings);
    void WriteScenario(const std::string& text);
    void RemoveBackupProgram();

    // Runs lunsett.exe with `args` and /ini for this fixture; its exit code (-1 on time-out).
    long long Run(const std::wstring& args, const std::map<std::wstring, std::wstring>& extraEnv = {});

    std::string LogBytes() const;
    std::vector<std::string> LogLines() const;        // CRLF-separated, in the ANSI code page
    std::vector<std::string> LauncherLines() const;   // the logon launcher's records
    std::vector<std::string> CorvexLines() const;     // the stand-in's raw journal lines
    std::vector<std::string> PowerActions() const;
    std::vector<std::string> Messages() const;

    TempDir dir;
    std::wstring programDir, settingsDir, taskDir, settingsFile, logFile;
    std::wstring corvexJournal, corvexScenario, launcherJournal, messageJournal, powerJournal;
};

}  // namespace test
