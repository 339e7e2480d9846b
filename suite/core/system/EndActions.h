#pragma once
// The end actions of unattended runs: log off, shut down, restart, standby, hibernate and lock. They
// go through one replaceable interface, chosen once: the real Windows calls, or (in test builds
// with SUITE_POWER_JOURNAL set) a double that writes each request to that file and answers
// success (or, for the requests named in SUITE_POWER_FAIL, failure), so no test ever ends the
// session.
#include <windows.h>

#include <string>

class TPowerActions {
public:
    virtual ~TPowerActions() = default;
    virtual bool EnableShutdownPrivilege() = 0;
    virtual bool ExitSession(UINT flags, DWORD reason) = 0;
    virtual bool InitiateShutdown(bool restart, DWORD reason) = 0;
    virtual bool SetSuspendState(bool hibernate, bool forceCritical, bool disableWakeEvent) = 0;
    virtual bool ShutdownBlockReasonDestroy(HWND wnd) = 0;
    virtual bool LockWorkstation() = 0;
};

// The actions in use (chosen at the first call).
TPowerActions& PowerActions();

// Enables "SeShutdownPrivilege" in the process token; true also when the token cannot be
// opened (the shutdown call then reports the failure itself).
bool EnableShutdownPrivilege();
// Asks `prompt` first when it is not empty (No gives false), then ExitWindowsEx.
bool ExitWindowsConfirmed(const std::wstring& prompt, UINT flags, DWORD reason);
// Asks `prompt` first when it is not empty, then shuts the local computer down (or restarts
// it) at once, closing applications by force.
bool ShutdownSystemConfirmed(const std::wstring& prompt, bool restart, DWORD reason);
// Standby or hibernation; false when Windows lacks it or refuses.
bool SuspendSystem(bool hibernate, bool forceCritical, bool disableWakeEvent);
bool DestroyShutdownBlockReason(HWND wnd);
// Locks the workstation (LockWorkStation); false when Windows refuses.
bool LockWorkstationNow();
