// Wardel's figures, measured inside the process:
//   wardel_bench SRCDIR DESTDIR -> "wardel-backup-seconds S": the backup thread on every file
//       of SRCDIR in one run; ends with 1 when a file was not backed up.
//   wardel_bench watch DIR RATE SECONDS -> the folder watch while a writer creates RATE files a
//       second for SECONDS: "watch-files N" written, "watch-seen N" of them reported,
//       "watch-overflows N" requests the system completed without the changes.
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "programs/wardel/BackupThread.h"
#include "programs/wardel/DirWatch.h"
#include "tests/bench/BenchClock.h"

namespace {

int Backup(const std::wstring& src, const std::wstring& dest) {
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

// Serves the watch's window until `until` (a performance-counter time).
void Pump(double until) {
    MSG msg;
    while (Now() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

int Watch(const std::wstring& dir, int rate, int seconds) {
    std::set<std::wstring> seen;
    int overflows = 0;
    TDirectoryWatch watch(1);
    watch.SetDirectory(dir);
    watch.SetBufferSize(kBusyWatchBufferUnits);  // as Wardel's own watches
    watch.OnNotify = [&](int, TWatchAction, const std::wstring& name) { seen.insert(name); };
    watch.OnError = [&](int, int code, const std::wstring&) { overflows += code == kWatchOverflow ? 1 : 0; };
    watch.Start();
    const int files = rate * seconds;
    std::thread writer([&] {
        // Each file at its own time, so a writer held up for a moment catches up.
        const double start = Now();
        for (int i = 0; i < files; ++i) {
            const double due = start + static_cast<double>(i) / rate;
            while (Now() < due) Sleep(1);
            HANDLE f = CreateFileW((dir + L"\\w" + std::to_wstring(i) + L".txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_ALWAYS, 0, nullptr);
            DWORD put = 0;
            WriteFile(f, "change", 6, &put, nullptr);
            CloseHandle(f);
        }
    });
    Pump(Now() + seconds + 0.5);
    writer.join();
    Pump(Now() + 3);
    watch.Stop();
    int reported = 0;
    for (int i = 0; i < files; ++i) reported += seen.count(L"w" + std::to_wstring(i) + L".txt") ? 1 : 0;
    std::printf("watch-files %d\nwatch-seen %d\nwatch-overflows %d\n", files, reported, overflows);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 5 && std::wstring(argv[1]) == L"watch") return Watch(argv[2], _wtoi(argv[3]), _wtoi(argv[4]));
    if (argc < 3) return 2;
    return Backup(argv[1], argv[2]);
}
