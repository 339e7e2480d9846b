// Test program for Rebbo: appends "start <arguments>" to the log file named by its first
// argument; with REBBO_TARGET_HOLD set, waits for that named event, then appends "end".
#include <windows.h>

#include <string>

namespace {

void Append(const std::wstring& log, const std::wstring& line) {
    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::wstring text = line + L"\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

// The command line after the program's own (possibly quoted) name.
const wchar_t* Arguments() {
    const wchar_t* p = GetCommandLineW();
    bool quoted = false;
    for (; *p && (quoted || *p != L' '); ++p)
        if (*p == L'"') quoted = !quoted;
    while (*p == L' ') ++p;
    return p;
}

}  // namespace

int wmain() {
    std::wstring args = Arguments();
    std::wstring log = args.substr(0, args.find(L' '));
    Append(log, L"start " + args);
    wchar_t hold[256]{};
    DWORD n = GetEnvironmentVariableW(L"REBBO_TARGET_HOLD", hold, 256);
    if (n > 0 && n < 256) {
        HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, hold);
        if (event) {
            WaitForSingleObject(event, 60000);
            CloseHandle(event);
        }
        Append(log, L"end");
    }
    return 0;
}
