#pragma once
// Wardel's main window: the control centre of the watchdog. It keeps the monitored folders,
// collects their changes, backs them up every interval or on request ("WardelForce"), writes
// the daily log and lives in the notification area when hidden.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/windows/Form.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/PopupMenu.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Timer.h"
#include "programs/wardel/ClkProgress.h"
#include "suite/core/settings/PrinterSettings.h"
#include "programs/wardel/MonTask.h"
#include "programs/wardel/ShowHint.h"
#include "programs/wardel/StartScreen.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/edits/CheckListBox.h"
#include "suite/controls/edits/NumberEd.h"
#include "suite/controls/lists/ListSelectDlg.h"
#include "programs/wardel/WardelLog.h"

enum TTaskBarStatus { tbsOff, tbsWait, tbsRun };

class TfrmWardel final : public ui::Form {
public:
    explicit TfrmWardel(const std::vector<std::wstring>& args);
    ~TfrmWardel() override;

    // Shows the window or starts monitoring at once ("force"); always false.
    bool CheckForce();

    bool StartMonitoring();
    void StopMonitoring();
    void RunPendingBackups(bool wait);
    void AddLogLine(const std::wstring& text);
    void SaveSettings();

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    // Start-up and settings (WardelMain.cpp).
    void CreateControls();
    // Pictures drawn anew for another DPI.
    void ScaleForDpi(int newDpi);
    void ReadCommandLine(const std::vector<std::wstring>& args);
    void LoadSettings();
    void ReadBackupProgramIni();
    void FormClose();
    // The quit button and "Quit monitoring": pending files backed up, then the program ends.
    void QuitMonitoring();
    // Ends the program after its copies; at the end of the session the settings are written
    // before the wait too, in case the session ends the process first.
    void QuitProgram(bool sessionEnd = false);
    void UpdateButtons();
    void RefreshDirList();

    // Engine (WardelEngine.cpp).
    void DirChangeNotify(int id, int action, const std::wstring& fileName);
    void WatchError(int id, int code, const std::wstring& message);
    void Rescan(TMonTask& task);
    void AddPending(TMonTask& task, const std::wstring& name);
    bool StartWatch(TMonTask& task, int number);
    void tmBackupTimer();
    void FreeFinishedThreads();
    // Log lines and finished names of the folder's thread so far.
    void TakeResults(TMonTask& task);
    void ReleaseThread(TMonTask& task);
    bool AnyThreadRunning() const;
    void WaitForThreads();
    void ReportDestinationErrors(int threshold);
    std::wstring CountText() const;
    std::wstring FormatCountdown() const;
    void ValidateFolders();
    TMonTaskStatus LoadTask(TMonTask& task);

    // Folder commands (WardelFolders.cpp).
    bool FolderListed(const std::wstring& task, const std::wstring& dir) const;
    void AddDirectory();
    void RemoveDirectory();
    void ShowLogFile();
    void ShowFilter();
    // The folder list: drawn lines with the run-status icons, check marks.
    void CreateDirList();
    void DrawDirLine(const DRAWITEMSTRUCT& item, const RECT& content);
    void lbDirsClickCheck(int index);
    // Repaints the lines whose run-status icon changed since they were drawn.
    void RepaintDirStatus();

    // The settings and tray menus (WardelMenus.cpp).
    void CreateMenus();
    void PopupSettingsMenu();
    void PopupTrayMenu();
    void ShowMainWindow();
    void ShowVersionInfo();
    void pmiStartupClick();
    void WriteStartupLink(bool report);
    void FollowStartupLink();
    void MenuDrawItem(const ui::MenuItem& item, HDC dc, const RECT& rect, bool selected);

    // The selected folder's task and its edit (WardelTaskInfo.cpp).
    TMonTask* SelectedTask();
    void ShowTaskInfo(const TMonTask& task);
    void ClearTaskInfo();
    void ShowSelectedTask();
    void RetainChanged();
    void EditTask();
    void CheckEditedTask(TMonTask& task);

    // The interval controls (WardelInterval.cpp).
    void CreateIntervalControls(int top);
    void SetIntervalControls(int seconds);
    void SetIntervalUnit(int unit, int value);
    // -1 (on demand) when "Automatic backup every" is unchecked.
    int GetIntervalSeconds();
    void UpdateIntervalControls();
    void cbIntUnitCloseUp();

