/*
 * Turns the program's arguments into a TQmOptions and works out the settings file's full name. The
 * parser goes through the words once: the first that is no option becomes the profile key, the
 * others run through a chain of tests. A word that matches none of them is ignored and the fields
 * keep their defaults. The ini value is stored as typed and needs ResolveSettingsFileName before
 * it can serve as a file name.
 */
#include "programs/quilmar/tasks/QmOptions.h"

#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/startup/CommandOptions.h"

namespace {

bool IsOptionWord(const std::wstring& w) { return !w.empty() && (w[0] == L'/' || w[0] == L'-'); }

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
}

// The integer the text begins with (up to its first blank); `def` when there is none.
int LeadingInt(const std::wstring& text, int def) {
    // The whole first word has to be a number: "12 min" gives 12, while "12min" and an empty text
    // give `def`.
    std::wstring t = text.substr(0, text.find(L' '));
    wchar_t* end = nullptr;
    long n = std::wcstol(t.c_str(), &end, 10);
    return (t.empty() || end == t.c_str() || *end != 0) ? def : static_cast<int>(n);
}

}  // namespace

TQmOptions ParseQmOptions(const std::vector<std::wstring>& args) {
    TQmOptions o;
    for (const std::wstring& arg : args) {
        if (!IsOptionWord(arg)) {
            if (o.MailProfile.empty()) o.MailProfile = arg;
            continue;
        }
        // `s` is filled from `word` again before each attempt and holds the value after a match,
        // so no test sees what an earlier one left in it.
        std::wstring word = arg.substr(1), s = word;
        // A colon marks a word that carries a value, so such a word is never taken for this plain
        // switch.
        if (word.find(L':') == std::wstring::npos && MatchOption(Lower(word), L"force")) {
            o.Force = true;
        } else if (ReadOptionValue(s = word, L"ini")) {
            o.IniGiven = true;
            o.IniName = s;
        } else if (ReadOptionValue(s = word, L"taskdir")) {
            o.JobDir = s;
        } else if (ReadOptionValue(s = word, L"backupdir")) {
            o.BuDir = s;
        } else if (ReadOptionValue(s = word, L"logmode")) {
            // A value that is no number gives 0, not the -1 of an absent option, so it still
            // counts as given.
            o.LogMode = LeadingInt(s, 0);
        } else if (ReadOptionValue(s = word, L"logdir")) {
            o.LogDir = AppendPathDelimiter(s);
        } else if (word.find(L':') == std::wstring::npos && MatchOption(Lower(word), L"dark")) {
            o.UseDarkMode = true;
        } else if (ReadOptionValue(s = word, L"exclude")) {
            o.ExcludedDirs = s;
        } else if (ReadOptionValue(s = word, L"end")) {
            std::wstring v = Lower(s);
            if (MatchOption(v, L"shutdown")) o.LogOffMode = TDownMode::dmShutdown;
            else if (MatchOption(v, L"lockdown")) {
                // The mode is the same as for "shutdown"; LockScreen alone tells the two apart.
                o.LogOffMode = TDownMode::dmShutdown;
                o.LockScreen = true;
            } else if (MatchOption(v, L"logoff")) o.LogOffMode = TDownMode::dmLogOff;
            else if (MatchOption(v, L"restart")) o.LogOffMode = TDownMode::dmRestart;
            else if (MatchOption(v, L"poweroff")) o.LogOffMode = TDownMode::dmPowerOff;
        } else if (ReadOptionValue(s = word, L"suspend")) {
            std::wstring v = Lower(s);
            if (MatchOption(v, L"standby")) o.SuspendMode = TSuspendMode::smStandby;
            else if (MatchOption(v, L"hibernate")) o.SuspendMode = TSuspendMode::smHibernate;
        } else if (ReadOptionValue(s = word, L"wait")) {
            o.WaitDelay = LeadingInt(s, 5);
        } else if (ReadOptionValue(s = word, L"prompt")) {
            std::wstring v = Lower(s);
            if (MatchOption(v, L"wait")) o.StatusPrompt = 0;
            else if (MatchOption(v, L"quiet")) o.StatusPrompt = 2;
            else if (MatchOption(v, L"error")) o.StatusPrompt = 3;
            else if (MatchOption(v, L"silent")) o.StatusPrompt = 4;
            else o.StatusPrompt = 1;
        }
    }
    return o;
}

std::wstring ResolveSettingsFileName(const std::wstring& value, const std::wstring& settingsDir,
                                     const std::wstring& prgName) {
    std::wstring v = ReplaceFolderPlaceholders(value);
    if (IsAbsolutePath(v)) {
        // "D:\Conf" has no extension and is taken for a folder, whereas "D:\Conf\my.cfg" is
        // returned as it stands.
        if ((!v.empty() && v.back() == L'\\') || ExtractExt(v).empty()) return AppendPathDelimiter(v) + prgName + L".ini";
        return v;
    }
    if (v.find(L'\\') == std::wstring::npos)
        return AppendPathDelimiter(settingsDir) + (v.find(L'.') == std::wstring::npos ? v + L".ini" : v);
    // Any extension but ".ini" is kept and extended here: "sub\a.txt" becomes "sub\a.txt.ini",
    // while a bare "a.txt" keeps its name above. The length test keeps the pointer from starting
    // before the text.
    if (v.size() < 4 || _wcsicmp(v.c_str() + v.size() - 4, L".ini") != 0) v += L".ini";
    return ExpandRelativePath(v);
}
