/*
 * Lays out a private folder tree, runs lunsett.exe in it and reads back what the run left. The
 * constructor fixes the paths and copies the two executables; Start then passes the journal and
 * scenario paths through the environment and the settings folder through /ini. What a run is to
 * find there has to be written before Start or Run. The readers open their file anew on each call,
 * so they show what has been written up to then.
 */
#include "tests/programs/lunsett/LunsettFixture.h"

#include <windows.h>

#include <sstream>

#include "suite/core/settings/IniFileUtils.h"

namespace test {
namespace {

// A missing file gives no lines instead of an error: a journal nobody has written to yet reads as
// no records.
std::vector<std::string> FileLines(const std::wstring& path) {
    return FileExists(path) ? Lines(ReadFileBytes(path)) : std::vector<std::string>{};
}

}  // namespace

LunsettFixture::LunsettFixture() {
    programDir = dir.Path() + L"\\Program Files\\Lunsett";
    settingsDir = dir.Path() + L"\\Settings";
    taskDir = dir.Path() + L"\\Task files";
    settingsFile = settingsDir + L"\\Lunsett.ini";
    logFile = settingsDir + L"\\Lunsett.log";
    corvexJournal = dir.File(L"corvex-journal.txt");
    corvexScenario = dir.File(L"corvex-scenario.txt");
    launcherJournal = dir.File(L"logon.txt");
    messageJournal = dir.File(L"messages.txt");
    powerJournal = dir.File(L"power.txt");
    // Parents come before their children, because CreateDirectoryW makes only the last folder of a
    // path.
    for (const std::wstring& d : {dir.Path() + L"\\Program Files", programDir, settingsDir, taskDir})
        CreateDirectoryW(d.c_str(), nullptr);
    CopyFileW((BinaryDir() + L"\\bin\\lunsett.exe").c_str(), (programDir + L"\\lunsett.exe").c_str(), FALSE);
    CopyFileW((BinaryDir() + L"\\tests\\corvex\\Corvex.exe").c_str(), (programDir + L"\\Corvex.exe").c_str(), FALSE);
    WriteScenario("work=0\n");
}

std::wstring LunsettFixture::AddTaskFile(const std::wstring& name) {
    std::wstring path = taskDir + L"\\" + name;
    WriteFileBytes(path, "[Global]\r\nDirCount=0\r\n");
    return path;
}

void LunsettFixture::WriteSettings(const lunsett::TStarterSettings& settings) {
    auto ini = TUnicodeIniFile::CreateForWrite(settingsFile, false);
    lunsett::WriteStarterSettings(*ini, settings);
    ini->Commit();
}

void LunsettFixture::WriteScenario(const std::string& text) { WriteFileBytes(corvexScenario, text); }

void LunsettFixture::RemoveBackupProgram() { DeleteFileW((programDir + L"\\Corvex.exe").c_str()); }

// The temporary ChildProcess lives until the end of the full expression, so it outlasts the wait
// of up to two minutes.
long long LunsettFixture::Run(const std::wstring& args, const std::map<std::wstring, std::wstring>& extraEnv) {
    return Start(args, extraEnv)->Wait(120000);
}

std::unique_ptr<ChildProcess> LunsettFixture::Start(const std::wstring& args,
                                                    const std::map<std::wstring, std::wstring>& extraEnv) {
    std::map<std::wstring, std::wstring> env = {{L"CORVEX_JOURNAL", corvexJournal},
                                                {L"CORVEX_SCENARIO", corvexScenario},
                                                {L"LUNSETT_LOGON_JOURNAL", launcherJournal},
                                                {L"SUITE_MSG_JOURNAL", messageJournal},
                                                {L"SUITE_POWER_JOURNAL", powerJournal}};
    // The test's own values go in last and replace the defaults. A test that redirects
    // SUITE_MSG_JOURNAL this way has to read that file itself, as Messages() still reads
    // messageJournal.
    for (const auto& [k, v] : extraEnv) env[k] = v;
    // `args` goes in as it is, so an argument with blanks must bring its own quotes.
    return std::make_unique<ChildProcess>(L"\"" + programDir + L"\\lunsett.exe\" " + args + L" \"/ini:" + settingsDir + L"\\\"",
                                          env, dir.Path());
}

HWND FindTopWindow(DWORD pid, const std::function<bool(HWND)>& match) {
    struct Search {
        DWORD pid;
        const std::function<bool(HWND)>& match;
        HWND found = nullptr;
    } search{pid, match};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            // Process and visibility are checked first, so `match` sees only visible windows of
            // `pid`. TRUE goes on to the next window, FALSE below ends the search.
            if (owner != s->pid || !IsWindowVisible(w) || !s->match(w)) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindTopWindowOfClass(DWORD pid, const std::wstring& className) {
    return FindTopWindow(pid, [&](HWND w) {
        wchar_t cls[128];
        // The length is tested first because `cls` is not filled when the call fails.
        return GetClassNameW(w, cls, 128) && className == cls;
    });
}

bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs) {
    // Only the sleeps count towards the limit, not the time `pred` takes. With 100 ms it is asked
    // at 0 and 50 and once more after the loop, which catches a change during the last sleep; with
    // 0 it is asked once.
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        if (pred()) return true;
        Sleep(50);
    }
    return pred();
}

void Flush(HWND wnd) {
    DWORD_PTR r;
    // A window that does not answer costs up to 10 seconds a round, and the caller is not told.
    for (int i = 0; i < 2; ++i) SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &r);
}

std::string LunsettFixture::LogBytes() const { return FileExists(logFile) ? ReadFileBytes(logFile) : std::string(); }
std::vector<std::string> LunsettFixture::LogLines() const { return FileLines(logFile); }
std::vector<std::string> LunsettFixture::LauncherLines() const { return FileLines(launcherJournal); }
std::vector<std::string> LunsettFixture::CorvexLines() const { return FileLines(corvexJournal); }
std::vector<std::string> LunsettFixture::PowerActions() const { return FileLines(powerJournal); }
std::vector<std::string> LunsettFixture::Messages() const { return FileLines(messageJournal); }

}  // namespace test
