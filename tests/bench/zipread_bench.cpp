// The zip reader extracting the first entry of an archive to a file, measured inside the process
// (Wine's start is not counted):
//   zipread_bench ARCHIVE TARGET PASSWORD PASSES -> "ours S" (the best pass)
// PASSWORD "-" means none. Ends with 1 when an extract fails.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/runtime/text/Unicode.h"
#include "suite/fileengine/readside/unpack/ZipRead.h"
#include "tests/bench/BenchClock.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) return 2;
    const std::wstring archive = argv[1], target = argv[2], password = argv[3];
    const std::string pwd = password == L"-" ? std::string() : rtl::WideToUtf8(password);
    const int passes = _wtoi(argv[4]);
    double best = 1e30;
    for (int i = 0; i < passes; ++i) {
        DeleteFileW(target.c_str());
        const double start = Now();
        try {
            TZipRead reader(archive, pwd, pwd.empty() ? 0 : 3, 0);
            reader.ReadDirectory();
            reader.ExtractToFile(0, target, false);
        } catch (const EZipError& e) {
            std::fprintf(stderr, "extract failed: %s\n", rtl::WideToUtf8(e.Message()).c_str());
            return 1;
        }
        const double seconds = Now() - start;
        if (seconds < best) best = seconds;
    }
    std::printf("ours %.3f\n", best);
    return 0;
}
