// Holds the Wine session's desktop for a whole test run.
//
// Wine starts its desktop process from the first process that makes a window, and that process
// inherits the maker's output. Made by a test's program, it would hold the test's output pipe
// open, and ctest would wait for that test until the last window of the run had closed (the
// desktop ends only then). Started first by scripts/with-display, with its output on a file, the
// keeper makes that window itself and keeps the desktop for every test of the run.
#include <windows.h>

#include <cstdio>

int wmain() {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) return 1;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
