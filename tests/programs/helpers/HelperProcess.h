#pragma once
// What the end-to-end tests of the helper programs share: a program started as a child process
// with its exit code, the message journal the programs write instead of showing boxes, and the
// windows of a process.
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "tests/support/TestSupport.h"

namespace helpers_test {

class Process {
public:
    explicit Process(const std::wstring& commandLine) {
        std::wstring line = commandLine;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        ok_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
        if (ok_) CloseHandle(pi_.hThread);
    }
    ~Process() {
        if (!ok_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(pi_.hProcess, 99);
            WaitForSingleObject(pi_.hProcess, 5000);
        }
        CloseHandle(pi_.hProcess);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return ok_ != FALSE; }
    DWORD Id() const { return pi_.dwProcessId; }
    // The full 32-bit exit code, or -1 when the process did not end in time.
    long long Wait(DWORD timeoutMs) {
        if (WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(pi_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION pi_{};
    BOOL ok_ = FALSE;
};

inline std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// A program of the build (bin\ for the suite's programs, tests\ for test programs) copied into
// `folder` under `name`; returns the copy's path.
inline std::wstring CopyProgram(const std::wstring& buildPath, const std::wstring& folder, const std::wstring& name) {
    std::wstring target = folder + L"\\" + name;
    CopyFileW((test::BinaryDir() + L"\\" + buildPath).c_str(), target.c_str(), FALSE);
    return target;
}

inline std::string ReadText(const std::wstring& path) {
    if (!test::FileExists(path)) return {};
    try {
        return test::ReadFileBytes(path);
    } catch (const std::exception&) {
        return {};  // still held open by the program writing it: not there yet
    }
}

// Waits until `done` holds or the time is up; returns `done`'s last answer.
template <typename Done>
bool WaitUntil(Done done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

// The backup program's stand-in `exe` (a copy of tests\corvex\Corvex.exe) running as an
// instance that holds its mutex and, for "window", its window, until it is ended (at most two
// minutes); returned once it holds them. Its scenario and marker files go to `folder`.
inline std::unique_ptr<Process> StartBackupProgram(const std::wstring& exe, const std::wstring& folder,
                                                   const std::wstring& mode) {
    const std::wstring scenario = folder + L"\\scenario-" + mode + L".txt";
    const std::wstring started = folder + L"\\started-" + mode;
    test::WriteFileBytes(scenario, "instance=" + test::Narrow(mode) + "\nwork=0\nstarted=" + test::Narrow(started) +
                                       "\nwaitfor=" + test::Narrow(folder) + "\\never\n");
    SetEnvironmentVariableW(L"CORVEX_SCENARIO", scenario.c_str());
    auto process = std::make_unique<Process>(L"\"" + exe + L"\"");
    SetEnvironmentVariableW(L"CORVEX_SCENARIO", nullptr);
    WaitUntil([&] { return test::FileExists(started); }, 20000);
    return process;
}

// A top-level window of `processId` (of `className` when given); nullptr when there is none.
inline HWND TopWindowOf(DWORD processId, const wchar_t* className = nullptr, bool visibleOnly = false) {
    struct Search {
        DWORD processId;
        const wchar_t* className;
        bool visibleOnly;
        HWND found;
    } search{processId, className, visibleOnly, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid != s->processId || (s->visibleOnly && !IsWindowVisible(hwnd))) return TRUE;
            wchar_t name[256]{};
            GetClassNameW(hwnd, name, 256);
            if (s->className && std::wstring(name) != s->className) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The child window of `parent` whose text is `text` (a control found by its caption).
inline HWND ChildWithText(HWND parent, const std::wstring& text) {
    struct Search {
        const std::wstring* text;
        HWND found;
    } search{&text, nullptr};
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            wchar_t buffer[512]{};
            GetWindowTextW(hwnd, buffer, 512);
            if (*s->text != buffer) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace helpers_test
