// Wardel's backup thread on many small changed files, measured inside the process:
//   wardel_bench SRCDIR DESTDIR -> "wardel-backup-seconds S" (every file of SRCDIR, one run)
// Ends with 1 when a file was not backed up.
#include <windows.h>

#include <cstdio>
#include <string>

#include "programs/wardel/BackupThread.h"
#include "tests/bench/BenchClock.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::wstring src = argv[1], dest = argv[2];
    TMatchList files;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((src + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 1;
    do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.Add(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);

    int failed = 0;
    const double start = Now();
    {
        TBackupThread thread({1, L"bench.buj", dest + L"\\", src, L"", L"", 0, 0}, files);
        WaitForSingleObject(thread.DoneEvent(), INFINITE);
        for (const TFileResult& r : thread.TakeResults()) failed += r.Ok ? 0 : 1;
    }
    std::printf("wardel-backup-seconds %.3f\n", Now() - start);
    std::printf("wardel-backup-files %u\n", static_cast<unsigned>(files.Count()));
    return failed == 0 ? 0 : 1;
}
