/*
 * Finds the process behind a window, terminates it and waits for its end, leaving the reason for a
 * failure in the thread's last error for the caller to report.
 */
#include "programs/helpers/shared/KillWindowOwner.h"

#include "platform/win32/Handles.h"

namespace {

constexpr UINT kKilledExitCode = 4;

bool RefusedByTestSeam() {
#ifdef SUITE_TEST_SEAMS
    // The environment is read once per process, so later changes have no effect. Only the exact
    // value "1" counts.
    static const bool refused = [] {
        wchar_t value[8]{};
        DWORD n = GetEnvironmentVariableW(L"SUITE_KILL_REFUSED", value, 8);
        return n == 1 && value[0] == L'1';
    }();
    return refused;
#else
    return false;
#endif
}

}  // namespace

bool KillWindowOwner(HWND wnd, DWORD waitMs) {
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(wnd, &processId) || processId == 0) return false;
    if (RefusedByTestSeam()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Waiting on the handle needs SYNCHRONIZE besides the right to terminate.
    w32::Handle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId));
    if (!process) return false;
    if (!TerminateProcess(process.Get(), kKilledExitCode)) return false;
    // Termination is asynchronous: files the program holds stay open until it is really gone.
    DWORD wait = WaitForSingleObject(process.Get(), waitMs);
    if (wait == WAIT_OBJECT_0) return true;
    // A timed-out wait sets no error itself.
    SetLastError(wait == WAIT_TIMEOUT ? ERROR_TIMEOUT : GetLastError());
    return false;
}
