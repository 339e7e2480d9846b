#pragma once
// Ends the process that owns a window, as the helpers end a running backup program.
#include <windows.h>

// Terminates the process that created `wnd` with exit code 4 and waits up to `waitMs` for it to
// be gone. False when the process cannot be opened, terminated or does not end in time; the
// thread's last error then tells why (ERROR_TIMEOUT for the wait).
//
// Test builds: SUITE_KILL_REFUSED=1 makes every call fail with ERROR_ACCESS_DENIED, as Windows
// does for an elevated backup program (Wine has no such access checks).
bool KillWindowOwner(HWND wnd, DWORD waitMs = 5000);
