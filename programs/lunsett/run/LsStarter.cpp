/*
 * Takes an unattended run from the command line to the final shutdown or suspend. The constructor
 * settles paths, options and settings once. CheckForce then works in a fixed order: end other
 * programs, lock the screen, run the groups, write the log, send the error mail, and last the end
 * or suspend action. LogList and ErrCount are the state these steps share: failures are added
 * there as they happen, and the log and the mail are made from them at the end. A failed step
 * raises the count without stopping the later ones.
 */
#include "programs/lunsett/run/LsStarter.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/Unicode.h"
#include "platform/win32/Handles.h"
#include "programs/lunsett/run/LsErrorMail.h"
#include "programs/lunsett/run/LsRun.h"
#include "programs/lunsett/run/LsTerminate.h"
#include "platform/ui/look/Font.h"
#include "suite/controls/viewer/PrinterSettingsIni.h"
#include "suite/controls/passwords/PwdDlg.h"
#include "suite/controls/messages/SelectDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/system/EndActions.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"

namespace lunsett {
namespace {

constexpr DWORD kPlannedReason = 0x80000000;
constexpr DWORD kLogRetryMs = 2000;
// The names as users and other programs know them, whatever the executable is called.
constexpr const wchar_t* kSettingsFile = L"Lunsett.ini";
constexpr const wchar_t* kRunLogFile = L"Lunsett.log";

// A leading backslash or a colon at any position counts, so "\\srv\bk" and "D:\bk" pass while
// "Corvex.exe" does not. No disk access is made, and an empty string is not absolute.
bool IsAbsolute(const std::wstring& s) { return (!s.empty() && s[0] == L'\\') || s.find(L':') != std::wstring::npos; }

// Falls back to the path as given when it cannot be resolved, so a non-empty path never turns into
// an empty one.
std::wstring FullPathOf(const std::wstring& path) {
    std::wstring full = rtl::FullPathName(path);
    return full.empty() ? path : full;
}

std::wstring NowText() { return rtl::DateTimeToStr(rtl::Now()); }

}  // namespace

TStarter::TStarter(const std::vector<std::wstring>& args) {
    GetBackupProgramFolders(AppPath, UserPath, ProgPath);
    InitProgramInfo(L"Lunsett", L" - Vers. 4.5", GetCopyrightText(), 0, 3, ProgVersName, ProgVersDate);
    CvPath = GetBackupProgramExePath();
    // Only a full path may be started under another account; a bare name would be looked up
    // in whatever folder is current.
    if (!CvPath.empty() && !IsAbsolute(CvPath)) CvPath.clear();
    // The options have to be parsed before ResolveFiles, which depends on IniGiven and IniName,
    // and the settings can be read only once that call has set the member IniName.
    Options = ParseLsOptions(args);
    ConfigList = Options.ConfigList;
    ResolveFiles();
    // If reading fails, Settings keeps its defaults with no groups. A forced run then still goes
    // ahead after the message and logs each name in ConfigList as an unknown group.
    try {
        Settings = ReadStarterSettings(*TUnicodeIniFile::CreateForRead(IniName));
    } catch (const rtl::Exception& e) {
        ErrorDialog(e.Message());
    }
}

void TStarter::ResolveFiles() {
    std::wstring settingsDir = AppendPathDelimiter(GetBackupProgramIniPath(AppPath));
    // When the settings folder cannot be created, the files are placed directly in AppPath
    // instead.
    if (!ForceDirectories(settingsDir)) settingsDir = AppendPathDelimiter(AppPath);
    IniName = settingsDir + kSettingsFile;
    BackupSettingsDir = settingsDir;
    // Migration concerns the default file only; a file named on the command line is taken as it
    // is. The older location is tried just when the first migration returns false.
    if (!Options.IniGiven && !MigrateUserSettingsFile(IniName)) MigrateOldSettingsFile(GetAppDataFolder(), IniName);
    if (Options.IniGiven) {
        std::wstring value = ReplaceFolderPlaceholders(Options.IniName);
        if (IsAbsolute(value)) {
            value = FullPathOf(value);
            // A trailing backslash or a missing extension marks a folder: "D:\Cfg" becomes
            // "D:\Cfg\Lunsett.ini", while "D:\Cfg\night.ini" stays as it is. A folder with a dot
            // in its name therefore needs the trailing backslash.
            if (value.back() == L'\\' || ExtractExt(value).empty()) value = AppendPathDelimiter(value) + kSettingsFile;
            IniName = value;
            AIniPath = AppendPathDelimiter(rtl::ExtractFilePath(value));
            BackupSettingsDir = AIniPath;
        } else {
            // A relative name is looked up under AppPath, not the current folder: "night" gives
            // night.ini there, and "night.cfg" keeps its extension. AIniPath and the backup
            // settings folder are left alone in this case.
            IniName = AppendPathDelimiter(AppPath) + value + (value.find(L'.') == std::wstring::npos ? L".ini" : L"");
        }
    }
    // Derived from the final IniName, so the log lies beside whichever settings file is in use:
    // "D:\Cfg\night.ini" logs to "D:\Cfg\Lunsett.log".
    LogName = rtl::ExtractFilePath(IniName) + kRunLogFile;
    BackupIniName = BackupSettingsDir + L"Corvex.ini";
    SuiteSettings.PrinterSettings = LoadPrinterSettings(BackupIniName, L"Printer");
}

bool TStarter::AskPassword(const TTaskProperties& g, std::wstring& password) {
    TPasswordDialog dialog;
    int enc = 0;
    std::wstring prompt = SafeFormat(_(L"Enter the password for user \"%s\"\r\nto start the the backups of group \"%s\""),
                                     {g.User, g.Desc});
    return dialog.Execute(POINT{-1, 0}, _(L"Start Corvane under different user account"), prompt, false, false,
                          password, enc) == IDOK;
}

// Works through a copy of ConfigList, because ReadNextItem takes the names off the front. The run
// object gets pointers to LogList and ErrCount, so what it reports lands between the lines added
// here, in the order it happened.
void TStarter::RunGroups() {
    TGroupRun run;
    run.CvPath = CvPath;
    run.AIniPath = AIniPath;
    run.LogList = &LogList;
    run.ErrCount = &ErrCount;
    run.AskPassword = [this](const TTaskProperties& g, std::wstring& pwd) { return AskPassword(g, pwd); };
    std::wstring list = ConfigList;
    // The test comes last, so an empty list still makes one pass and leaves an unknown group line
    // in the log instead of ending silently. The continue below jumps to this test, so one wrong
    // name does not hold up the groups after it.
    do {
        std::wstring name = ReadNextItem(list, L',');
        int index = FindGroup(Settings.groups, name);
        if (index < 0) {
            LogList.push_back(L"  *** " + _(L"Unknown group: ") + name);
            ++ErrCount;
            continue;
        }
        const TTaskProperties& g = Settings.groups[static_cast<size_t>(index)];
        LogList.push_back(L"  ->  " + _(L"Backup group:") + L" " + g.Desc + L" - " + _(L"User name: ") + g.User);
        // A cancel ends the whole list, not just this group, and is logged without raising
        // ErrCount, so by itself it causes no error mail.
        if (!run.RunTaskGroup(g, false)) {
            LogList.push_back(L"  *** " + _(L"Canceled by user"));
            break;
        }
    } while (!list.empty());
}

void TStarter::AddEndLines() {
    LogList.push_back(L"  ==> " + _(L"End") + L": " + NowText());
    const TDownMode mode = Options.LogOffMode;
    if (mode == TDownMode::dmShutdown)
        LogList.push_back(L"  ==> " + _(L"The system will be shut down!"));
    else if (mode == TDownMode::dmRestart)
        LogList.push_back(L"  ==> " + _(L"The system will be restarted!"));
    else if (mode == TDownMode::dmLogOff)
        LogList.push_back(L"  ==> " + _(L"The user will be logged off!"));
    // Only a run that ends without an end action suspends; power-off shuts down and says nothing.
    else if (mode == TDownMode::dmNone && Options.SuspendMode == TSuspendMode::smStandby)
        LogList.push_back(L"  ==> " + _(L"The system will enter the standby state!"));
    else if (mode == TDownMode::dmNone && Options.SuspendMode == TSuspendMode::smHibernate)
        LogList.push_back(L"  ==> " + _(L"The system will enter the hibernate state!"));
}

bool AppendRunLog(const std::wstring& fileName, const std::vector<std::wstring>& lines,
                  const std::function<void()>& pause) {
    w32::Handle file;
    for (int attempt = 0; attempt < 2 && !file; ++attempt) {
        // FILE_APPEND_DATA alone makes every write go to the end of the file, and OPEN_ALWAYS
        // creates it for the first run. Others may read meanwhile but not write, so a second
        // writer fails to open it, which is what the retry is for.
        file.Reset(sysfile::Open(fileName, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS));
        if (!file && pause) pause();
    }
    if (!file) return false;
    std::wstring text;
    for (const std::wstring& line : lines) text += line + L"\r\n";
    text += L"\r\n";
    const std::string bytes = rtl::WideToCodePage(text, CP_ACP);
    DWORD written = 0;
    // A short write also counts as failure; the comparison is in bytes of the converted text, not
    // in characters.
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// The result is dropped on purpose of order: without a log the run still goes on to the mail and
// the end action.
void TStarter::WriteRunLog() const {
    if (Options.WriteLog) AppendRunLog(LogName, LogList, [] { Sleep(kLogRetryMs); });
}

void TStarter::SendMailOnErrors() const {
    if (Settings.mail.Enabled && ErrCount > 0)
        SendErrorReport(Settings.mail, LogList, ErrCount, ProgVersName);
}

// Expects a mode other than dmNone. Log-off and restart are told apart here, and any other mode
// ends in a shutdown.
void TStarter::ExecuteLogOffMode() {
    bool ok = Options.LogOffMode == TDownMode::dmLogOff
                  ? ExitWindowsConfirmed(L"", EWX_LOGOFF | EWX_FORCEIFHUNG, kPlannedReason)
                  : ShutdownSystemConfirmed(L"", Options.LogOffMode == TDownMode::dmRestart, kPlannedReason);
    if (!ok)
        ErrorDialog(L"  *** " + SafeFormat(_(L"Error on shutting down or logging off!\r\n%s"),
                                          {SystemErrorMessage(static_cast<std::int32_t>(GetLastError()))}));
}

void TStarter::ExecuteSuspendMode() {
    if (!SuspendSystem(Options.SuspendMode == TSuspendMode::smHibernate, false, false))
        ErrorDialog(L"  *** " + SafeFormat(_(L"Error on suspending system!\r\n%s"),
                                          {SystemErrorMessage(static_cast<std::int32_t>(GetLastError()))}));
}

bool TStarter::AskEndAction() {
    std::wstring groups = ConfigList;
    // Adds a space after each comma for display. Stepping by 2 passes the inserted text: in "A,B"
    // the comma at 1 becomes ", " and the search resumes at 3, on the B. Stepping by 0 would find
    // the same comma forever.
    for (size_t pos = 0; (pos = groups.find(L',', pos)) != std::wstring::npos; pos += 2) groups.replace(pos, 1, L", ");
    const TButtonArray buttons = {_(L"Only backup"),    _(L"Backup + Standby"), _(L"Backup + Hibernate"),
                                  _(L"Backup + Logoff"), _(L"Backup + Restart"), _(L"Backup + Shutdown")};
    int answer = ShowSelectDialog(L"Corvane", _(L"Start configurated backups as different user:") + L"\r\n" + groups,
                                  mtConfirmation, ui::fsBold, buttons,
                                  _(L"Terminate all running programs before starting backups"), 200, 0, L"");
    if (answer < 0) return false;
    // The answer packs two values: bit 0x100 is the check box and the low byte the button's index.
    // 0x104, for example, means end all programs first, then back up and restart.
    Options.TermProgs = (answer & 0x100) != 0;
    switch (answer & 0xFF) {
        case 1: Options.SuspendMode = TSuspendMode::smStandby; break;
        case 2: Options.SuspendMode = TSuspendMode::smHibernate; break;
        case 3: Options.LogOffMode = TDownMode::dmLogOff; break;
        case 4: Options.LogOffMode = TDownMode::dmRestart; break;
        case 5: Options.LogOffMode = TDownMode::dmShutdown; break;
        default: break;
    }
    return true;
}

bool TStarter::CheckForce() {
    const std::wstring header = VersionInfo.InternalName + GetBitnessSuffix() + L" (" +
                                GetProgramVersionText(4, L"") + L")";
    if (CvPath.empty()) {
        const std::wstring text = SafeFormat(_(L"\"%s\" not found on this system!"), {L"Corvex.exe"});
        // A scheduled run must leave a trace of why nothing ran, before the box waits for a user.
        if (Options.Force) {
            LogList = {header, L"  ==> " + _(L"Start: ") + NowText(), L"  *** " + text};
            ErrCount = 1;
            AddEndLines();
            WriteRunLog();
            SendMailOnErrors();
        }
        ErrorDialog(text);
        // True ends a forced run here; without force the caller goes on to its window after the
        // message.
        return Options.Force;
    }
    if (!Options.Force) return false;
    // Cancelling the prompt still returns true, so the program ends without a window, and nothing
    // has been run, terminated or logged by then.
    if (Options.ActPrompt && !AskEndAction()) return true;
    LogList = {header, L"  ==> " + _(L"Start: ") + NowText()};
    ErrCount = 0;
    if (Options.TermProgs)
        TerminateAllPrograms(CollectTopWindows(), GetCurrentProcessId(), ProcessEnder(),
                             [this](const std::wstring& error, const std::wstring& system) {
                                 LogList.push_back(L"  *** " + error);
                                 LogList.push_back(L"      " + system);
                                 ++ErrCount;
                             });
    if (Options.LockScreen && !LockWorkstationNow()) {
        // Fetched before the list is touched, since later calls may overwrite the thread's last
        // error.
        const DWORD error = GetLastError();
        LogList.push_back(L"  *** " + _(L"Locking the workstation failed:"));
        LogList.push_back(L"      " + SystemErrorMessage(static_cast<std::int32_t>(error)));
        ++ErrCount;
    }
    RunGroups();
    AddEndLines();
    // Log and mail have to be finished before the end action, because a shutdown or log-off can
    // end this process at once.
    WriteRunLog();
    SendMailOnErrors();
    if (IsVistaOrLater()) DestroyShutdownBlockReason(nullptr);
    // An end action takes precedence: with both modes set, only the log-off, restart or shutdown
    // is carried out.
    if (Options.LogOffMode != TDownMode::dmNone)
        ExecuteLogOffMode();
    else if (Options.SuspendMode != TSuspendMode::smNone)
        ExecuteSuspendMode();
    return true;
}

}  // namespace lunsett
