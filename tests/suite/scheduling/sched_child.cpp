// A small console program the process tests start:
//   sched_child exit <code>          ends with that exit code (decimal or 0x hex)
//   sched_child wait <event> <code>  waits until the named event is set, then ends with <code>
//                                    (ends with 99 after 20 s so a broken test cannot hang)
//   sched_child cwd <file>           writes its current folder to <file> as UTF-16, ends with 0
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 98;
    std::wstring verb = argv[1];
    if (verb == L"exit") return static_cast<int>(std::wcstoul(argv[2], nullptr, 0));
    if (verb == L"wait" && argc >= 4) {
        HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
        if (!event) return 97;
        DWORD wait = WaitForSingleObject(event, 20000);
        CloseHandle(event);
        return wait == WAIT_OBJECT_0 ? static_cast<int>(std::wcstoul(argv[3], nullptr, 0)) : 99;
    }
    if (verb == L"cwd") {
        wchar_t folder[MAX_PATH]{};
        DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
        HANDLE file = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 96;
        DWORD written = 0;
        WriteFile(file, folder, length * sizeof(wchar_t), &written, nullptr);
        CloseHandle(file);
        return 0;
    }
    return 98;
}
