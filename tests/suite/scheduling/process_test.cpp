// StartProcess and WaitForProcess against a real child program (sched_child.exe).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "suite/scheduling/WinExecute.h"
#include "tests/support/TestSupport.h"

namespace {

// The program path is quoted so that a build folder with spaces stays one argument. `args` is
// appended as it is, so a caller quotes its own file names, as the cwd tests do.
std::wstring ChildCommand(const std::wstring& args) {
    return L"\"" + test::BinaryDir() + L"\\tests\\sched_child.exe\" " + args;
}

std::wstring SystemText(DWORD code) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // `buffer`, hence the cast of a pointer to a pointer; LocalFree releases it. On failure
    // `buffer` stays null, the length is 0 and the result is empty.
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    return text;
}

// A named event the "wait" child blocks on; each test gets its own name.
struct ChildGate {
    std::wstring name = L"sched_child_gate_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                        std::to_wstring(GetTickCount64());
    // Manual reset and initially unset: once opened the gate stays open, so a child that reaches
    // its wait late still gets through. `name` must be declared before this member, because its
    // initializer reads it.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ~ChildGate() { CloseHandle(event); }
    void Open() const { SetEvent(event); }
};

// One row: the exit code given to the child, the value WaitForProcess must return for it, and
// whether that value counts as a backup result.
struct ExitCase {
    const wchar_t* code;
    std::int32_t expected;
    bool backupResult;
};

TEST(WaitForProcess, ExitCodeTable) {
    // A nonzero exit code comes back with the bit 0x20000000 set, so 1 gives 0x20000001 and
    // 0xC0000005 gives 0xE0000005. 0 stays 0, and 0x20000003 has the bit already and stays as it
    // is. 255 and 256 stand on either side of the limit for backup results.
    const ExitCase cases[] = {
        {L"0", 0, false},
        {L"1", 0x20000001, true},
        {L"255", 0x200000FF, true},
        {L"256", 0x20000100, false},
        {L"0x20000003", 0x20000003, true},
        {L"0xC0000005", static_cast<std::int32_t>(0xE0000005), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(c.code));
        HANDLE process = StartProcess(ChildCommand(std::wstring(L"exit ") + c.code), L"");
        std::int32_t result = WaitForProcess(process, 0, false);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(IsBackupResult(result), c.backupResult);
    }
}

// The low byte of 0xC0000005 is 5, so a check of that byte alone would take the crash for result
// 5. ChildExitCode must give the full code back without the added bit.
TEST(WaitForProcess, CrashCodeIsAnAbnormalEndNotResultFive) {
    HANDLE process = StartProcess(ChildCommand(L"exit 0xC0000005"), L"");
    std::int32_t result = WaitForProcess(process, 0, false);
    EXPECT_TRUE(IsChildExitCode(result));
    EXPECT_EQ(ChildExitCode(result), 0xC0000005u);
    EXPECT_FALSE(IsBackupResult(result));
}

TEST(WaitForProcess, TimedWaitRunsOutAndKeepsTheHandleOpen) {
    ChildGate gate;
    HANDLE process = StartProcess(ChildCommand(L"wait " + gate.name + L" 3"), L"");
    // The gate is still shut, so the 100 ms run out and the result is 258, the value of
    // WAIT_TIMEOUT, without the child bit.
    EXPECT_EQ(WaitForProcess(process, 100, false), 258);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(process, &flags)) << "258 must leave the handle open";
    gate.Open();
    // The same handle is waited on again, now to the end: the child's 3 comes back as 0x20000003.
    EXPECT_EQ(WaitForProcess(process, 0, false), 0x20000003);
}

