#pragma once
// Lunsett's groups of backup task files with their accounts and start options, its error-mail
// settings, and how both are kept in "Lunsett.ini".
#include <windows.h>  // before the fields: PlaySound is a macro there

#include <string>
#include <vector>

#include "platform/runtime/files/MemIniFile.h"

namespace lunsett {

// One group of task files run under one account.
struct TTaskProperties {
    struct Task {
        std::wstring file;
        bool enabled = true;
    };

    explicit TTaskProperties(std::wstring desc) : Desc(std::move(desc)) {}
    void Reset();
    void ClearTasks() { Tasks.clear(); }
    int AddTask(const std::wstring& fileName, bool enabled);
    bool IsChecked(int index) const { return Tasks[static_cast<size_t>(index)].enabled; }
    void RemoveTask(int index) { Tasks.erase(Tasks.begin() + index); }

    std::wstring Desc, User, Pwd, AltLogDir;
    bool PwdPrompt = true, NoSplash = false, PlaySound = false, ParProc = false, RunAs = false;
    int Index = 0, Delay = 5, StartDelay = 0, Status = 1;
    std::vector<Task> Tasks;
    // Task files named in the settings file that were gone when it was read; an unattended run
    // reports them instead of leaving them out unnoticed.
    std::vector<std::wstring> Missing;
};

// The error mail's settings (Lunsett's own record).
struct TMailData {
    std::wstring SMTP, Username, Password, Sender, ReplyTo, Recipients, Subject;
    int Port = 25;
    int SecureMode = 0;  // ordinal of TSecTransfer
    bool WriteLog = false, Enabled = false;
};

TMailData DefaultMailData();

// "Task" + index with at least two digits.
std::wstring GroupSection(int index);

struct TStarterSettings {
    std::vector<TTaskProperties> groups;
    TMailData mail = DefaultMailData();
    std::wstring lastTask, lastDir;
    // The main window's place (CW_USEDEFAULT when none was saved) and its client size, which
    // is written but not read back.
    int top = CW_USEDEFAULT, left = CW_USEDEFAULT;
    int height = 0, width = 0;
};

// Reads the settings; passwords that cannot be deciphered read as empty.
TStarterSettings ReadStarterSettings(const rtl::MemIniFile& ini);
// Writes them; group sections of an earlier save beyond the current count are removed, so a
// deleted group leaves no account behind. Raises ESettingPasswordError for a password that
// cannot be stored unchanged and ESettingKeyError in a build without a key, both before `ini`
// is changed at all.
void WriteStarterSettings(rtl::MemIniFile& ini, const TStarterSettings& settings);

// Index of the group named `name` (case-insensitive, first match); -1 when none.
int FindGroup(const std::vector<TTaskProperties>& groups, const std::wstring& name);

}  // namespace lunsett
