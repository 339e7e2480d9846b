// The combined copy thread against the engine's own writers on the same file, measured inside
// the process (Wine's start is not counted); passes alternate between the two sides:
//   readside_bench gzip SRC WORKDIR PASSES -> "ours S" (TWinCopyThread, coCompress) and
//                                           "anchor S" (TGZipThread)
//   readside_bench zip SRC WORKDIR PASSES  -> "ours S" (TWinCopyThread, coZipCompress + coCompress)
//                                           and "anchor S" (TZipWrite with one file)
// Both sides use Wardel's block size of 512 KiB. Ends with 1 on a failed job.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/runtime/threads/Thread.h"
#include "suite/fileengine/gzip/GZipThread.h"
#include "suite/fileengine/zip/ZipWrite.h"
#include "suite/fileengine/readside/copy/WinCopyThread.h"

namespace {

constexpr std::int32_t kBufSize = 0x80000;

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

bool Run(TCopyThread& worker) {
    worker.Start();
    rtl::PollUntilDone(worker, 1);
    return worker.ErrorCode() == 0;
}

// Seconds of one pass; negative when it failed.
double Time(const std::function<bool()>& pass) {
    const double start = Now();
    return pass() ? Now() - start : -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) return 2;
    const std::wstring mode = argv[1], src = argv[2], dir = argv[3];
    const int passes = _wtoi(argv[4]);
    const bool zip = mode == L"zip";
    const std::wstring ours = dir + (zip ? L"\\ours.zip" : L"\\ours.gz");
    const std::wstring anchor = dir + (zip ? L"\\anchor.zip" : L"\\anchor.gz");
    double bestOurs = 1e30, bestAnchor = 1e30;
    for (int i = 0; i < passes; ++i) {
        DeleteFileW(ours.c_str());
        DeleteFileW(anchor.c_str());
        const double o = Time([&] {
            TWinCopyThread copy(src, ours, nullptr,
                                zip ? CopyOptions({coZipCompress, coCompress, coOverwrite, coTimeStamp, coAttributes})
                                    : CopyOptions({coCompress, coOverwrite, coTimeStamp, coAttributes}),
                                true, kBufSize);
            return Run(copy);
        });
        const double a = Time([&] {
            if (!zip) {
                TGZipThread gz(src, anchor, nullptr, kBufSize);
                return Run(gz);
            }
            try {
                TZipWrite archive(anchor, dir, std::string(), 0, kBufSize);
                archive.AddFile(src, true);
                archive.WriteDirectory();
            } catch (const EZipError&) {
                return false;
            }
            return true;
        });
        if (o < 0 || a < 0) {
            std::fprintf(stderr, "a pass failed\n");
            return 1;
        }
        bestOurs = std::min(bestOurs, o);
        bestAnchor = std::min(bestAnchor, a);
    }
    std::printf("ours %.4f\nanchor %.4f\n", bestOurs, bestAnchor);
    return 0;
}
