#include "tests/programs/lunsett/LunsettTestFiles.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>

#include "platform/runtime/Exceptions.h"

namespace test {

LaunchJournals::LaunchJournals()
    : logon(dir.File(L"logon.txt")), corvex(dir.File(L"corvex.txt")),
      program(dir.Path() + L"\\My Tools\\File Manager.exe") {
    WriteFileBytes(dir.File(L"scenario.txt"), "work=0\n");
    _wputenv_s(L"LUNSETT_LOGON_JOURNAL", logon.c_str());
    _wputenv_s(L"CORVEX_JOURNAL", corvex.c_str());
    _wputenv_s(L"CORVEX_SCENARIO", dir.File(L"scenario.txt").c_str());
    CreateDirectoryW((dir.Path() + L"\\My Tools").c_str(), nullptr);
    CopyFileW((BinaryDir() + L"\\tests\\corvex\\Corvex.exe").c_str(), program.c_str(), FALSE);
}

LaunchJournals& SharedLaunchJournals() {
    static LaunchJournals journals;
    return journals;
}

void WriteUtf16File(const std::wstring& path, const std::wstring& text) {
    WriteFileBytes(path, Utf16File(text));
}

bool RaisesWhileHeld(const std::wstring& path, const std::function<void()>& load) {
    // Share mode 0 makes every other attempt to read or write the file fail until the handle is
    // closed.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) return false;
    bool raised = false;
    try {
        load();
    } catch (const rtl::Exception&) {
        raised = true;
    }
    CloseHandle(held);
    return raised;
}

std::vector<std::string> LogonRecords() {
    std::vector<std::string> lines;
    if (!FileExists(SharedLaunchJournals().logon)) return lines;
    std::istringstream in(ReadFileBytes(SharedLaunchJournals().logon));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<corvex::Start> WaitForStarts(size_t count) {
    // Waits at most 600 times 50 ms, about 30 seconds. On time-out the shorter list is returned,
    // so the caller has to check its size.
    for (int i = 0; i < 600; ++i) {
        auto starts = corvex::ReadJournal(SharedLaunchJournals().corvex);
        if (starts.size() >= count) return starts;
        Sleep(50);
    }
    return corvex::ReadJournal(SharedLaunchJournals().corvex);
}

}  // namespace test
