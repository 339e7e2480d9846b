// Stands for a test program that Wine loses while it starts: it ends with code 7 without
// printing anything until it has been started `times` times, then prints and ends with 0.
// Usage: silent_start_tool COUNTER-FILE TIMES [print-then-fail]
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    int starts = 0;
    if (FILE* f = _wfopen(argv[1], L"r")) {
        if (std::fscanf(f, "%d", &starts) != 1) starts = 0;
        std::fclose(f);
    }
    ++starts;
    if (FILE* f = _wfopen(argv[1], L"w")) {
        std::fprintf(f, "%d", starts);
        std::fclose(f);
    }
    if (argc > 3) {
        std::printf("printed, then failed\n");
        return 5;
    }
    if (starts < _wtoi(argv[2])) ExitProcess(7);
    std::printf("ran at start %d\n", starts);
    return 0;
}
