/*
 * Launches a program and turns the end of the wait for it into one 32-bit result. StartProcess
 * hands out a process handle, WaitForProcess takes it over, and IsChildExitCode, ChildExitCode and
 * IsBackupResult take the result apart. An untimed wait raises a shared depth counter, by which
 * StartProcess refuses a start from a message handler that runs during the wait.
 */
#include "suite/scheduling/WinExecute.h"

#include <vector>

#include "platform/i18n/Translate.h"
#include "platform/runtime/SysError.h"
#include "platform/runtime/threads/Synchronize.h"

namespace {

int waitDepth = 0;

// Counts through its lifetime, so the depth drops again even when a message handler throws out of
// the wait loop.
class WaitScope {
public:
    WaitScope() { ++waitDepth; }
    ~WaitScope() { --waitDepth; }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
};

}  // namespace

HANDLE StartProcess(const std::wstring& commandLine, const std::wstring& workingFolder) {
    if (ProcessWaitActive()) throw EProcessError(_(L"Another program is still running"));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_SHOWNORMAL;
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info)) {
        throw EProcessError(rtl::SysErrorMessage(GetLastError()));
    }
    // Only the process handle is handed out; the thread handle would leak if it stayed open.
    CloseHandle(info.hThread);
    return info.hProcess;
}

std::int32_t WaitForProcess(HANDLE process, std::int32_t timeoutMs, bool finish) {
    std::int32_t waitState = 0;
    if (timeoutMs != 0) {
        // A timeout of -1 converts to INFINITE, which waits without end and without processing
        // messages.
        if (WaitForSingleObject(process, static_cast<DWORD>(timeoutMs)) == WAIT_TIMEOUT) waitState = WaitTimedOut;
    } else {
        WaitScope busy;
        // Ends when the process ended or the handle cannot be waited on (WAIT_FAILED).
        while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT) rtl::ProcessMessages();
    }
    if (waitState == WaitTimedOut && !finish) return WaitTimedOut;

    std::int32_t result;
    DWORD exitCode = 0;
    if (waitState == WaitTimedOut) {
        // The child still runs: its exit code would be STILL_ACTIVE (259), which callers
        // would take for the child's own result.
        result = WaitTimedOut;
    } else if (!GetExitCodeProcess(process, &exitCode)) {
        result = static_cast<std::int32_t>(GetLastError());
    } else {
        // Exit code 3 gives 0x20000003, which cannot be mistaken for Windows error 3 from the
        // branch above.
        result = exitCode == 0 ? waitState : static_cast<std::int32_t>(exitCode | ChildExitFlag);
    }
    CloseHandle(process);
    return result;
}

bool ProcessWaitActive() { return waitDepth > 0; }

bool IsChildExitCode(std::int32_t result) { return (result & ChildExitFlag) != 0; }

std::uint32_t ChildExitCode(std::int32_t result) {
    return static_cast<std::uint32_t>(result) & ~static_cast<std::uint32_t>(ChildExitFlag);
}

// 0x20000003 yields 3 and passes. A crash code 0xC0000005 was marked as 0xE0000005, yields
// 0xC0000005 again and fails.
bool IsBackupResult(std::int32_t result) { return IsChildExitCode(result) && ChildExitCode(result) <= 255; }
