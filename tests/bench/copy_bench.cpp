// The copy engine's figures, measured inside the process (Wine's start is not counted):
//   copy_bench gzip SRC DEST PASSES    -> "gzip-seconds S": the best pass of a gzip file at the default level
//   copy_bench copy SRC DEST PASSES [BUFSIZE] -> "copy-seconds S": the best pass of a plain copy
//   copy_bench many SRCDIR DESTDIR     -> "many-seconds S": every file of SRCDIR copied, one worker each
// Every mode also prints "peak-mib M", the process's peak working set, and ends with 1 on a failed job.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/threads/Thread.h"
#include "suite/fileengine/gzip/GZipThread.h"
#include "tests/bench/BenchClock.h"

namespace {

std::int32_t kBufSize = 1 << 20;

// Runs one worker as the programs do: polls with messages flowing, sleeping `sleepMs` between.
bool Run(TCopyThread& worker, DWORD sleepMs) {
    worker.Start();
    rtl::PollUntilDone(worker, sleepMs);
    if (worker.ErrorCode() != 0) std::fprintf(stderr, "job failed: 0x%x\n", static_cast<unsigned>(worker.ErrorCode()));
    return worker.ErrorCode() == 0;
}

double BestOf(int passes, const std::wstring& dest, const std::function<std::unique_ptr<TCopyThread>()>& make) {
    double best = 1e30;
    for (int i = 0; i < passes; ++i) {
        DeleteFileW(dest.c_str());
        auto worker = make();
        double start = Now();
        if (!Run(*worker, 10)) return -1;
        best = std::min(best, Now() - start);
    }
    return best;
}

std::vector<std::wstring> Files(const std::wstring& dir) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

void PrintPeak() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    std::printf("peak-mib %.1f\n", double(counters.PeakWorkingSetSize) / 1048576.0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    const std::wstring mode = argv[1], src = argv[2], dst = argv[3];
    const int passes = argc > 4 ? _wtoi(argv[4]) : 1;
    if (argc > 5) kBufSize = _wtoi(argv[5]);
    double seconds = -1;
    if (mode == L"gzip") {
        seconds = BestOf(passes, dst, [&] { return std::make_unique<TGZipThread>(src, dst, nullptr, kBufSize); });
        std::printf("gzip-seconds %.4f\n", seconds);
    } else if (mode == L"copy") {
        seconds = BestOf(passes, dst, [&] { return std::make_unique<TCopyThread>(src, dst, kBufSize); });
        std::printf("copy-seconds %.4f\n", seconds);
    } else if (mode == L"many") {
        auto names = Files(src);
        double start = Now();
        for (const auto& name : names) {
            // Small-file jobs poll every millisecond, as the file-by-file callers do.
            TCopyThread copy(src + L"\\" + name, dst + L"\\" + name, 65536);
            if (!Run(copy, 1)) return 1;
        }
        seconds = Now() - start;
        std::printf("many-seconds %.4f\nmany-files %zu\n", seconds, names.size());
    } else {
        return 2;
    }
    PrintPeak();
    return seconds < 0 ? 1 : 0;
}
