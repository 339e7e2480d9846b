/*
 * Builds the main window, loads and saves its settings, and decides whether leaving it means
 * hiding in the tray or ending the program. The constructor creates the controls, fills them from
 * the ini files and then lets the command line override them. Tasks holds the monitored folders
 * with their pending files, and FileCount has to keep step with those lists. GoStandby must be set
 * before FormClose, which reads it to choose between the tray and QuitProgram; there the watches
 * are dropped, the copy threads waited for and the settings saved, in that order.
 */
#include "programs/wardel/WardelMain.h"

#include <shlobj.h>

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/ui/Application.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/threads/Synchronize.h"
#include "programs/wardel/BackupThread.h"
#include "programs/wardel/DirWatch.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/settings/IniCounts.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/startup/LangUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/ui/StyleUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/controls/viewer/PrinterSettingsIni.h"

namespace {

// Used alone when Corvex.ini is absent or fails to open, otherwise appended to the list stored
// there.
const wchar_t kBuiltinNoCompress[] =
    L"7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,ods,odt,otp,ots,ott,pdf,png,pptx,"
    L"rar,webm,webp,xlsm,xlsx,xpi,zip,zipx";

// A free function because its result goes to the base class constructor, before any member of the
// form exists.
ui::FormParams MainFormParams() {
    ui::FormParams params;
    params.className = L"TfrmWardel";
    params.caption = L"Wardel";
    params.clientWidth = TfrmWardel::kDWidth;
    params.clientHeight = TfrmWardel::kDHeight;
    params.border = ui::Border::Sizeable;
    params.minimizeBox = true;
    params.position = ui::Position::ScreenCenter;
    return params;
}

// Sections count from 0 while the list on screen counts from 1: the folder shown as "01" is stored
// in Monitor00.
std::wstring Section(int i) {
    wchar_t text[16];
    swprintf(text, 16, L"Monitor%02d", i);
    return text;
}

// Three digits are a minimum, not a limit: 7 gives File007 and 1000 gives File1000, so long
// pending lists still get distinct keys.
std::wstring FileKey(int i) {
    wchar_t text[16];
    swprintf(text, 16, L"File%03d", i);
    return text;
}

// True for a directory as well, since any attributes at all count as found.
bool FileExists(const std::wstring& name) { return sysfile::Attributes(name) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// The order matters. The controls come first because loading sets their check boxes, the interval
// is shown once it has been read, and the command line follows the stored settings so that it wins
// over them. It also has to precede the dark mode test, which reads UseDarkMode.
TfrmWardel::TfrmWardel(const std::vector<std::wstring>& args) : ui::Form(MainFormParams()) {
    CvPath = GetBackupProgramExePath();
    PixelsPerInchOnCreate = Dpi();
    InitProgramInfo(L"Wardel", L" - Vers. 1.1", GetCopyrightText(), 0, 3, ProgVersName, ProgVersDate);
    SetCaption(_(L"File change monitoring with direct backup") + L" (" + VersionInfo.InternalName + GetBitnessSuffix() +
               L" " + VersionInfo.Comments + L")");
    CreateControls();
    std::wstring appPath = GetAppDataSubFolder(L"Corvex6", false);
    ConfigDir = AppendPathDelimiter(GetBackupProgramIniPath(appPath));
    // When the configured folder can't be created, the ini file goes to the plain application data
    // folder instead.
    if (!ForceDirectories(ConfigDir)) ConfigDir = AppendPathDelimiter(appPath);
    IniName = ConfigDir + L"Wardel.ini";
    JobDir = AppendPathDelimiter(GetDocumentsFolder()) + L"Corvex\\";
    ReadBackupProgramIni();
    LoadSettings();
    SetIntervalControls(BuInterval);
    ReadCommandLine(args);
    SetDarkStyleName(L"Windows10 Dark");
    if (WantDarkMode(UseDarkMode, CfgFileName)) SetDarkMode(true);
    FollowStartupLink();
    CreateMenus();
    LoadTrayIcons();
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { ScaleForDpi(newDpi); };
    // Windows gives every process that registers this text the same message number, which lets
    // another program send the request. Zero means the registration failed; HandleMessage tests
    // for that.
    msgId = RegisterWindowMessageW(L"WardelForce");
    // Fires once: it switches itself off and then removes the splash window that CheckForce put
    // up.
    tmStart.OnTimer = [this] {
        tmStart.SetEnabled(false);
        splash_.reset();
    };
    tmBackup.OnTimer = [this] {
        try {
            tmBackupTimer();
            RepaintDirStatus();
        } catch (const std::exception&) {
            // A timer tick must not unwind into the message loop.
        }
    };
    // The form never closes by itself. FormClose either hides it or ends the program, going by the
    // GoStandby value last set, because the close box doesn't set one.
    OnCloseQuery = [this](bool& canClose) {
        canClose = false;
        FormClose();
    };
    OnShow = [this] { ValidateFolders(); };
}

TfrmWardel::~TfrmWardel() {
    // The timer goes first so that no tick works on folders whose watches are already gone; the
    // threads are waited for while the tasks still exist.
    tmBackup.SetEnabled(false);
    for (auto& task : Tasks) task->DirWatch.reset();
    WaitForThreads();
    TrayDelete();
}

void TfrmWardel::CreateControls() {
    CreateDirList();
    bbAdd.Create(*this, {.bounds = {410, 8, 142, 30}, .anchors = ui::akTop | ui::akRight, .caption = _(L"Add directory")});
    bbRemove.Create(*this, {.bounds = {410, 44, 142, 30}, .anchors = ui::akTop | ui::akRight, .caption = _(L"Remove directory")});
    bbFilter.Create(*this, {.bounds = {410, 80, 142, 30}, .anchors = ui::akTop | ui::akRight, .caption = _(L"Show filter settings")});
    // The selected folder's task.
    laTask.Create(*this, {.bounds = {8, 128, 108, 20}, .caption = _(L"Backup task:")});
    edTask.Create(*this, {.bounds = {118, 124, 248, 22}, .anchors = ui::akLeft | ui::akTop | ui::akRight, .readOnly = true});
    bbEdit.Create(*this, {.bounds = {374, 120, 178, 28}, .anchors = ui::akTop | ui::akRight, .enabled = false,
                          .caption = _(L"Edit backup task")});
    laDest.Create(*this, {.bounds = {8, 154, 108, 20}, .caption = _(L"Destination:")});
    edDest.Create(*this, {.bounds = {118, 150, 248, 22}, .anchors = ui::akLeft | ui::akTop | ui::akRight, .readOnly = true});
    // The method names are long in German; the compression texts are short.
    laMethod.Create(*this, {.bounds = {8, 178, 360, 20}, .translate = false});
    laCompress.Create(*this, {.bounds = {376, 178, 176, 20}, .translate = false});
    laRetain.Create(*this, {.bounds = {8, 202, 200, 20}, .caption = _(L"Retain previous file versions")});
    reRetain.Create(*this, {.bounds = {212, 200, 40, 22}, .minValue = 0, .maxValue = 9});
    udRetain.Create(*this, {.bounds = {252, 200, 16, 22}});
    udRetain.SetAssociate(&reRetain);
    const int y = 100;  // the controls below sit this much lower than the task lines
    CreateIntervalControls(124 + y);
    cbSysTray.Create(*this, {.bounds = {350, 124 + y, 202, 22}, .caption = _(L"Keep running in background")});
    laFiles.Create(*this, {.bounds = {8, 152 + y, 110, 20}, .translate = false});
    sbViewFiles.Create(*this, {.bounds = {118, 148 + y, 90, 24}, .visible = false, .caption = _(L"Show files")});
    // Shown only while monitoring: it shares its place with "Not scheduled".
    laCountdown.Create(*this, {.bounds = {212, 152 + y, 200, 20}, .visible = false, .translate = false});
    laNotScheduled.Create(*this, {.bounds = {212, 152 + y, 200, 20}, .caption = _(L"Not scheduled")});
    bbStart.Create(*this, {.bounds = {8, 178 + y, 130, 30}, .caption = _(L"Start")});
    bbStop.Create(*this, {.bounds = {146, 178 + y, 130, 30}, .enabled = false, .caption = _(L"Stop")});
    // Made in the row's order, left to right: the Tab key follows the order of creation.
    bbMenu.Create(*this, {.bounds = {284, 178 + y, 130, 30}, .anchors = ui::akTop | ui::akRight, .caption = _(L"Settings")});
    bbQuit.Create(*this, {.bounds = {422, 178 + y, 130, 30}, .anchors = ui::akTop | ui::akRight, .caption = _(L"Quit")});
    cpWait.Create(*this, {.bounds = {420, 146 + y, 31, 31}, .anchors = ui::akTop | ui::akRight, .visible = false});
    cbWriteLog.Create(*this, {.bounds = {8, 214 + y, 300, 22}, .caption = _(L"Write log to file")});
    // The log's glyph buttons lie between the check box and "Show log file".
    CreateViewControls(209 + y);
    bbShowLog.Create(*this, {.bounds = {422, 210 + y, 130, 26}, .anchors = ui::akTop | ui::akRight, .caption = _(L"Show log file")});
    mmLog.Create(*this, {.bounds = {8, 240 + y, 544, 172},
                         .anchors = ui::akLeft | ui::akTop | ui::akRight | ui::akBottom,
                         .readOnly = true});
    // Without this the memo takes about 30,000 characters and then drops every further line.
    SendMessageW(mmLog.Handle(), EM_SETLIMITTEXT, 0, 0);
    // Read-only fields are Tab stops only for a screen reader.
    SetReadOnlyTabStops(*this, ScreenReaderActive);
    lbDirs.OnClick = [this] { ShowSelectedTask(); };
    // A double-click opens the task for editing only while its folder is neither watched nor being
    // copied.
    lbDirs.OnDblClick = [this] {
        if (const TMonTask* task = SelectedTask(); task && task->GetRunStatus() == rsOff) EditTask();
    };
    bbEdit.OnClick = [this] { EditTask(); };
    reRetain.OnChange = [this] { RetainChanged(); };
    // The button has two roles. While monitoring runs it asks for a backup at once and disables
    // itself, so one request isn't made twice; UpdateButtons can enable it again. Otherwise it
    // starts monitoring.
    bbStart.OnClick = [this] {
        if (Monitoring) {
            InstantBackup = true;
            bbStart.SetEnabled(false);
            return;
        }
        StartMonitoring();
        // Has to be set before FormClose, which would end the program if it were still false.
        GoStandby = cbSysTray.Checked();
        if (GoStandby) FormClose();
    };
    bbStop.OnClick = [this] { StopMonitoring(); };
    bbMenu.OnClick = [this] { PopupSettingsMenu(); };
    bbQuit.OnClick = [this] {
        GoStandby = cbSysTray.Checked();
        if (GoStandby)
            FormClose();
        else
            QuitMonitoring();
    };
    bbAdd.OnClick = [this] { AddDirectory(); };
    bbRemove.OnClick = [this] { RemoveDirectory(); };
    bbShowLog.OnClick = [this] { ShowLogFile(); };
    bbFilter.OnClick = [this] { ShowFilter(); };
}

// Both image lists are rescaled before anything is drawn again, so that the folder lines and the
// tray icon pick up the new size.
void TfrmWardel::ScaleForDpi(int newDpi) {
    dirIcons_.Rescale(newDpi);
    trayIcons_.Rescale(newDpi);
    InvalidateRect(lbDirs.Handle(), nullptr, TRUE);
    TraySetIcon(true);
}

// Arguments without a leading slash or hyphen are skipped. Options only switch something on, so
// leaving out "hide" keeps the stored tray setting.
void TfrmWardel::ReadCommandLine(const std::vector<std::wstring>& args) {
    for (const auto& arg : args) {
        if (arg.empty() || (arg[0] != L'/' && arg[0] != L'-')) continue;
        std::wstring word = arg.substr(1);
        if (MatchOption(word, L"hide"))
            cbSysTray.SetChecked(true);
        else if (MatchOption(word, L"dark"))
            UseDarkMode = true;
        else if (MatchOption(word, L"force"))
            Force = true;
    }
}

// The defaults are set before the file is opened, so a missing file or a failed open still leaves
// usable values.
void TfrmWardel::ReadBackupProgramIni() {
    const std::wstring name = ConfigDir + L"Corvex.ini";
    // Only the start of the language code is compared, so "de-AT" gives "Lw" just as "de-DE" does.
    DriveId = GetUserUILanguageCode().rfind(L"de", 0) == 0 ? L"Lw" : L"Drv";
    NoCompress = kBuiltinNoCompress;
    LogDir.clear();
    if (FileExists(name)) {
        try {
            auto ini = TUnicodeIniFile::CreateForRead(name);
            DriveId = ini->ReadString(L"Config", L"DriveId", DriveId);
            TMatchList list;
            list.SetCommaText(ini->ReadString(L"Config", L"NoCompress", L"") + L"," + kBuiltinNoCompress);
            // With nothing stored, the joined text starts with a comma and can yield an empty
            // entry. The loop runs from the back because a deletion shifts the entries behind it.
            for (std::size_t i = list.Count(); i-- > 0;)
                if (list[i].empty()) list.Delete(i);
            NoCompress = list.CommaText();
            LogDir = ini->ReadString(L"Config", L"ProtDir", L"");
            WNotes = ini->ReadBool(L"Config", L"ShowNotifications", true);
        } catch (const std::exception&) {
            // An unreadable file leaves the defaults.
        }
    }
    PrtSettings = LoadPrinterSettings(name, L"Printer");
    // A log folder that is unset, gone or really a file is replaced by ConfigDir, so LogDir
    // doesn't keep a path already known to be unusable.
    DWORD attr = LogDir.empty() ? INVALID_FILE_ATTRIBUTES : sysfile::Attributes(LogDir);
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) LogDir = ConfigDir;
}

// If the ini file can't be opened, the values set earlier stay as they are and the folder list
// stays empty.
void TfrmWardel::LoadSettings() {
    std::unique_ptr<TUnicodeIniFile> ini;
    try {
        ini = TUnicodeIniFile::CreateForRead(IniName);
    } catch (const std::exception&) {
        return;
    }
    JobDir = ini->ReadString(L"Config", L"JobDir", JobDir);
    // 1800 seconds when nothing is stored, which SetIntervalControls shows as 30 minutes.
    BuInterval = ini->ReadInteger(L"Config", L"Interval", 1800);
    cbSysTray.SetChecked(ini->ReadBool(L"Config", L"SysTray", false));
    cbWriteLog.SetChecked(ini->ReadBool(L"Config", L"WriteLog", false));
    const int count = PresentEntryCount(ini->ReadInteger(L"Config", L"Count", 0), kMaxFolders,
                                        [&](int i) { return ini->SectionExists(Section(i)); });
    for (int i = 0; i < count; ++i) {
        const std::wstring section = Section(i);
        std::wstring task = ini->ReadString(section, L"BackupTask", L"");
        // A section without a task file is passed over, so a folder's place in Tasks can be lower
        // than its section number; the next save numbers the sections anew.
        if (task.empty()) continue;
        auto mt = std::make_unique<TMonTask>(task, ini->ReadString(section, L"Directory", L""));
        // The same range as the reRetain field, so a hand-edited 12 becomes 9 and a negative
        // number 0.
        mt->RetainBak = std::clamp(ini->ReadInteger(section, L"RetainBak", 0), 0, 9);
        // A task file that is missing now (a drive not yet connected) keeps its folder, pending
        // files included, as invalid until it is there again.
        mt->MonStatus = !FileExists(task)                             ? mtInvalid
                        : ini->ReadBool(section, L"Enabled", true) ? mtEnabled
                                                                   : mtDisabled;
        const int files = PresentEntryCount(ini->ReadInteger(section, L"Count", 0), -1,
                                            [&](int j) { return ini->ValueExists(section, FileKey(j)); });
        for (int j = 0; j < files; ++j) {
            std::wstring name = ini->ReadString(section, FileKey(j), L"");
            // A name stored twice is taken once, and FileCount rises only with a name that is
            // added. Unchecking or removing a folder subtracts the list's count again, so the two
            // must agree.
            if (!name.empty() && mt->FileList.IndexOf(name) < 0) {
                mt->FileList.Add(name);
                ++FileCount;
            }
        }
        Tasks.push_back(std::move(mt));
    }
    RefreshDirList();
}

// Called on hiding to the tray and on quitting. A failure ends up as a log line and not as an
// exception, so the caller carries on either way.
void TfrmWardel::SaveSettings() {
    try {
        auto ini = TUnicodeIniFile::CreateForWrite(IniName, false);
        ini->EraseSection(L"Global");
        ini->WriteProgramInfo(L"Program", VersionInfo.InternalName);
        ini->WriteProgramInfo(L"Version", VersionInfo.Version);
        ini->WriteString(L"Config", L"JobDir", JobDir);
        // This is -1 when the periodic backup is unchecked; at the next start any value below 1
        // leaves the box unchecked.
        ini->WriteInteger(L"Config", L"Interval", GetIntervalSeconds());
        ini->WriteBool(L"Config", L"SysTray", cbSysTray.Checked());
        ini->WriteBool(L"Config", L"WriteLog", cbWriteLog.Checked());
        ini->WriteInteger(L"Config", L"Count", static_cast<int>(Tasks.size()));
        // All possible sections are erased before any is written. Going from five folders to three
        // would otherwise leave Monitor03 and Monitor04 behind, and a shorter pending list would
        // leave old File keys in its section.
        for (int i = 0; i < kMaxFolders; ++i)
            if (ini->SectionExists(Section(i))) ini->EraseSection(Section(i));
        for (int i = 0; i < static_cast<int>(Tasks.size()) && i < kMaxFolders; ++i) {
            const TMonTask& mt = *Tasks[static_cast<std::size_t>(i)];
            const std::wstring section = Section(i);
            ini->WriteString(section, L"BackupTask", mt.BuTask);
            ini->WriteString(section, L"Directory", mt.Dir);
            ini->WriteInteger(section, L"RetainBak", mt.RetainBak);
            ini->WriteBool(section, L"Enabled", mt.MonStatus == mtEnabled);
            // Names a running backup has not finished yet count as pending: they are not safe.
            TMatchList pending = mt.FileList;
            // They are added to a copy, so the folder's own list, and with it FileCount, stays
            // unchanged by saving.
            for (const auto& item : mt.InFlight.Items()) pending.Add(item.text);
            ini->WriteInteger(section, L"Count", static_cast<int>(pending.Count()));
            for (std::size_t j = 0; j < pending.Count(); ++j) ini->WriteString(section, FileKey(static_cast<int>(j)), pending[j]);
        }
        ini->Commit();
    } catch (const std::exception& e) {
        std::string what = e.what();
        AddLogLine(std::wstring(what.begin(), what.end()));
    }
}

// Decides how the program first appears: the window is shown unless "force" was given, monitoring
// started and the tray is wanted. The result is false on every path.
bool TfrmWardel::CheckForce() {
    if (!Force) {
        Show();
        return false;
    }
    // A failed start brings the window up, since nothing else on screen would tell the user about
    // it.
    if (!StartMonitoring()) {
        Show();
        return false;
    }
    GoStandby = cbSysTray.Checked();
    if (GoStandby) {
        splash_ = std::make_unique<TStartScreen>();
        splash_->ShowMsg(GetProgramVersionText(3, L"1.1"));
        tmStart.SetEnabled(true);
        // Lets the splash window paint itself before the saving and hiding that follow.
        rtl::ProcessMessages();
        FormClose();
    } else {
        Show();
    }
    return false;
}

// Reads GoStandby but doesn't set it; that is up to the callers.
void TfrmWardel::FormClose() {
    if (!GoStandby) {
        QuitProgram();
        return;
    }
    SaveSettings();
    // Any icon already there is removed first, so hiding the window again doesn't leave two in the
    // tray.
    TrayDelete();
    TrayAdd();
    Hide();
}

void TfrmWardel::QuitMonitoring() {
    // Cleared so that a later FormClose can't take the tray path while the program is ending.
    GoStandby = false;
    ending_ = true;
    StopMonitoring();
    QuitProgram();
}

// Every way out stops the watches and waits for the copies, so no copy is cut off and no name
// taken off a pending list is lost. A run still going ends after its current copy: the names it
// has not reached stay pending, and the program ends about as soon as that copy is done.
void TfrmWardel::QuitProgram(bool sessionEnd) {
    // A second call returns at once, so the winding up runs a single time however many ways out
    // are triggered.
    if (quitting_) return;
    quitting_ = ending_ = true;
    // No tick may start a new run while the folders are being taken down.
    tmBackup.SetEnabled(false);
    for (auto& task : Tasks) {
        task->DirWatch.reset();
        // Every thread is told to end before any is waited for, so they finish side by side and
        // the wait is about as long as the longest current copy.
        if (task->BuThread) task->BuThread->Terminate();
    }
    // Windows may end the process before the wait is over. This early save stores the names still
    // being copied as pending; the save after the wait replaces it with the final state.
    if (sessionEnd && AnyThreadRunning()) SaveSettings();
    WaitForThreads();
    SaveSettings();
    TrayDelete();
    ui::App().Terminate(0);
}

// Rebuilds all lines from Tasks, keeping the selection and the scroll position. Callers that
// changed Tasks select the line they want afterwards, as the old index may now mean another
// folder.
void TfrmWardel::RefreshDirList() {
    const int selected = lbDirs.ItemIndex();
    const LRESULT top = SendMessageW(lbDirs.Handle(), LB_GETTOPINDEX, 0, 0);
    // Drawing is off during the rebuild to avoid flicker. It has to be switched on again below,
    // and the list invalidated, or the new lines would not appear.
    SendMessageW(lbDirs.Handle(), WM_SETREDRAW, FALSE, 0);
    lbDirs.Clear();
    for (std::size_t i = 0; i < Tasks.size(); ++i) {
        wchar_t number[8];
        swprintf(number, 8, L"%02u", static_cast<unsigned>(i + 1));
        // The number is the position plus one, so the third folder's line starts with "03: ". It
        // changes when a folder before it is removed.
        lbDirs.AddChecked(number + (L": " + Tasks[i]->Dir), Tasks[i]->MonStatus == mtEnabled);
    }
    // An index past the new end is dropped: with three lines left, an old selection of 3 selects
    // nothing.
    if (selected >= 0 && selected < lbDirs.Count()) lbDirs.SetItemIndex(selected);
    SendMessageW(lbDirs.Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    SendMessageW(lbDirs.Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(lbDirs.Handle(), nullptr, TRUE);
}

void TfrmWardel::UpdateButtons() {
    // The labels first: whoever sees the stop button enabled sees the labels of monitoring too.
    UpdateFileControls();
    // While monitoring runs the button means "back up now", so it needs at least one pending file;
    // with monitoring off it is always enabled.
    bbStart.SetEnabled(!Monitoring || FileCount > 0);
    bbStop.SetEnabled(Monitoring);
    cbPeriodic.SetEnabled(!Monitoring);
    // RemoveDirectory tests Monitoring as well, so the two must change together.
    bbRemove.SetEnabled(!Monitoring);
}

bool TfrmWardel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // A failed registration leaves msgId at 0, which is also the number of WM_NULL; without the
    // first test such a message would be taken for a request.
    if (msgId != 0 && msg == msgId) {
        // From any sender, in any state; a request while monitoring is off waits for its start.
        InstantBackup = wp != 0;
        // A nonzero answer lets the sender see that the request was taken.
        result = 1;
        return true;
    }
    if (msg == WM_ENDSESSION) {
        // Zero here means that the shutdown was called off, and the program simply goes on.
        if (wp != 0) {
            try {
                // Runs to its end before the message is answered, because Windows may end the
                // process afterwards. Exceptions are swallowed here, since none may leave a window
                // procedure.
                QuitProgram(true);
            } catch (...) {
            }
        }
        result = 0;
        return true;
    }
    if (msg == WM_USER + 1) {
        try {
            // For a tray message, lp tells what the mouse did on the icon.
            TrayClick(lp);
        } catch (...) {
        }
        result = 0;
        return true;
    }
    return ui::Form::HandleMessage(msg, wp, lp, result);
}
