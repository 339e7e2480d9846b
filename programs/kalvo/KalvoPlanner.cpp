/*
 * Collects the start-up state and decides whether the program runs one backup step or shows its
 * window. Init must run first: it finds the folders and the backup program, settles which settings
 * file applies, parses the command line and loads the schedules. CheckSchedule then looks up the
 * named schedule and hands it to RunScheduleStep with a context copied from that state. In a batch
 * logon it returns true even on failure, so the window does not open where nobody could see it.
 */
#include "programs/kalvo/KalvoPlanner.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/files/SystemFiles.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/ui/WinUtils.h"

namespace {

const wchar_t* const kConfig = L"Config";

// Both "/" and "-" mark an option, so a schedule whose name begins with either cannot be named on
// the command line.
bool IsOptionWord(const std::wstring& word) { return !word.empty() && (word[0] == L'/' || word[0] == L'-'); }

bool FileThere(const std::wstring& path) {
    const DWORD attr = sysfile::Attributes(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder and its parents; true when it exists afterwards.
bool MakeFolder(const std::wstring& dir) {
    const DWORD rc = sysfile::CreateDirTree(dir);
    const DWORD attr = sysfile::Attributes(dir);
    return (rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS) && attr != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Words without an option mark name the schedule, and the last one wins. Options not recognised
// here are collected in OtherOptions, each with a leading blank, for the backup step.
TKalvoOptions ParseKalvoOptions(const std::vector<std::wstring>& words) {
    TKalvoOptions o;
    for (const std::wstring& word : words) {
        if (!IsOptionWord(word)) {
            if (!word.empty()) o.SchedName = word;
            continue;
        }
        std::wstring s = word.substr(1);
        if (ReadOptionValue(s, L"ini")) {
            // The option's value is left in s, which is why s is a copy without the mark.
            o.IniFile = s;
        } else if (std::wstring v = s; ReadOptionValue(v, L"delay")) {
            // Text that is not a whole number from 0 up falls back to 5: "/delay:12" gives 12,
            // "/delay:12x" gives 5. The value is read into v, so s stays intact for the tests that
            // follow.
            wchar_t* end = nullptr;
            long n = std::wcstol(v.c_str(), &end, 10);
            o.Wait = v.empty() || *end || n < 0 ? 5 : static_cast<int>(n);
        } else if (MatchOption(s, L"interactive") && !s.empty()) {
            o.IntAct = true;
        } else if (MatchOption(s, L"dark") && !s.empty()) {
            o.UseDarkMode = true;
        } else {
            // A value with a blank must stay one word for the backup program.
            o.OtherOptions += L" " + MakeQuotedStr(word, L" ");
        }
    }
    return o;
}

// The order carries dependencies. JobDir gets its default before ReadSettings, which falls back on
// it, and IniName must be final before ReadSettings and before DefOptions quotes it.
void TKalvoPlanner::Init(const std::vector<std::wstring>& words) {
    std::wstring programFiles;
    GetBackupProgramFolders(AppPath, UserPath, programFiles);
    JobDir = UserPath + L"Corvex\\";
    FBatchLogon = IsBatchLogon();
    EventSource = EventSourceExists(kEventSource);
    CvPath = GetBackupProgramExePath();

    std::wstring settingsDir = AppendPathDelimiter(GetBackupProgramIniPath(AppPath));
    // Without a usable settings folder the file is looked for in AppPath.
    if (!MakeFolder(settingsDir)) settingsDir = AppendPathDelimiter(AppPath);
    IniName = settingsDir + L"Kalvo.ini";
    // Settings are migrated to the standard place, before a file named on the command line can
    // replace IniName. The second source is tried if the first call returns false.
    if (!MigrateUserSettingsFile(IniName)) MigrateOldSettingsFile(GetAppDataFolder(), IniName);

    const TKalvoOptions o = ParseKalvoOptions(words);
    SchedName = o.SchedName;
    OtherOptions = o.OtherOptions;
    Wait = o.Wait;
    IntAct = o.IntAct;
    UseDarkMode = o.UseDarkMode;
    if (!o.IniFile.empty()) {
        IniName = MakeFileName(AppPath, ReplaceFolderPlaceholders(o.IniFile), L"ini");
        UseAltIni = true;
    }
    ReadSettings();
    DefOptions = L" /hide /logmode:1";
    // Passes the alternative settings file on, so that shortcuts and tasks made with these options
    // use the same one.
    if (UseAltIni) DefOptions += CmdOptionStr(L"ini", IniName);
    Today = StepDayOf(rtl::Now());
}

void TKalvoPlanner::ReadSettings() {
    std::unique_ptr<TUnicodeIniFile> ini;
    try {
        ini = TUnicodeIniFile::CreateForRead(IniName);
    } catch (const rtl::Exception&) {
        // An unreadable file runs nothing; the window then starts empty.
        IniReadError = true;
        ini = TUnicodeIniFile::CreateForRead(L"");
    }
    // The default marks a position that was not stored; the window's constructor tests for it.
    Top = ini->ReadInteger(kConfig, L"Top", CW_USEDEFAULT);
    Left = ini->ReadInteger(kConfig, L"Left", CW_USEDEFAULT);
    JobDir = AppendPathDelimiter(ini->ReadString(kConfig, L"JobDir", JobDir));
    Schedules = ReadSchedules(*ini);
}

// True ends the program without its window. That is so once a step has been handed over, whatever
// its outcome, and for any failure in a batch logon. Otherwise false leads to the window, for
// instance when no schedule was named.
bool TKalvoPlanner::CheckSchedule() {
    const TPlannerReports reports = BatchReports();
    if (CvPath.empty())
        reports.Error(kEvProgramMissing, {}, SafeFormat(_(L"\"%s\" not found on this system!"), {L"Corvex.exe"}));
    const bool iniThere = FileThere(IniName) && !IniReadError;
    if (!FBatchLogon && !iniThere)
        ErrorDialog(PlainTextHint(mdtError, L"Corvane\r\n" + _(L"File") + L"\r\n\"" + IniName + L"\"\r\n" +
                                                _(L"not found!")));
    if (!iniThere || SchedName.empty()) {
        if (FBatchLogon) reports.Error(kEvNoSchedule, {SchedName, IniName}, L"");
        return FBatchLogon;
    }
    const int index = FindSchedule(Schedules, SchedName);
    if (index >= 0 && Schedules[index].Runnable()) {
        // Options given on the command line replace the defaults as a whole; they are not merged.
        if (OtherOptions.empty()) OtherOptions = DefOptions;
        TStepContext context;
        context.CvPath = CvPath;
        context.IniName = IniName;
        context.IntAct = IntAct;
        context.BatchLogon = FBatchLogon;
        context.EventSource = EventSource;
        context.Wait = Wait;
        context.Today = Today;
        RunScheduleStep(context, index, Schedules[index], OtherOptions);
        return true;
    }
    reports.Error(kEvNoSchedule, {SchedName, IniName}, SafeFormat(_(L"Schedule \"%s\" not found!"), {SchedName}));
    return FBatchLogon;
}
