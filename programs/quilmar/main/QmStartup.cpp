// The main window's creation: folders, command line, the backup program's configuration and
// Quilmar's own settings; and their saving when the window closes.
#include <windows.h>
#include <shlobj.h>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/CommandLine.h"
#include "programs/quilmar/main/QmMain.h"
#include "programs/quilmar/profiles/QmPaths.h"
#include "programs/quilmar/tasks/QmOptions.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/system/WinDevUtils.h"
#include "suite/core/system/WinShell.h"
#include "suite/core/ui/StyleUtils.h"
#include "suite/fileengine/XlFileUtils.h"

namespace {

// Builds the window's working state in a fixed order and stores the lasting part when it closes.
// Folders and programs are located first, then the command line is read, and its job folder and
// profile take precedence over the stored ones. ReadSettings runs once the name of the settings
// file is settled. FormClose writes the same entries back, unless a failed start has cleared
// saveOnClose_.
const wchar_t* const kConfig = L"Config";
const wchar_t* const kDefExcludedFiles = L"parent.lock,global-messages-db.sqlite";
const wchar_t* const kDefExcludedTypes = L"SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK";

}  // namespace

void TMainForm::FormCreate() {
    InitLocaleFormats(LOCALE_USER_DEFAULT);
    GetBackupProgramFolders(AppPath, UserPath, ProgPath);
    UserPath = DocumentsFolder(UserPath);
    std::wstring title;
    InitProgramInfo(L"Quilmar", L"1.0.0.0", GetCopyrightText(), 0, 3, title, ProgVersDate);

    // The first three characters are the root of the drive: "E:\Tools\" gives "E:\". A shorter
    // path is used whole.
    std::wstring root = PrgPath.size() >= 3 ? PrgPath.substr(0, 3) : PrgPath;
    // A copy on a USB drive, or one for which no application folder was found, keeps its settings
    // beside the program.
    BackupSettingsDir = AppPath.empty() || IsUsbDrive(root) ? PrgPath : GetBackupProgramIniPath(AppPath);
    BackupSettingsDir = AppendPathDelimiter(BackupSettingsDir);
    JobDir.clear();
    IniName.clear();
    CurrentUserName = GetCurrentUserName();

    CvPath = GetBackupProgramExePath();
    if (!CvPath.empty()) ReadFileVersionInfo(CvPath, CvVers);
    QmApp = MailClientAppFolder();

    // A failed search is only remembered here. FormShow reports it later through
    // CheckPrerequisites, and does the same for an empty CvPath.
    ProfFound = ProfileList.ReadUserProfiles(QmApp);

    TQmOptions o = ParseQmOptions(rtl::ProgramArguments());
    Force = o.Force;
    JobDir = o.JobDir;
    BuDir = o.BuDir;
    LogMode = o.LogMode;
    LogDir = o.LogDir;
    UseDarkMode = o.UseDarkMode;
    ExcludedDirs = o.ExcludedDirs;
    LogOffMode = o.LogOffMode;
    FLockScreen = o.LockScreen;
    SuspendMode = o.SuspendMode;
    WaitDelay = o.WaitDelay;
    StatusPrompt = o.StatusPrompt;
    MailProfile = o.MailProfile;
    MailDir.clear();
    if (!LogDir.empty()) LogDir = ReplaceFolderPlaceholders(LogDir);

    // If the settings folder cannot be created, the application folder takes its place. This must
    // happen before the next line and IniName are built from it.
    if (!ForceDirectories(BackupSettingsDir)) BackupSettingsDir = AppendPathDelimiter(AppPath);
    BackupIniName = BackupSettingsDir + L"Corvex.ini";

    if (!JobDir.empty()) JobDir = ExpandRelativePath(AppendPathDelimiter(ReplaceFolderPlaceholders(JobDir)));
    // A job folder from the command line that does not exist is treated as if none had been given.
    if (JobDir.empty() || !DirectoryExistsXL(JobDir, true)) {
        JobDir = UserPath + L"Corvex\\";
        if (sysfile::Attributes(BackupIniName) != INVALID_FILE_ATTRIBUTES) {
            try {
                auto ini = TUnicodeIniFile::CreateForRead(BackupIniName);
                std::wstring dir = ini->ReadString(kConfig, L"JobDir", L"");
                // The configured folder replaces the default only if it still exists, for example
                // not when it was on a drive that has been removed.
                if (!dir.empty() && DirectoryExistsXL(dir, true)) JobDir = AppendPathDelimiter(dir);
                SuiteSettings.Directories.LogDir = ini->ReadString(kConfig, L"ProtDir", L"");
            } catch (const rtl::Exception&) {
                // An unreadable configuration leaves the defaults, as a missing one does.
            }
        }
        JobDir = ExpandRelativePath(JobDir);
    }
    SuiteSettings.ViewSettings.DarkMode = ReadIniFileBool(CfgFileName, kConfig, L"DarkMode", false);

    // Without a settings file on the command line the standard one is used. The old settings file
    // is considered only if the first migration returned false. Both come before ReadSettings,
    // which then already sees the migrated values.
    if (!o.IniGiven) {
        IniName = BackupSettingsDir + PrgName + L".ini";
        if (!MigrateUserSettingsFile(IniName)) MigrateOldSettingsFile(GetAppDataFolder(), IniName);
    } else {
        IniName = ResolveSettingsFileName(o.IniName, BackupSettingsDir, PrgName);
    }
    ReadSettings();

    CryptMode = 0;
    CryptPwd.clear();
    TaskNote.clear();
    SyncMode = 0;
    DriveId = GetDriveWord();
    BackupCount = 0;
    MailData = DefaultMailData();
    MailMode = mmNone;
    // Cleared after ReadSettings has filled the controls, so that loading does not count as a
    // change by the user.
    Changed = false;

    SetDarkStyleName(L"Windows10 Dark");
    // The command line option forces dark mode. The stored setting only has the system's own mode
    // applied.
    if (UseDarkMode)
        SetDarkMode(true);
    else if (SuiteSettings.ViewSettings.DarkMode)
        ApplySystemDarkMode();
}

