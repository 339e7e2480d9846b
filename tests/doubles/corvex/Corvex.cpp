// Stand-in for the outside backup program "Corvex.exe", for end-to-end tests of the programs
// that write its task files, start it and read its exit code. A GUI-subsystem program with a
// version resource that never shows a window, whatever its options say.
//
// Environment (the child inherits it from the program under test):
//   CORVEX_JOURNAL   file to which each start appends one record (UTF-8); none when unset
//   CORVEX_SCENARIO  scenario file; without it the stand-in does the work the task asks for
//                    and ends with the result of that work
//
// Scenario file: lines "key=value" (UTF-8 or ANSI; blank lines and lines starting with "#"
// are skipped):
//   exit=<n>         end with this code whatever the work gave (decimal, or hexadecimal after
//                    "0x"; 256 or 0xC0000005 for abnormal ends)
//   started=<file>   created once this start's record is in the journal
//   sleep=<ms>       sleep before the work
//   waitfor=<file>   wait (at most 120 s) until this file exists, before the work
//   work=0           skip the backup or restore work
//   instance=window  hold, from the start, the per-user mutex "Corvane-" + the user's SID and
//                    a window of class "TInstanceManager" captioned "Corvane", as a running
//                    backup program does (the helpers end it through them); "mutex": the mutex
//                    only
//
// Work: each argument that is no option names a task file, done one after the other in command
// line order (a missing task file, or none at all, gives 1); the exit code is the first that is
// not 0. With the option /restore each is a restore task ([Restore] Source, DestDir, ClearDest,
// UnCompress 0 plain, 1 gzip files, 3 zip archives; any other UnCompress gives 6), otherwise
// a backup task: each enabled [DirNNN] (N < [Global] DirCount) is copied with its filters to
// Destination\<DriveId><drive letter>\<path below the drive> (DestMode 0), each file as
// "<name>.zip" (Compress 1, CompressAsZip 1), "<name>.gz" (Compress 1, CompressAsZip 0) or
// plain (Compress 0, or an extension in NoCompTypes); then [Global] BackupCount is counted up,
// LastBackup and "CorvexRun" are written, the file staying UTF-16 LE. Results: 2 destination
// not creatable, 3 no source folder, 4 a file not copied, 0 otherwise. A log with "Corvane -"
// and "  *** " lines goes to [Global] LogName (%taskname% replaced; a name without folder lies
// beside the task file).
//
// Journal record, one line per item, "<name><TAB><values separated by TAB>"; in values "%",
// TAB, CR, LF and other control characters are written as %XX:
//   start <pid>                  cmdline <GetCommandLineW as it came>
//   cwd <current folder>         arg <one per argument, split the suite's way>
//   task <task file, full path>  one per task file, in command-line order
//   taskbytes <the first task file's bytes in hexadecimal> (when readable)
//   ini <section> <key> <value>  every entry of the first task file, in file order
//   password <section> <key> <plain text>   [Global] Password, [Mail] Password and Encrypt
//                                           deciphered with the settings cipher ("!error" when
//                                           they do not decipher)
//   done <task file> <exit code> one per task file, once its work ended
//   result <exit code>           last line of the record
// tests/doubles/corvex/CorvexJournal.h reads it back.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/runtime/text/CommandLine.h"
#include "tests/doubles/corvex/CorvexWork.h"

namespace {

std::wstring Env(const wchar_t* name) {
    wchar_t buffer[32768];
    DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return n && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

bool IsOption(const std::wstring& arg) { return !arg.empty() && (arg[0] == L'/' || arg[0] == L'-'); }

bool HasOption(const std::vector<std::wstring>& args, const std::wstring& name) {
    for (const std::wstring& a : args)
        if (IsOption(a) && _wcsicmp(a.c_str() + 1, name.c_str()) == 0) return true;
    return false;
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[32768];
    DWORD n = GetFullPathNameW(path.c_str(), 32768, buffer, nullptr);
    return n && n < 32768 ? std::wstring(buffer, n) : path;
}

void WaitForFile(const std::wstring& path) {
    for (int i = 0; i < 2400 && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    corvex::Scenario scenario = corvex::ReadScenario(Env(L"CORVEX_SCENARIO"));
    if (!scenario.instance.empty()) corvex::HoldInstance(scenario.instance);
    corvex::Journal journal(Env(L"CORVEX_JOURNAL"));

    std::vector<std::wstring> args = rtl::ProgramArguments();
    journal.Line({L"start", std::to_wstring(GetCurrentProcessId())});
    journal.Line({L"cmdline", GetCommandLineW()});
    wchar_t cwd[MAX_PATH * 4];
    journal.Line({L"cwd", GetCurrentDirectoryW(MAX_PATH * 4, cwd) ? cwd : L""});
    std::vector<std::wstring> tasks;
    for (const std::wstring& a : args) {
        journal.Line({L"arg", a});
        if (!IsOption(a)) tasks.push_back(FullPath(a));
    }
    for (const std::wstring& task : tasks) journal.Line({L"task", task});
    if (!tasks.empty()) corvex::JournalTaskFile(journal, tasks.front());
    journal.Flush();
    if (!scenario.started.empty()) corvex::TouchFile(scenario.started);

    if (!scenario.waitFor.empty()) WaitForFile(scenario.waitFor);
    if (scenario.sleepMs > 0) Sleep(scenario.sleepMs);

    DWORD code = tasks.empty() ? 1 : 0;
    for (const std::wstring& task : tasks) {
        DWORD result = 0;
        if (GetFileAttributesW(task.c_str()) == INVALID_FILE_ATTRIBUTES)
            result = 1;
        else if (scenario.work)
            result = HasOption(args, L"restore") ? corvex::RunRestore(task) : corvex::RunBackup(task);
        journal.Line({L"done", task, std::to_wstring(result)});
        journal.Flush();
        if (code == 0) code = result;
    }
    if (scenario.hasExit) code = scenario.exitCode;

    journal.Line({L"result", std::to_wstring(code)});
    journal.Flush();
    return static_cast<int>(code);
}
