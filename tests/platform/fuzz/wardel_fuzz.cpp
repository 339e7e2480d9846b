// Wardel's reader of the backup program's task files for the fuzz harness: the check of a task
// and the load of a watched folder's settings from it.
#include <windows.h>

#include "programs/wardel/MonTask.h"
#include "tests/platform/fuzz/program_fuzz.h"

namespace {

void ReadTaskFile(const std::string& bytes, const std::wstring& work) {
    const std::wstring file = fuzz::Place(bytes, work, L"task.buj");
    rtl::StringList<int> sources;
    CheckTaskFile(file, &sources);
    CheckTaskFile(file, nullptr);
    // The seeds name "src" as their first source: relative to the case's folder.
    CreateDirectoryW((work + L"\\src").c_str(), nullptr);
    wchar_t previous[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, previous);
    SetCurrentDirectoryW(work.c_str());
    try {
        TMonTask task(file, L"src");
        LoadTaskSettings(task, L"", L"zip;7z", [](const std::wstring&) {});
    } catch (...) {
        SetCurrentDirectoryW(previous);
        throw;
    }
    SetCurrentDirectoryW(previous);
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return fuzz::Main(argc, argv, {{L".backup-task", ReadTaskFile}}); }
