// The Windows side of scripts/release-check: it waits for a program's window and closes it as a
// user would, and stands in for a running backup program. Built by that script alone, so that
// nothing of it enters the release build.
//   release_probe wait TEXT SECONDS     waits for a shown top-level window whose title (or one of
//                                       whose controls) holds TEXT; 1 when none came in time
//   release_probe close TEXT SECONDS    the same, then posts WM_CLOSE to that top-level window
//   release_probe gone TEXT SECONDS     waits until no shown window holds TEXT; 1 when one still does
//   release_probe list                  the shown top-level windows ("class | title") and their texts
//   release_probe backup-program        holds the backup program's mutex and window until ended
#include <windows.h>
#include <sddl.h>
#include <stdio.h>
#include <wchar.h>

typedef struct {
    const wchar_t* part;
    HWND found;
} Search;

static BOOL HasText(HWND wnd, const wchar_t* part) {
    wchar_t text[512];
    return GetWindowTextW(wnd, text, 512) && wcsstr(text, part);
}

static BOOL CALLBACK FindControlText(HWND child, LPARAM param) {
    Search* search = (Search*)param;
    if (!IsWindowVisible(child) || !HasText(child, search->part)) return TRUE;
    search->found = child;
    return FALSE;
}

// A shown top-level window whose title, or the text of one of its shown controls (a message's
// text), contains the part.
static BOOL CALLBACK FindShown(HWND wnd, LPARAM param) {
    Search* search = (Search*)param;
    if (!IsWindowVisible(wnd)) return TRUE;
    if (!HasText(wnd, search->part)) {
        EnumChildWindows(wnd, FindControlText, param);
        if (!search->found) return TRUE;
    }
    search->found = wnd;
    return FALSE;
}

static BOOL CALLBACK PrintControlText(HWND child, LPARAM param) {
    (void)param;
    wchar_t text[512] = L"";
    if (IsWindowVisible(child) && GetWindowTextW(child, text, 512)) wprintf(L"      %ls\n", text);
    return TRUE;
}

// Each shown window with the texts of its controls (what a message says).
static BOOL CALLBACK PrintShown(HWND wnd, LPARAM param) {
    wchar_t title[512] = L"", cls[256] = L"";
    if (!IsWindowVisible(wnd)) return TRUE;
    GetWindowTextW(wnd, title, 512);
    GetClassNameW(wnd, cls, 256);
    wprintf(L"  %ls | %ls\n", cls, title);
    EnumChildWindows(wnd, PrintControlText, param);
    return TRUE;
}

static int ListShown(void) {
    EnumWindows(PrintShown, 0);
    fflush(stdout);
    return 0;
}

static int WaitUntilShown(const wchar_t* part, int seconds, BOOL close) {
    for (int waited = 0; waited <= seconds * 10; ++waited) {
        Search search = {part, NULL};
        EnumWindows(FindShown, (LPARAM)&search);
        if (search.found) {
            wchar_t title[512] = L"", cls[256] = L"";
            GetWindowTextW(search.found, title, 512);
            GetClassNameW(search.found, cls, 256);
            if (close) {
                // A moment for the window to take its first input, as a user's click would come.
                Sleep(300);
                PostMessageW(search.found, WM_CLOSE, 0, 0);
            }
            wprintf(L"%ls: %ls | %ls\n", close ? L"shown and closed" : L"shown", cls, title);
            fflush(stdout);
            return 0;
        }
        Sleep(100);
    }
    wprintf(L"no window showing \"%ls\" within %d s; shown:\n", part, seconds);
    return ListShown() + 1;
}

static int WaitUntilGone(const wchar_t* part, int seconds) {
    for (int waited = 0; waited <= seconds * 10; ++waited) {
        Search search = {part, NULL};
        EnumWindows(FindShown, (LPARAM)&search);
        if (!search.found) return 0;
        Sleep(100);
    }
    wprintf(L"a window showing \"%ls\" is still there after %d s\n", part, seconds);
    return 1;
}

// What the helpers find of a running backup program: its mutex "Corvane-<user SID>" and a
// window of class "TInstanceManager" titled "Corvane".
static int PoseAsBackupProgram(void) {
    HANDLE token;
    BYTE buffer[256];
    DWORD size = 0;
    LPWSTR sid = NULL;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 2;
    BOOL ok = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
              ConvertSidToStringSidW(((TOKEN_USER*)buffer)->User.Sid, &sid);
    CloseHandle(token);
    if (!ok) return 2;
    wchar_t name[256];
    swprintf(name, 256, L"Corvane-%ls", sid);
    LocalFree(sid);
    HANDLE mutex = CreateMutexW(NULL, TRUE, name);
    WNDCLASSW cls = {0};
    cls.lpfnWndProc = DefWindowProcW;
    cls.hInstance = GetModuleHandleW(NULL);
    cls.lpszClassName = L"TInstanceManager";
    if (!mutex || !RegisterClassW(&cls) ||
        !CreateWindowExW(0, cls.lpszClassName, L"Corvane", WS_POPUP, 0, 0, 0, 0, NULL, NULL, cls.hInstance, NULL))
        return 2;
    wprintf(L"running\n");
    fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && wcscmp(argv[1], L"wait") == 0) return WaitUntilShown(argv[2], _wtoi(argv[3]), FALSE);
    if (argc == 4 && wcscmp(argv[1], L"close") == 0) return WaitUntilShown(argv[2], _wtoi(argv[3]), TRUE);
    if (argc == 4 && wcscmp(argv[1], L"gone") == 0) return WaitUntilGone(argv[2], _wtoi(argv[3]));
    if (argc == 2 && wcscmp(argv[1], L"list") == 0) return ListShown();
    if (argc == 2 && wcscmp(argv[1], L"backup-program") == 0) return PoseAsBackupProgram();
    fwprintf(stderr, L"usage: release_probe wait|close|gone TEXT SECONDS | list | backup-program\n");
    return 2;
}
