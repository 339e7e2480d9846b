#pragma once
// Ending a running backup program of the current user (the uninstaller and the terminate
// helper): the program is known by its per-user mutex ("Corvane-" + the user's SID) and its
// window of class "TInstanceManager" with the caption "Corvane".
#include <windows.h>

#include <string>

#include "platform/win32/Handles.h"

enum class TBackupProgramEnd {
    NotRunning,  // nothing to do
    Ended,       // the program's process has ended; the message was shown
    Failed       // its window was not found or its process could not be ended; an error was shown
};

class TRunningBackupProgram {
public:
    // Ends a running backup program and shows "Corvane was terminated!" for `displaySeconds`.
    // On failure shows the error with the system's text and returns Failed.
    TBackupProgramEnd End(int displaySeconds);

private:
    // The mutex created here stays held until the program ends (as long as this object lives).
    w32::Handle mutex_;
    HWND window_ = nullptr;
};

// The name of the backup program's per-user mutex.
std::wstring BackupProgramMutexName();
