// Stand-in for the setup's uninstaller: records that it was started by creating the file of its
// own path + ".started", then ends.
#include <windows.h>

int wmain() {
    wchar_t path[MAX_PATH + 16]{};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 2;
    lstrcatW(path, L".started");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    CloseHandle(file);
    return 0;
}