TEST(WaitForProcess, TimedWaitWithFinishGives258NotStillActive) {
    ChildGate gate;
    HANDLE process = StartProcess(ChildCommand(L"wait " + gate.name + L" 0"), L"");
    // Keep our own handle to see the child is still running after the wrapper closed its own.
    HANDLE watch = nullptr;
    // The duplicate must be made before the wait, since `process` can't be used once the wait has
    // closed it.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &watch, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(WaitForProcess(process, 100, true), 258);
    // A zero timeout only polls: WAIT_TIMEOUT here means that the child has not ended.
    EXPECT_EQ(WaitForSingleObject(watch, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    gate.Open();
    EXPECT_EQ(WaitForSingleObject(watch, 10000), WAIT_OBJECT_0);
    CloseHandle(watch);
}

TEST(StartProcess, MissingProgramRaisesTheSystemText) {
    try {
        StartProcess(L"\"C:\\no such folder\\nothing.exe\"", L"");
        FAIL() << "no exception";
    } catch (const EProcessError& e) {
        // The folder and the file are both absent, so either system text is accepted. The loops
        // below cut trailing blanks, line breaks and full stops, because the exception's message
        // is expected without them.
        std::wstring expected = SystemText(ERROR_PATH_NOT_FOUND);
        std::wstring alternative = SystemText(ERROR_FILE_NOT_FOUND);
        while (!expected.empty() && (expected.back() <= L' ' || expected.back() == L'.')) expected.pop_back();
        while (!alternative.empty() && (alternative.back() <= L' ' || alternative.back() == L'.')) alternative.pop_back();
        EXPECT_TRUE(e.Message() == expected || e.Message() == alternative) << test::Narrow(e.Message());
        // If neither system text could be read, both would be empty and an empty message would
        // pass the comparison above.
        EXPECT_FALSE(e.Message().empty());
    }
}

// The child program itself exists, so the working folder is the only reason for the start to fail.
TEST(StartProcess, MissingWorkingFolderRaises) {
    EXPECT_THROW(StartProcess(ChildCommand(L"exit 0"), L"C:\\no such folder here"), EProcessError);
}

TEST(StartProcess, WorkingFolderReachesTheChild) {
    test::TempDir dir;
    std::wstring out = dir.File(L"cwd.txt");
    HANDLE process = StartProcess(ChildCommand(L"cwd \"" + out + L"\""), dir.Path());
    // The file is complete only after the child has ended, so a failed wait stops the test before
    // the read.
    ASSERT_EQ(WaitForProcess(process, 0, false), 0);
    std::string bytes = test::ReadFileBytes(out);
    // The child writes bare UTF-16 without a terminator, so the length comes from the byte count.
    std::wstring folder(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_EQ(CompareStringOrdinal(folder.c_str(), -1, dir.Path().c_str(), -1, TRUE), CSTR_EQUAL)
        << test::Narrow(folder);

    // An empty working folder lets the child inherit this process's current folder. The child
    // recreates the output file, so the path from the first run cannot remain in it.
    wchar_t own[MAX_PATH]{};
    GetCurrentDirectoryW(MAX_PATH, own);
    process = StartProcess(ChildCommand(L"cwd \"" + out + L"\""), L"");
    ASSERT_EQ(WaitForProcess(process, 0, false), 0);
    bytes = test::ReadFileBytes(out);
    folder.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_EQ(CompareStringOrdinal(folder.c_str(), -1, own, -1, TRUE), CSTR_EQUAL);
}

// The failure of the wait itself must come back as a plain Windows code, distinguishable from a
// child's exit code by the missing bit.
TEST(WaitForProcess, InvalidHandleGivesAWindowsCode) {
    std::int32_t result = WaitForProcess(nullptr, 0, false);
    EXPECT_FALSE(IsChildExitCode(result));
    EXPECT_EQ(result, static_cast<std::int32_t>(ERROR_INVALID_HANDLE));
}

// The untimed wait keeps the caller's windows alive: a message posted to a window before the
// wait is what lets the child end. While the wait runs, a second start is refused; a WM_QUIT
// taken from the queue is there again afterwards.
struct PumpState {
    // Borrowed from the test's ChildGate, which closes it.
    HANDLE gate = nullptr;
    bool handled = false;
    bool busyDuringWait = false;
    bool secondStartRefused = false;
};
// Leads the window procedure to the running test's state. While it is null, WM_APP goes to the
// default handling.
PumpState* pump = nullptr;

// Runs inside the outer wait when that wait dispatches the posted WM_APP. It tries a nested start,
// records the outcome, then sets the gate, which lets the child and so the outer wait end.
LRESULT CALLBACK PumpWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP && pump) {
        pump->handled = true;
        pump->busyDuringWait = ProcessWaitActive();
        try {
            HANDLE second = StartProcess(ChildCommand(L"exit 0"), L"");
            // Reached only if the second start was not refused; the child is then waited for and
            // `secondStartRefused` stays false.
            WaitForProcess(second, 0, false);
        } catch (const EProcessError&) {
            pump->secondStartRefused = true;
        }
        SetEvent(pump->gate);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WaitForProcess, UntimedWaitProcessesMessagesAndKeepsQuit) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PumpWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SchedPumpProbe";
    RegisterClassW(&wc);
    HWND window = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);

    ChildGate gate;
    PumpState state;
    state.gate = gate.event;
    pump = &state;
    HANDLE process = StartProcess(ChildCommand(L"wait " + gate.name + L" 0"), L"");
    PostMessageW(window, WM_APP, 0, 0);
    // WM_QUIT is delivered only when no posted message is left, so WM_APP is taken from the queue
    // first although both are pending.
    PostQuitMessage(7);
    EXPECT_FALSE(ProcessWaitActive());
    // Without message handling the child would give up after 20 s with 99, which would come back
    // as 0x20000063.
    EXPECT_EQ(WaitForProcess(process, 0, false), 0) << "the child ends only if the message was handled";
    pump = nullptr;
    EXPECT_TRUE(state.handled);
    EXPECT_TRUE(state.busyDuringWait);
    EXPECT_TRUE(state.secondStartRefused);
    EXPECT_FALSE(ProcessWaitActive());

    // Emptying the queue shows that the quit message survived with its exit code 7, and also keeps
    // it from reaching later tests.
    MSG msg{};
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(msg.wParam, 7u);
        }
    }
    EXPECT_TRUE(quit);
    DestroyWindow(window);
}

TEST(WaitForProcess, TimedWaitProcessesNoMessages) {
    ChildGate gate;
    HANDLE process = StartProcess(ChildCommand(L"wait " + gate.name + L" 0"), L"");
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 1, 0, 0);
    EXPECT_EQ(WaitForProcess(process, 100, false), 258);
    MSG msg{};
    // The thread message must still be in the queue, because a wait with a time limit leaves the
    // queue alone.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_APP + 1, WM_APP + 1, PM_REMOVE));
    gate.Open();
    EXPECT_EQ(WaitForProcess(process, 0, false), 0);
}

}  // namespace
