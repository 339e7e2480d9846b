// The running instance as the helpers find it: the per-user mutex "Corvane-" + the user's SID
// (the system's own text of it) and, for "window", a top-level window of class
// "TInstanceManager" captioned "Corvane", kept by a thread of its own so that it answers
// messages while the stand-in waits or works. Both last until the process ends.
#include <windows.h>
// After windows.h, whose declarations it needs.
#include <sddl.h>

#include <string>

#include "tests/doubles/corvex/CorvexWork.h"

namespace corvex {
namespace {

std::wstring UserSidText() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    BYTE buffer[1024]{};
    DWORD size = 0;
    std::wstring text;
    wchar_t* sid = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
        text = sid;
        LocalFree(sid);
    }
    CloseHandle(token);
    return text;
}

DWORD WINAPI WindowThread(LPVOID created) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TInstanceManager";
    RegisterClassW(&wc);
    CreateWindowExW(0, L"TInstanceManager", L"Corvane", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance,
                    nullptr);
    SetEvent(static_cast<HANDLE>(created));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

}  // namespace

void HoldInstance(const std::wstring& mode) {
    // Held (never closed) until the process ends, as the backup program holds it.
    CreateMutexW(nullptr, TRUE, (L"Corvane-" + UserSidText()).c_str());
    if (mode != L"window") return;
    HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, WindowThread, created, 0, nullptr);
    if (thread) {
        WaitForSingleObject(created, 10000);
        CloseHandle(thread);
    }
    CloseHandle(created);
}

}  // namespace corvex
