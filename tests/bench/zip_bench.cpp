// The zip writer's benchmark: writes one archive of a folder tree (every folder and file, files
// deflated) and prints the time the writer took and the process's peak memory.
// Usage: zip_bench ARCHIVE FOLDER [PASSWORD]
// Output: "seconds <s>", "entries <n>", "peak-working-set <bytes>", "peak-private <bytes>".
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "suite/fileengine/zip/ZipWrite.h"

namespace {

void AddTree(TZipWrite& zip, const std::wstring& folder, int& entries) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            zip.AddDir(path);
            ++entries;
            AddTree(zip, path, entries);
        } else {
            zip.AddFile(path, data, true);
            ++entries;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c < 128 ? c : '?');
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zip_bench ARCHIVE FOLDER [PASSWORD]\n");
        return 2;
    }
    std::string password = argc > 3 ? Narrow(argv[3]) : std::string();
    int entries = 0;
    auto start = std::chrono::steady_clock::now();
    try {
        TZipWrite zip(argv[1], argv[2], password, 3, 0);
        AddTree(zip, argv[2], entries);
        zip.WriteDirectory();
    } catch (const EZipError& e) {
        std::fprintf(stderr, "failed: %04X %s %s\n", e.ZipError(), Narrow(e.Message()).c_str(),
                     Narrow(e.SysErrorMsg()).c_str());
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    std::printf("seconds %.3f\nentries %d\npeak-working-set %llu\npeak-private %llu\n", seconds, entries,
                static_cast<unsigned long long>(counters.PeakWorkingSetSize),
                static_cast<unsigned long long>(counters.PeakPagefileUsage));
    return 0;
}
