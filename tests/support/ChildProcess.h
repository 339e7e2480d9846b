#pragma once
// A program started by a test with extra environment variables, waited for with a limit.
#include <windows.h>

#include <cstddef>
#include <map>
#include <string>

namespace test {

class ChildProcess {
public:
    // Starts `commandLine` in `currentDir` (the test's folder when empty) with `env` added to
    // this process's environment.
    ChildProcess(const std::wstring& commandLine, const std::map<std::wstring, std::wstring>& env,
                 const std::wstring& currentDir = L"");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pi_.hProcess != nullptr; }
    DWORD Id() const { return pi_.dwProcessId; }
    // The exit code; -1 when the process has not ended within `timeoutMs` (it is then ended).
    long long Wait(DWORD timeoutMs);
    bool Running() const;

private:
    PROCESS_INFORMATION pi_{};
};

// The most memory the running process `pid` has held (its peak working set) in bytes; 0 when it
// cannot be asked.
std::size_t PeakMemoryOf(DWORD pid);

}  // namespace test