    // Notification area (WardelTray.cpp).
    void TrayAdd();
    void TrayDelete();
    void LoadTrayIcons();
    HICON StateIcon(TTaskBarStatus state) const;
    // `redraw`: also when the state is unchanged (the picture was drawn anew).
    void TraySetIcon(bool redraw = false);
    void TraySetTip(const std::wstring& tip);
    void TrayClick(LPARAM what);
    void ShowTrayInfo();
    // The pending files as "NN: name" lines; "No files" when none is pending. With
    // `enabledOnly`, only the folders being monitored.
    void GetChangedFileList(std::vector<std::wstring>& list, bool enabledOnly = false) const;
    void ShowHint(const std::wstring& title, const std::wstring& text);
    // (WardelViews.cpp) The log's command buttons from `logTop` down, "Show files" and its list.
    void CreateViewControls(int logTop);
    // "Show files": the pending files in a list under the button.
    void sbViewFilesClick();
    // Shows or hides "Show files" and "Not scheduled" for the monitoring state and the count.
    void UpdateFileControls();
    // The log memo's commands.
    void CopyLogToClipboard();
    void ClearLog();

public:
    // Only this many folders are written to the settings.
    static constexpr int kMaxFolders = 25;
    // The window's default client size at 96 DPI.
    static constexpr int kDWidth = 560;
    static constexpr int kDHeight = 520;
    int PixelsPerInchOnCreate = 96;
    std::wstring ProgVersDate;
    std::wstring ProgVersName;
    std::wstring CvPath;
    std::wstring ConfigDir;
    std::wstring IniName;
    std::wstring JobDir;
    std::wstring LogDir;
    std::wstring DriveId;
    std::wstring NoCompress;
    TPrinterSettings PrtSettings;  // the log viewer prints with the backup program's settings
    int BuInterval = 1800;
    int TimeCount = 0;
    int FileCount = 0;
    bool InstantBackup = false;
    bool UseDarkMode = false;
    bool Force = false;
    bool GoStandby = false;
    bool WNotes = true;
    bool Monitoring = false;
    UINT msgId = 0;
    TTaskBarStatus IconState = tbsOff;
    std::vector<std::unique_ptr<TMonTask>> Tasks;

private:
    TDailyLog log_;
    TCheckListBox lbDirs;
    ui::ImageList dirIcons_{16};
    ui::ImageList trayIcons_{16};  // by TTaskBarStatus
    std::vector<int> dirIconShown_;  // per line, the icon drawn last (-1: none)
    ui::Button bbStart, bbStop, bbQuit, bbAdd, bbRemove, bbShowLog, bbFilter, bbEdit;
    ui::Edit edTask, edDest;
    ui::Label laTask, laDest, laMethod, laCompress, laRetain;
    TRangeEdit reRetain;
    TNumUpDown udRetain;
    ui::CheckBox cbSysTray, cbWriteLog, cbPeriodic;
    ui::Label laFiles, laCountdown, laNotScheduled;
    ui::Button sbViewFiles;
    ui::ImageList logIcons_{16};
    TNxButton bbCopyLog, bbClearLog;
    TListSelectDialog ChangedFiles;
    TRangeEdit reInterval;
    TNumUpDown udInterval;
    ui::ComboBox cbIntUnit;
    ui::Memo mmLog;
    ui::Button bbMenu;
    TClkProgress cpWait;
    ui::PopupMenu pmSettings, pmTray;
    ui::ImageList menuIcons_{16};
    std::unique_ptr<TStartScreen> splash_;
    ui::Timer tmStart{3000, false};
    ui::Timer tmBackup{1000, false};
    std::unique_ptr<TfrmShowHint> hintWindow_;
    bool trayShown_ = false;
    bool quitting_ = false;
    bool ending_ = false;       // on the way out: the settings are written once, at the end
    bool editing_ = false;      // the backup program edits a task
    bool showingTask_ = false;  // the version counter is set from the task, not by the user
    TTaskBarStatus trayIcon_ = tbsOff;
    std::wstring tip_;
};
