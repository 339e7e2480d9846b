// Runs Wardel's backup thread once, for checks by outside tools:
//   wardel_copy_tool SRCDIR DESTDIR COMPRESS NOCOMP RETAIN NAME...
// COMPRESS 0 none, 1 gzip, 2 zip; NOCOMP the comma list of extensions not to compress ("-" for
// none), RETAIN the number of older versions kept. Prints the log line of each name; ends with
// 1 when a name was not backed up.
#include <windows.h>

#include <cstdio>
#include <string>

#include "programs/wardel/BackupThread.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 7) return 2;
    TMatchList files;
    for (int i = 6; i < argc; ++i) files.Add(argv[i]);
    const std::wstring noComp = std::wstring(argv[4]) == L"-" ? L"" : argv[4];
    TBackupThread thread({1, L"tool.buj", std::wstring(argv[2]) + L"\\", argv[1], L"", noComp, _wtoi(argv[3]), _wtoi(argv[5])}, files);
    WaitForSingleObject(thread.DoneEvent(), INFINITE);
    int failed = 0;
    for (const TFileResult& r : thread.TakeResults()) {
        std::printf("%ls\n", r.Line.c_str());
        failed += r.Ok ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
