// Stand-in for the backup program "Corvex.exe" as the helpers see it. "instance" (default):
// holds the per-user mutex "Corvane-" + the user's SID and a top-level window of class
// "TInstanceManager" captioned "Corvane"; "mutex": the mutex only. Ends on WM_CLOSE or after
// two minutes, with exit code 0.
#include <windows.h>
// After windows.h, whose declarations it needs.
#include <sddl.h>

#include <string>

namespace {

constexpr DWORD kLifetimeMs = 120000;

std::wstring SidText() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    BYTE buffer[1024]{};
    DWORD size = 0;
    std::wstring text;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
        wchar_t* sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
            text = sid;
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return text;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool mutexOnly = argc > 1 && std::wstring(argv[1]) == L"mutex";
    HANDLE mutex = CreateMutexW(nullptr, TRUE, (L"Corvane-" + SidText()).c_str());
    if (!mutex) return 2;
    if (mutexOnly) {
        Sleep(kLifetimeMs);
        return 0;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TInstanceManager";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, L"TInstanceManager", L"Corvane", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    if (!window) return 3;
    SetTimer(window, 1, kLifetimeMs, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) DestroyWindow(window);
        DispatchMessageW(&msg);
    }
    return 0;
}
