/*
 * Converts between the settings file and the group and mail records. Groups are stored by
 * position, in sections Task00, Task01 and so on, with their task files in numbered keys. Reading
 * is tolerant and fills gaps with defaults, whereas writing enciphers the passwords first and then
 * replaces the mail and group sections completely. Callers find a group by its description through
 * FindGroup, not by its section.
 */
#include "programs/lunsett/settings/LsGroups.h"

#include <windows.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "suite/core/settings/IniCounts.h"
#include "suite/fileengine/crypto/SettingPasswords.h"

namespace lunsett {
namespace {

bool FileExists(const std::wstring& path) {
    DWORD attr = sysfile::Attributes(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Pads to two digits but does not limit: 3 gives "03", 12 gives "12" and 100 gives "100". Reading
// and writing both build their names with it, so a change here would make existing files
// unreadable.
std::wstring TwoDigits(int n) { return n < 10 ? L"0" + std::to_wstring(n) : std::to_wstring(n); }

// A password that cannot be deciphered gives an empty string, so the rest of the group or mail
// settings still loads.
std::wstring ReadPassword(const rtl::MemIniFile& ini, const std::wstring& section) {
    std::wstring plain;
    return DecryptSettingPassword(ini.ReadString(section, L"Password", L""), plain) ? plain : std::wstring();
}

TTaskProperties ReadGroup(const rtl::MemIniFile& ini, const std::wstring& section, int index) {
    // Without a description the section name stands in, so the group can still be named on the
    // command line, for example as Task02.
    TTaskProperties g(ini.ReadString(section, L"Description", section));
    g.Index = index;
    g.AltLogDir = ini.ReadString(section, L"LogDirectory", L"");
    g.User = ini.ReadString(section, L"Username", L"");
    g.Pwd = ReadPassword(ini, section);
    g.PwdPrompt = ini.ReadBool(section, L"PasswordPrompt", true);
    g.NoSplash = ini.ReadBool(section, L"NoSplash", false);
    g.PlaySound = ini.ReadBool(section, L"PlaySound", true);
    g.ParProc = ini.ReadBool(section, L"Parallel", false);
    g.RunAs = ini.ReadBool(section, L"RunAs", false);
    g.StartDelay = ini.ReadInteger(section, L"StartDelay", 0);
    g.Delay = ini.ReadInteger(section, L"WaitTime", 5);
    g.Status = ini.ReadInteger(section, L"StatusWindow", 1);
    // The stored count is not taken as it stands; PresentEntryCount is also given a test for
    // whether a numbered key exists.
    const int count = PresentEntryCount(ini.ReadInteger(section, L"Count", 0), -1, [&](int j) {
        return ini.ValueExists(section, L"TaskFile" + TwoDigits(j));
    });
    for (int j = 0; j < count; ++j) {
        std::wstring file = ini.ReadString(section, L"TaskFile" + TwoDigits(j), L"");
        // Empty entries are skipped, so an index in Tasks may be lower than the number in the key.
        // The next save numbers the keys afresh without gaps.
        if (file.empty()) continue;
        // A leading # marks a disabled task and is not part of the path: "#D:\T\a.tsk" gives the
        // file "D:\T\a.tsk" with enabled false. WriteStarterSettings puts the mark back.
        bool enabled = file[0] != L'#';
        if (!enabled) file.erase(0, 1);
        if (FileExists(file))
            g.AddTask(file, enabled);
        else
            g.Missing.push_back(file);
    }
    return g;
}

}  // namespace

// Returns the account, the options and the task list to their starting values. Desc and Index
// stay, so the group keeps its name and place.
void TTaskProperties::Reset() {
    User.clear();
    Pwd.clear();
    AltLogDir.clear();
    PwdPrompt = true;
    NoSplash = PlaySound = ParProc = RunAs = false;
    Delay = 5;
    StartDelay = 0;
    Status = 1;
    Tasks.clear();
}

// Returns the position of the new task, valid for IsChecked and RemoveTask until an earlier task
// is removed and the later ones move down.
int TTaskProperties::AddTask(const std::wstring& fileName, bool enabled) {
    Tasks.push_back({fileName, enabled});
    return static_cast<int>(Tasks.size()) - 1;
}

TMailData DefaultMailData() { return TMailData{}; }

std::wstring GroupSection(int index) { return L"Task" + TwoDigits(index); }

int FindGroup(const std::vector<TTaskProperties>& groups, const std::wstring& name) {
    // The comparison is ordinal, so the result does not depend on the user's language: "night"
    // finds "Night" everywhere. With duplicate descriptions, only the first group can be reached
    // by name.
    for (size_t i = 0; i < groups.size(); ++i)
        if (CompareStringOrdinal(groups[i].Desc.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL)
            return static_cast<int>(i);
    return -1;
}

TStarterSettings ReadStarterSettings(const rtl::MemIniFile& ini) {
    TStarterSettings s;
    s.top = ini.ReadInteger(L"Config", L"Top", CW_USEDEFAULT);
    s.left = ini.ReadInteger(L"Config", L"Left", CW_USEDEFAULT);
    TMailData& m = s.mail;
    m.SMTP = ini.ReadString(L"Mail", L"SMTP", L"");
    m.Port = ini.ReadInteger(L"Mail", L"Port", 25);
    m.Username = ini.ReadString(L"Mail", L"Username", L"");
    m.Password = ReadPassword(ini, L"Mail");
    m.Sender = ini.ReadString(L"Mail", L"Sender", L"Lunsett");
    m.ReplyTo = ini.ReadString(L"Mail", L"ReplyTo", L"");
    m.Recipients = ini.ReadString(L"Mail", L"Recipients", L"");
    m.Subject = ini.ReadString(L"Mail", L"Subject", _(L"Lunsett error report"));
    m.SecureMode = ini.ReadInteger(L"Mail", L"UseTLS", 0);
    // The mail counts as enabled only with a server and at least some recipient text. Enabled=1
    // with empty Recipients reads as false, and SendMailOnErrors then does nothing.
    m.Enabled = ini.ReadBool(L"Mail", L"Enabled", false) && !m.SMTP.empty() && !m.Recipients.empty();
    s.lastTask = ini.ReadString(L"Config", L"LastTask", L"");
    s.lastDir = ini.ReadString(L"Config", L"LastDir", L"");
    const int count = PresentEntryCount(ini.ReadInteger(L"Config", L"TaskCount", 0), -1,
                                        [&](int i) { return ini.SectionExists(GroupSection(i)); });
    // The position in the vector equals the section number and is also stored as the group's
    // Index.
    for (int i = 0; i < count; ++i) s.groups.push_back(ReadGroup(ini, GroupSection(i), i));
    return s;
}

void WriteStarterSettings(rtl::MemIniFile& ini, const TStarterSettings& s) {
    // Every password is enciphered before anything is erased: one that cannot be stored raises
    // here, while the file's image still holds the whole of the last save.
    const std::wstring mailPassword = EncryptSettingPassword(s.mail.Password);
    std::vector<std::wstring> groupPasswords;
    // Filled in the order of the groups, as the loop below picks each password by the same index.
    for (const TTaskProperties& g : s.groups) groupPasswords.push_back(EncryptSettingPassword(g.Pwd));

    ini.EraseSection(L"Global");
    // The position is written only as a pair. Config is not erased as a section, so values skipped
    // here or for the size keep what an earlier save stored.
    if (s.top != CW_USEDEFAULT && s.left != CW_USEDEFAULT) {
        ini.WriteInteger(L"Config", L"Top", s.top);
        ini.WriteInteger(L"Config", L"Left", s.left);
    }
    if (s.height > 0 && s.width > 0) {
        ini.WriteInteger(L"Config", L"Height", s.height);
        ini.WriteInteger(L"Config", L"Width", s.width);
    }
    const TMailData& m = s.mail;
    ini.EraseSection(L"Mail");
    ini.WriteString(L"Mail", L"SMTP", m.SMTP);
    ini.WriteInteger(L"Mail", L"Port", m.Port);
    ini.WriteString(L"Mail", L"Username", m.Username);
    ini.WriteString(L"Mail", L"Password", mailPassword);
    ini.WriteString(L"Mail", L"Sender", m.Sender);
    ini.WriteString(L"Mail", L"ReplyTo", m.ReplyTo);
    ini.WriteString(L"Mail", L"Recipients", m.Recipients);
    ini.WriteString(L"Mail", L"Subject", m.Subject);
    ini.WriteInteger(L"Mail", L"UseTLS", m.SecureMode);
    ini.WriteBool(L"Mail", L"Enabled", m.Enabled);
    ini.WriteString(L"Config", L"LastTask", s.lastTask);
    ini.WriteString(L"Config", L"LastDir", s.lastDir);
    // Sections from this number upward belong to earlier, longer lists. After going from five
    // groups to three, Task03 and Task04 are erased at the end, and the search stops at the first
    // number without a section.
    const int count = static_cast<int>(s.groups.size());
    ini.WriteInteger(L"Config", L"TaskCount", count);
    for (int i = 0; i < count; ++i) {
        const TTaskProperties& g = s.groups[static_cast<size_t>(i)];
        const std::wstring section = GroupSection(i);
        // Erased first so that a shortened task list leaves no old keys: going from six files to
        // four would otherwise keep TaskFile04 and TaskFile05.
        ini.EraseSection(section);
        // An empty description is saved as the section name, the same substitute that ReadGroup
        // uses for a missing one.
        ini.WriteString(section, L"Description", g.Desc.empty() ? section : g.Desc);
        ini.WriteString(section, L"LogDirectory", g.AltLogDir);
        ini.WriteString(section, L"Username", g.User);
        ini.WriteString(section, L"Password", groupPasswords[static_cast<size_t>(i)]);
        // Without a stored password the prompt is always switched on in the file, whatever the
        // group says, so that the password can be asked for at the start.
        ini.WriteBool(section, L"PasswordPrompt", g.PwdPrompt || g.Pwd.empty());
        ini.WriteBool(section, L"NoSplash", g.NoSplash);
        ini.WriteBool(section, L"PlaySound", g.PlaySound);
        ini.WriteBool(section, L"Parallel", g.ParProc);
        ini.WriteBool(section, L"RunAs", g.RunAs);
        ini.WriteInteger(section, L"StartDelay", g.StartDelay);
        ini.WriteInteger(section, L"WaitTime", g.Delay);
        ini.WriteInteger(section, L"StatusWindow", g.Status);
        ini.WriteInteger(section, L"Count", static_cast<int>(g.Tasks.size()));
        for (size_t j = 0; j < g.Tasks.size(); ++j)
            ini.WriteString(section, L"TaskFile" + TwoDigits(static_cast<int>(j)),
                            (g.Tasks[j].enabled ? L"" : L"#") + g.Tasks[j].file);
    }
    // Sections of groups deleted since an earlier save would keep their accounts and passwords.
    for (int i = count; ini.SectionExists(GroupSection(i)); ++i) ini.EraseSection(GroupSection(i));
}

}  // namespace lunsett
