// Stands for a test program that fails on its own: the test runner's Wine wrapper must not start
// it again. Counts its starts in COUNTER-FILE, then by MODE:
//   every-other      ends with code 1 without printing at odd starts, prints and ends with 0 at even
//   abort            aborts without printing
//   print-then-fail  prints, then ends with 5
//   ok               prints the start and ends with 0
//   no-display       at its first start says, as a GUI test program does, that it has no display
//                    and ends with 9; then as ok
//   program-display  says, as a program does, that it has no display and ends with 9
// Usage: silent_start_tool COUNTER-FILE MODE [ignored...]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string_view>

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
    const std::wstring_view mode = argv[2];
    if (mode == L"every-other" && starts % 2 == 1) ExitProcess(1);
    if (mode == L"abort") std::abort();
    if (mode == L"print-then-fail") {
        std::printf("printed, then failed\n");
        return 5;
    }
    if ((mode == L"no-display" && starts == 1) || mode == L"program-display") {
        std::fprintf(stderr, "%s cannot show its window and ends: no usable display was found (cannot create a "
                     "window, system error 1400)\n", mode == L"no-display" ? "test program" : "kalvo");
        return 9;
    }
    std::printf("ran at start %d\n", starts);
    return 0;
}
