#pragma once
// A Quilmar installation of its own for one end-to-end test: the program folder with
// quilmar.exe and the backup program's stand-in, a mail client folder with profiles, a task
// folder, a backup folder, Quilmar's settings file, and the journals of the stand-in, the
// message seam and the power-action seam.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/doubles/corvex/CorvexJournal.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace test {

// One message the program would have shown: kind, title, text ("\n" for line breaks), answer.
struct ShownMessage {
    std::wstring kind, title, text;
};

class QuilmarFixture {
public:
    QuilmarFixture();

    enum class BackupProgram { StandIn, NotAProgram, Missing };
    void InstallBackupProgram(BackupProgram kind);

    // Adds a profile folder below the mail client folder ("Profiles/<folder>") with "prefs.js",
    // a mail file and calendar data; returns its full path.
    std::wstring AddProfileFolder(const std::wstring& folder);
    // Writes "profiles.ini" as the given bytes.
    void WriteProfilesIni(const std::string& bytes);
    // One relative profile per (key, folder), the first the default, as UTF-8 without BOM.
    void WriteProfiles(const std::vector<std::pair<std::wstring, std::wstring>>& profiles);

    // Quilmar's settings file with the backup folder and the profile the window uses.
    void WriteSettings(const std::wstring& profile);
    void WriteScenario(const std::string& text);

    // The command line: quilmar.exe, then `args`, then /ini and /taskdir for this fixture.
    std::wstring CommandLine(const std::wstring& args) const;
    std::map<std::wstring, std::wstring> Environment() const;
    // Runs Quilmar to its end; returns its exit code (-1 when it did not end in time).
    long long Run(const std::wstring& args);

    std::vector<corvex::Start> Starts() const { return corvex::ReadJournal(corvexJournal); }
    std::vector<ShownMessage> Messages() const;
    std::vector<std::string> PowerActions() const;

    // The files below `dir`, relative, sorted.
    static std::vector<std::wstring> ListFiles(const std::wstring& dir);

    TempDir dir;
    std::wstring programDir, mailClientDir, taskDir, backupDir, settingsFile;
    std::wstring corvexJournal, corvexScenario, messageJournal, powerJournal;
};

// The top-level visible windows of a process.
std::vector<HWND> VisibleWindowsOf(DWORD processId);
// Waits until `condition` holds (checked every 50 ms); false after `timeoutMs`.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs);

}  // namespace test
