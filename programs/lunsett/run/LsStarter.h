#pragma once
// Lunsett's program state and its unattended run (option force): the named groups run one
// after the other, the run log "Lunsett.log" appended, then the end or suspend action.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "programs/lunsett/settings/LsGroups.h"
#include "programs/lunsett/settings/LsOptions.h"

namespace lunsett {

class TStarter {
public:
    // Reads the command line and the settings file.
    explicit TStarter(const std::vector<std::wstring>& args);

    // Runs the unattended run when the option force was given; true when the program is to
    // end without showing its window.
    bool CheckForce();

    TLsOptions Options;
    std::wstring ProgVersName, ProgVersDate, AppPath, UserPath, ProgPath, IniName, AIniPath, LogName, CvPath, ConfigList;
    TStarterSettings Settings;
    std::vector<std::wstring> LogList;
    int ErrCount = 0;

private:
    void ResolveFiles();
    // The choice of end action before the run; false when cancelled.
    bool AskEndAction();
    void RunGroups();
    void AddEndLines();
    void WriteRunLog() const;
    void SendMailOnErrors() const;
    void ExecuteLogOffMode();
    void ExecuteSuspendMode();
    bool AskPassword(const TTaskProperties& group, std::wstring& password);
};

// Appends `lines` and an empty line to `fileName` in the ANSI code page with CRLF; two tries,
// each failed one followed by `pause` (2 s in a run). False when the file could not be opened.
bool AppendRunLog(const std::wstring& fileName, const std::vector<std::wstring>& lines,
                  const std::function<void()>& pause);

}  // namespace lunsett
