/*
 * Starts a program with extra environment variables by setting them in the test process, letting
 * the child inherit them, and restoring the old values straight after. The process handle is kept
 * for waiting and for ending a child that still runs when the object goes. A failed start leaves
 * the handle null, which the other methods check.
 */
#include "tests/support/ChildProcess.h"

#include <psapi.h>

#include <vector>

namespace test {

ChildProcess::ChildProcess(const std::wstring& commandLine, const std::map<std::wstring, std::wstring>& env,
                           const std::wstring& currentDir) {
    std::map<std::wstring, std::wstring> saved;
    for (const auto& [name, value] : env) {
        std::vector<wchar_t> old(32768);
        DWORD n = GetEnvironmentVariableW(name.c_str(), old.data(), 32768);
        // A single NUL character marks a variable that gave no value; restoring then passes null,
        // which removes it.
        saved[name] = n ? std::wstring(old.data(), n) : std::wstring(1, L'\0');
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    // CreateProcessW may write into its command line, so it gets a copy of its own.
    std::wstring line = commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        currentDir.empty() ? nullptr : currentDir.c_str(), &si, &pi_))
        pi_ = {};
    for (const auto& [name, value] : saved)
        SetEnvironmentVariableW(name.c_str(), value == std::wstring(1, L'\0') ? nullptr : value.c_str());
    if (pi_.hThread) CloseHandle(pi_.hThread);
}

ChildProcess::~ChildProcess() {
    if (!pi_.hProcess) return;
    if (Running()) {
        TerminateProcess(pi_.hProcess, 1);
        WaitForSingleObject(pi_.hProcess, 5000);
    }
    CloseHandle(pi_.hProcess);
}

// A timeout leaves the process running; the destructor ends it.
long long ChildProcess::Wait(DWORD timeoutMs) {
    if (!pi_.hProcess) return -1;
    if (WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
}

bool ChildProcess::Running() const {
    return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

}  // namespace test

namespace test {

std::size_t PeakMemoryOf(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return 0;
    PROCESS_MEMORY_COUNTERS counters{};
    const BOOL ok = GetProcessMemoryInfo(process, &counters, sizeof counters);
    CloseHandle(process);
    return ok ? counters.PeakWorkingSetSize : 0;
}

}  // namespace test