void TMainForm::ReadSettings() {
    std::unique_ptr<TUnicodeIniFile> ini;
    try {
        ini = TUnicodeIniFile::CreateForRead(IniName);
    } catch (const rtl::Exception&) {
        // The pointer must not stay null, because the reads below use it without a check.
        ini = TUnicodeIniFile::CreateForRead(L"");
    }
    savedTop_ = ini->ReadInteger(kConfig, L"Top", CW_USEDEFAULT);
    savedLeft_ = ini->ReadInteger(kConfig, L"Left", CW_USEDEFAULT);
    // CW_USEDEFAULT stands for a missing entry. The saved place is used only if both coordinates
    // are there.
    if (savedTop_ != CW_USEDEFAULT && savedLeft_ != CW_USEDEFAULT) {
        SetPosition(ui::Position::Designed);
        SetLeftTop(savedLeft_, savedTop_);
    } else {
        // Centred now, not only when shown: the boxes of the first showing are placed by the
        // window's place (DialogPos), which must be the one it shows at.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        RECT r{};
        if (GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &monitor) && GetWindowRect(Handle(), &r)) {
            const RECT& area = monitor.rcWork;
            SetPosition(ui::Position::Designed);
            // Half of the free space goes on each side: a window of 800 by 600 in a work area of
            // 1920 by 1040 that starts at 0 is placed at 560 and 220. Adding the area's own left
            // and top keeps this right on a second monitor.
            SetLeftTop(area.left + (area.right - area.left - (r.right - r.left)) / 2,
                       area.top + (area.bottom - area.top - (r.bottom - r.top)) / 2);
        }
    }
    DestDir = ini->ReadString(kConfig, L"BackupDirectory", L"");
    std::wstring profile = ini->ReadString(kConfig, L"MailProfile", L"");
    cbCalendar.SetChecked(ini->ReadBool(kConfig, L"BackupCalendar", true));
    int wait = ini->ReadInteger(kConfig, L"WaitTime", 5);
    reWait.SetValue(wait);
    int status = ini->ReadInteger(kConfig, L"StatusWindow", 1);
    // The list has the positions 0 to 4. A value outside, such as 7, falls back to 1.
    cbxStatus.SetItemIndex(status < 0 || status > 4 ? 1 : status);
    UpdateWaitVisibility();
    ExcludedFiles = ini->ReadString(kConfig, L"ExcludedFiles", kDefExcludedFiles);
    ExcludedTypes = ini->ReadString(kConfig, L"ExcludedTypes", kDefExcludedTypes);
    // DestDir keeps the form that was entered and is what FormClose writes. RealDir is the
    // expanded path and is worked out anew at each start.
    RealDir = ExpandVolumePath(DestDir, true);
    // FormCreate has already stored the command line's profile, and that one wins over the saved
    // name.
    if (MailProfile.empty()) {
        // An unattended run without a profile on its command line backs up the default
        // profile, whatever the window used last.
        if (Force || !ProfileList.IsInList(profile))
            MailProfile = ProfileList.DefaultProfile();
        else
            MailProfile = profile;
    }
}

void TMainForm::FormClose() {
    if (!saveOnClose_) return;
    try {
        auto ini = TUnicodeIniFile::CreateForWrite(IniName, false);
        ini->WriteProgramInfo(L"Program", VersionInfo.InternalName);
        ini->WriteProgramInfo(L"Version", VersionInfo.Version);
        // The place is saved in screen coordinates, which ReadSettings hands to SetLeftTop at the
        // next start.
        RECT r{};
        GetWindowRect(Handle(), &r);
        ini->WriteInteger(kConfig, L"Top", r.top);
        ini->WriteInteger(kConfig, L"Left", r.left);
        ini->WriteString(kConfig, L"BackupDirectory", DestDir);
        ini->WriteString(kConfig, L"MailProfile", MailProfile);
        ini->WriteBool(kConfig, L"BackupCalendar", cbCalendar.Checked());
        ini->WriteInteger(kConfig, L"WaitTime", WaitSeconds());
        ini->WriteInteger(kConfig, L"StatusWindow", cbxStatus.ItemIndex());
        ini->WriteString(kConfig, L"ExcludedFiles", ExcludedFiles);
        ini->WriteString(kConfig, L"ExcludedTypes", ExcludedTypes);
        // Comes after all the values. An error in any step before it skips the commit and is shown
        // to the user, and the window still closes.
        ini->Commit();
    } catch (const rtl::Exception& e) {
        ErrorDialog(PlainTextHint(mdtError, e.Message()));
    }
}

// Limits the wait to 1 to 99 seconds, whatever is typed. "250" gives 99 and "12s" gives 12, while
// an empty field or plain text is read as 0 and becomes 1.
int TMainForm::WaitSeconds() const {
    int n = static_cast<int>(std::wcstol(reWait.Text().c_str(), nullptr, 10));
    return n < 1 ? 1 : n > 99 ? 99 : n;
}
