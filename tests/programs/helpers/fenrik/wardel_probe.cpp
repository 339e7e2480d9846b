// Stand-in for Wardel's main window as Fenrik finds it: a top-level window of class "TfrmWardel"
// that registers "WardelForce" and appends each such message to the log file named by its first
// argument ("WardelForce <wParam> <lParam> <ms since start>"). Ends on WM_CLOSE or after a minute.
#include <windows.h>

#include <string>

namespace {

std::wstring logFile;
UINT forceMessage = 0;
DWORD startTick = 0;

void Append(const std::wstring& line) {
    HANDLE file = CreateFileW(logFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string text(line.begin(), line.end());
    text += "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == forceMessage && forceMessage != 0) {
        Append(L"WardelForce " + std::to_wstring(wp) + L" " + std::to_wstring(lp) + L" " +
               std::to_wstring(GetTickCount() - startTick));
        return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    logFile = argv[1];
    startTick = GetTickCount();
    forceMessage = RegisterWindowMessageW(L"WardelForce");
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TfrmWardel";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, L"TfrmWardel", L"Wardel", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    if (!window) return 3;
    Append(L"ready");
    SetTimer(window, 1, 60000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) DestroyWindow(window);
        DispatchMessageW(&msg);
    }
    return 0;
}
