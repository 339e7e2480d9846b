// The zip reader measured inside the process (Wine's start is not counted):
//   zipread_bench ARCHIVE TARGET PASSWORD PASSES -> "ours S": the first entry extracted to a file,
//       the best pass. PASSWORD "-" means none.
//   zipread_bench extract ARCHIVE DESTDIR -> "ours-extract S": every entry extracted into the
//       folder under its name (a flat archive), one pass
//   zipread_bench compare ARCHIVE DESTDIR -> "ours-compare S": every entry compared with the file
//       of its name in the folder, one pass
// Ends with 1 when an extract or compare fails.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/runtime/text/Unicode.h"
#include "suite/fileengine/readside/unpack/ZipRead.h"
#include "tests/bench/BenchClock.h"

namespace {

int Fails(const EZipError& e) {
    std::fprintf(stderr, "zip reader failed: %s %s\n", rtl::WideToUtf8(e.Message()).c_str(),
                 rtl::WideToUtf8(e.SysErrorMsg()).c_str());
    return 1;
}

// Every entry of the archive through one reader, as the confirmation dialog takes them one by one.
int EveryEntry(const std::wstring& mode, const std::wstring& archive, const std::wstring& folder) {
    const double start = Now();
    try {
        TZipRead reader(archive, "", 0, 0);
        reader.ReadDirectory();
        for (int i = 0; i < static_cast<int>(reader.Directory().size()); ++i) {
            const std::wstring file = folder + L"\\" + reader.Filename(i);
            if (mode == L"extract")
                reader.ExtractToFile(i, file, false);
            else
                reader.CompareToFile(i, file);
        }
    } catch (const EZipError& e) {
        return Fails(e);
    }
    std::printf("ours-%s %.3f\n", rtl::WideToUtf8(mode).c_str(), Now() - start);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && (std::wstring(argv[1]) == L"extract" || std::wstring(argv[1]) == L"compare"))
        return EveryEntry(argv[1], argv[2], argv[3]);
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
            return Fails(e);
        }
        const double seconds = Now() - start;
        if (seconds < best) best = seconds;
    }
    std::printf("ours %.3f\n", best);
    return 0;
}
