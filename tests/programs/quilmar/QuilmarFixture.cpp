/*
 * Lays out a throwaway Quilmar installation in a temporary directory and runs quilmar.exe against
 * it, with switches and environment variables that point back into that directory. The constructor
 * fixes the paths and copies the binaries, and a test then adds profiles, settings and a scenario
 * before it starts the program. What happened comes back through journal files, which are parsed
 * here into messages and power actions. The free functions at the end poll for windows and
 * conditions while a program is still running.
 */
#include "tests/programs/quilmar/QuilmarFixture.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <sstream>

#include "suite/core/settings/IniFileUtils.h"

namespace test {
namespace {

// Creates missing parent folders too, so callers name just the deepest one. The result is not
// looked at, which lets a folder that already exists pass.
void MakeDirs(const std::wstring& dir) { SHCreateDirectoryExW(nullptr, dir.c_str(), nullptr); }

// `rel` is either empty or starts with a backslash, so root + rel is a valid path at every depth.
// With rel "\de\LC" and the name "a.mo", the entry pushed is "de\LC\a.mo": substr(1) drops the
// leading backslash. Folders are descended into but not listed themselves.
void ListInto(const std::wstring& root, const std::wstring& rel, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((root + rel + L"\\*").c_str(), &data);
    // A missing root ends here, so ListFiles returns an empty list for it.
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = rel.empty() ? name : rel.substr(1) + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListInto(root, rel + L"\\" + name, out);
        else
            out.push_back(path);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

}  // namespace

QuilmarFixture::QuilmarFixture() {
    programDir = dir.Path() + L"\\Program Files\\Quilmar";
    mailClientDir = dir.Path() + L"\\Thunderbird";
    taskDir = dir.Path() + L"\\Tasks";
    backupDir = dir.Path() + L"\\Backup";
    settingsFile = dir.Path() + L"\\Settings\\Quilmar.ini";
    corvexJournal = dir.File(L"corvex-journal.txt");
    corvexScenario = dir.File(L"corvex-scenario.txt");
    messageJournal = dir.File(L"messages.txt");
    powerJournal = dir.File(L"power.txt");
    // CopyFileW creates no folders, so these must exist before the copies below. backupDir is left
    // out: it is only a name until something creates it.
    for (const std::wstring& d : {programDir, mailClientDir + L"\\Profiles", taskDir, dir.Path() + L"\\Settings"}) MakeDirs(d);
    CopyFileW((BinaryDir() + L"\\bin\\quilmar.exe").c_str(), (programDir + L"\\quilmar.exe").c_str(), FALSE);
    // The text catalogues beside the program, for runs in another language.
    const std::wstring locale = BinaryDir() + L"\\bin\\locale";
    for (const std::wstring& file : ListFiles(locale)) {
        const std::wstring target = programDir + L"\\locale\\" + file;
        // ListFiles returns paths with subfolders, so the parent of each target is made first.
        MakeDirs(target.substr(0, target.rfind(L'\\')));
        CopyFileW((locale + L"\\" + file).c_str(), target.c_str(), FALSE);
    }
    InstallBackupProgram(BackupProgram::StandIn);
}

// The old file goes first, so a test may switch kinds at will; for Missing the deletion is all
// that happens.
void QuilmarFixture::InstallBackupProgram(BackupProgram kind) {
    std::wstring target = programDir + L"\\Corvex.exe";
    DeleteFileW(target.c_str());
    if (kind == BackupProgram::StandIn)
        CopyFileW((BinaryDir() + L"\\tests\\corvex\\Corvex.exe").c_str(), target.c_str(), FALSE);
    else if (kind == BackupProgram::NotAProgram)
        WriteFileBytes(target, "This is not a program.\r\n");
}

std::wstring QuilmarFixture::AddProfileFolder(const std::wstring& folder) {
    std::wstring path = mailClientDir + L"\\Profiles\\" + folder;
    MakeDirs(path + L"\\mail\\Local Folders");
    MakeDirs(path + L"\\calendar-data");
    WriteFileBytes(path + L"\\prefs.js", "user_pref(\"mail.server.server1.name\", \"Local Folders\");\n");
    WriteFileBytes(path + L"\\mail\\Local Folders\\Inbox", "From - Mon Jan 01 00:00:00 2024\r\nSubject: hello\r\n\r\nbody\r\n");
    WriteFileBytes(path + L"\\calendar-data\\local.sqlite", "calendar");
    WriteFileBytes(path + L"\\parent.lock", "");
    return path;
}

void QuilmarFixture::WriteProfilesIni(const std::string& bytes) { WriteFileBytes(mailClientDir + L"\\profiles.ini", bytes); }

// Creates the folders as well as the list. The pair ("default", "x.default") in first place
// becomes [Profile0] with Name=default, Path=Profiles/x.default and Default=1; later entries get
// no Default line. An empty list leaves just the [General] section.
void QuilmarFixture::WriteProfiles(const std::vector<std::pair<std::wstring, std::wstring>>& profiles) {
    std::string text = "[General]\r\nStartWithLastProfile=1\r\n\r\n";
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        AddProfileFolder(profiles[i].second);
        text += "[Profile" + std::to_string(i) + "]\r\nName=" + Narrow(profiles[i].first) +
                "\r\nIsRelative=1\r\nPath=Profiles/" + Narrow(profiles[i].second) + "\r\n" + (i == 0 ? "Default=1\r\n" : "") +
                "\r\n";
    }
    WriteProfilesIni(text);
}

void QuilmarFixture::WriteSettings(const std::wstring& profile) {
    auto ini = TUnicodeIniFile::CreateForWrite(settingsFile, true);
    ini->WriteString(L"Config", L"BackupDirectory", backupDir);
    ini->WriteString(L"Config", L"MailProfile", profile);
    ini->Commit();
}

void QuilmarFixture::WriteScenario(const std::string& text) { WriteFileBytes(corvexScenario, text); }

// The program path contains a space ("Program Files"), and the temporary directory may too, so the
// program and both switches are quoted as a whole. `args` goes in as it is; a caller quotes its
// own parts.
std::wstring QuilmarFixture::CommandLine(const std::wstring& args) const {
    return L"\"" + programDir + L"\\quilmar.exe\" " + args + L" \"/ini:" + settingsFile + L"\" \"/taskdir:" + taskDir + L"\"";
}

std::map<std::wstring, std::wstring> QuilmarFixture::Environment() const {
    return {{L"SUITE_QM_MAILCLIENT_DIR", mailClientDir},
            {L"CORVEX_JOURNAL", corvexJournal},
            {L"CORVEX_SCENARIO", corvexScenario},
            {L"SUITE_MSG_JOURNAL", messageJournal},
            {L"SUITE_POWER_JOURNAL", powerJournal}};
}

long long QuilmarFixture::Run(const std::wstring& args) {
    ChildProcess p(CommandLine(args), Environment(), dir.Path());
    return p.Wait(120000);
}

// No journal file counts as no messages. Each line is split at tabs into kind, title and text;
// further fields are ignored and a line with fewer than three is skipped.
std::vector<ShownMessage> QuilmarFixture::Messages() const {
    std::vector<ShownMessage> messages;
    if (!FileExists(messageJournal)) return messages;
    for (const std::string& line : Lines(ReadFileBytes(messageJournal))) {
        std::vector<std::wstring> f = SplitTabs(Widen(line));
        if (f.size() >= 3) messages.push_back({f[0], f[1], f[2]});
    }
    return messages;
}

std::vector<std::string> QuilmarFixture::PowerActions() const {
    if (!FileExists(powerJournal)) return {};
    return Lines(ReadFileBytes(powerJournal));
}

// The order in which Windows lists a folder depends on the file system; sorting lets tests compare
// the result with a fixed list.
std::vector<std::wstring> QuilmarFixture::ListFiles(const std::wstring& root) {
    std::vector<std::wstring> files;
    ListInto(root, L"", files);
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<HWND> VisibleWindowsOf(DWORD processId) {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{processId, {}};
    // A lambda used as a Windows callback cannot capture, so the search state travels through the
    // LPARAM. Returning TRUE keeps the enumeration going to the last window.
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid == s->pid && IsWindowVisible(hwnd)) s->found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The condition is tried before the clock, so one that already holds succeeds even with a timeout
// of 0. The unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is
// 0x20, or 32 ms.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
    return true;
}

}  // namespace test
