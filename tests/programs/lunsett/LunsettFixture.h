#pragma once
// A Lunsett installation of its own for one end-to-end test: the program folder with
// lunsett.exe and the backup program's stand-in, a settings folder with "Lunsett.ini", task
// files, and the journals of the stand-in, the logon launcher, the message seam and the power
// seam.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "programs/lunsett/settings/LsGroups.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace test {

// The first visible top-level window of process `pid` that `match` accepts; null when none.
HWND FindTopWindow(DWORD pid, const std::function<bool(HWND)>& match);
// A visible top-level window of `pid` of window class `className`.
HWND FindTopWindowOfClass(DWORD pid, const std::wstring& className);
// Polls `pred` every 50 ms for at most `timeoutMs`.
bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs);
// Two round trips: the second is handled only after every message posted before the first.
void Flush(HWND wnd);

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
    // Starts it the same way without waiting.
    std::unique_ptr<ChildProcess> Start(const std::wstring& args, const std::map<std::wstring, std::wstring>& extraEnv = {});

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
