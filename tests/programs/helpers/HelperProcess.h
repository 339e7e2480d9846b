#pragma once
// What the end-to-end tests of the helper programs share: a program started as a child process
// with its exit code, the message journal the programs write instead of showing boxes, and the
// windows of a process.
#include <windows.h>

#include <map>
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

// The program `exe` of the build installed in `folder` with its catalogues, the backup
// program's stand-in beside it (the programs look for it there) and a setup uninstaller for
// Ostrop to find; returns the program's path.
inline std::wstring InstallProgram(const std::wstring& exe, const std::wstring& folder) {
    const std::wstring bin = test::BinaryDir() + L"\\bin\\";
    CopyFileW((bin + exe).c_str(), (folder + L"\\" + exe).c_str(), FALSE);
    CopyFileW((test::BinaryDir() + L"\\tests\\corvex\\Corvex.exe").c_str(), (folder + L"\\Corvex.exe").c_str(), FALSE);
    test::WriteFileBytes(folder + L"\\unins000.exe", "stand-in");
    WIN32_FIND_DATAW language{};
    HANDLE languages = FindFirstFileW((bin + L"locale\\*").c_str(), &language);
    while (languages != INVALID_HANDLE_VALUE) {
        const std::wstring name = language.cFileName;
        if (name != L"." && name != L"..") {
            const std::wstring from = bin + L"locale\\" + name + L"\\LC_MESSAGES\\";
            const std::wstring to = folder + L"\\locale\\" + name + L"\\LC_MESSAGES\\";
            CreateDirectoryW((folder + L"\\locale").c_str(), nullptr);
            CreateDirectoryW((folder + L"\\locale\\" + name).c_str(), nullptr);
            CreateDirectoryW(to.c_str(), nullptr);
            WIN32_FIND_DATAW mo{};
            HANDLE catalogues = FindFirstFileW((from + L"*.mo").c_str(), &mo);
            while (catalogues != INVALID_HANDLE_VALUE) {
                CopyFileW((from + mo.cFileName).c_str(), (to + mo.cFileName).c_str(), FALSE);
                if (!FindNextFileW(catalogues, &mo)) break;
            }
            if (catalogues != INVALID_HANDLE_VALUE) FindClose(catalogues);
        }
        if (!FindNextFileW(languages, &language)) break;
    }
    if (languages != INVALID_HANDLE_VALUE) FindClose(languages);
    return folder + L"\\" + exe;
}

// A mail-client profile in `folder` for Quilmar to show.
inline void AddMailProfile(const std::wstring& folder) {
    const std::wstring profile = folder + L"\\Profiles\\a.default";
    CreateDirectoryW((folder + L"\\Profiles").c_str(), nullptr);
    CreateDirectoryW(profile.c_str(), nullptr);
    test::WriteFileBytes(profile + L"\\prefs.js", "user_pref(\"mail.server.server1.name\", \"Local Folders\");\n");
    test::WriteFileBytes(folder + L"\\profiles.ini",
                         "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/a.default\r\nDefault=1\r\n");
}

// The test doubles of a program installed in `folder`: its messages to `journal`, the mail
// client's and documents folders, the event log's source, the logon and the Task Scheduler.
inline std::map<std::wstring, std::wstring> ProgramEnvironment(const std::wstring& folder, const std::wstring& journal) {
    return {{L"SUITE_MSG_JOURNAL", journal},         {L"SUITE_QM_MAILCLIENT_DIR", folder},
            {L"SUITE_QM_DOCUMENTS_DIR", folder},     {L"SUITE_EVENT_SOURCE", L"present"},
            {L"SUITE_TEST_LOGON_TYPE", L"2"},        {L"SUITE_TASK_SCHEDULER", folder}};
}

}  // namespace helpers_test
