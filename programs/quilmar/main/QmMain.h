#pragma once
// Quilmar's main window: backs up a mail profile of the Thunderbird mail client through the
// backup program, interactively or unattended (option force), and holds the program's state.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "programs/quilmar/profiles/ProfileList.h"
#include "programs/quilmar/tasks/QmTaskFiles.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/edits/NumberEd.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/mail/Mailer.h"
#include "suite/scheduling/service/WinTask.h"

class TTaskScheduleDialog;

class TMainForm : public ui::Form {
public:
    // The window class other programs and tests find the window by.
    static constexpr const wchar_t* kClassName = L"TQmMainForm";

    TMainForm();
    ~TMainForm() override;

    // Runs the unattended backup when the option force was given and returns true; the
    // program then ends without showing the window.
    bool CheckForce();

    // Window state (names as the program's documentation uses them).
    std::wstring ProgVersDate, UserPath, AppPath, IniName, JobDir, ProgPath, CvPath, MailDir, DestDir, RealDir;
    std::wstring LogDir, BuDir, BuTaskName, ReTaskName, QmApp, DriveId, ExcludedFiles, ExcludedTypes, ExcludedDirs;
    std::wstring MailProfile, TaskNote, CryptPwd;
    TFileVersionInfo CvVers;
    bool ProfFound = false, Changed = false, UseDarkMode = false, FLockScreen = false, Force = false;
    TProfileList ProfileList;
    TDownMode LogOffMode = TDownMode::dmNone;
    TSuspendMode SuspendMode = TSuspendMode::smNone;
    POINT DialogPos{-1, 0};
    int BackupCount = 0, StatusPrompt = 1, WaitDelay = 5, LogMode = -1, SyncMode = 0, CryptMode = 0;
    TMailMode MailMode = mmNone;
    TMailData MailData = DefaultMailData();

private:
    // Creation (settings, command line, profile list) and display.
    void CreateControls();
    void FormCreate();
    void ReadSettings();
    void FormShow();
    void FormCloseQuery(bool& canClose);
    void FormClose();
    bool CheckPrerequisites();
    void ShowMainError(const std::wstring& text);
    // Closes the window from FormShow or a command (after the current message).
    void CloseLater();

    // Profiles.
    bool ChooseProfile(std::wstring& profile);
    bool ReloadProfiles();
    bool IsMailClientRunning(const std::wstring& profileDir);
    // When the mail client runs: asks to close it ("Continue" + `toDo`); false when cancelled
    // or when it still runs (reported with `refused`).
    bool MailClientClosed(const std::wstring& dir, const std::wstring& toDo, const std::wstring& refused);
    void ShowProfile();
    void bbProfileClick();

    // Task files.
    TQmTask TaskFromWindow() const;
    void TaskToWindow(const TQmTask& task);
    bool WriteBackupTask(const std::wstring& fileName, bool unattended);
    bool ReadBackupTask(const std::wstring& fileName);
    bool WriteRestoreTask(const std::wstring& source, const std::wstring& destDir, int unCompress, bool clearDest);
    void WriteProfileIndex(const std::wstring& dir);

    // Restore.
    bool RestoreMailData(const std::wstring& dir);
    int DetectBackupCompression(const std::wstring& dir);
    bool SelectRestoreSource(std::wstring& dir);

    // Backup run.
    void RunBackupTask(const std::wstring& taskName, bool unattended);
    std::wstring BuildStatusOptions(bool unattended) const;
    int RunBackupProgram(const std::wstring& cmdLine);
    void RunEndAction();
    void RunSuspendAction();
    // Commands are disabled while the backup program runs; a close asked for meanwhile
    // happens when it has ended.
    void SetCommandsEnabled(bool enabled);

    // Handlers of the window's controls.
    void UpdateControlStates();
    void SetChanged() { Changed = true; }
    int WaitSeconds() const;
    // Shortcut and scheduled task (QmMainCommands.cpp).
    bool PrepareUnattendedTask();
    bool CreateDestinationAndTask();
    void bbBackupShortcutClick();
    void bbWinTaskClick();
    bool AskFixedPassword();
    void gbEncryptClick();
    void cbFixPwdClick();
    void btnCryptPasswordClick();
    void bbMoveClick();
    // Mail notification (QmMail.cpp).
    bool EditMail();
    void cbMailClick();
    void MailBtnClick();
    // Tools (QmMainTools.cpp).
    void SetDestination(const std::wstring& dir);
    void btDestClick();
    void btnVolumeClick();
    void btnPlaceholderClick();
    void bbShowFilesClick();
    void bbShowLogClick();
    bool EditFilterList(const std::wstring& caption, std::wstring& list);
    void ShowFilterList(ui::ListBox& box, const std::wstring& list);
    void bbEditFilesClick();
    void bbEditTypesClick();
    void UpdateWaitVisibility();
    void bbQuitClick();
    void bbInfoClick();
    // Pictures (QmImages.cpp): the buttons' glyphs from the icon group "default", drawn for the
    // window's DPI.
    void LoadImages();
    void ScaleForDpi(int oldDpi, int newDpi);
    // The command rows as wide as their translated captions need (QmMain.cpp); where the backup
    // row needs more than its group has, the window widens.
    void FitButtonRows();

    bool visible_ = false;
    bool waiting_ = false;
    bool closeWhenDone_ = false;
    bool saveOnClose_ = true;
    bool dark_ = false;
    int savedTop_ = CW_USEDEFAULT, savedLeft_ = CW_USEDEFAULT;
    std::vector<std::pair<ui::Window*, bool>> disabledDuringWait_;
    std::unique_ptr<TWinTaskScheduler> scheduler_;
    std::unique_ptr<TTaskScheduleDialog> taskDialog_;
    std::unique_ptr<TmMailer> mailer_;

public:
    // The glyphs of the small buttons and the icons of the command buttons.
    ui::ImageList imlGlyphs{16}, imlIcons{24};
    // Controls (public so that the layout table and tests can reach them by name).
    ui::Panel pnTop;
    ui::Label lblProfile, lblMailDir, lblBackupDir, lblInfo, lblWait, lblWaitUnit;
    ui::Edit leProfile, leMailDir, leBackupDir;
    TRangeEdit reWait;
    TNumUpDown udWait;
    TNxButton bbProfile, bbShowFiles, btDest, btnVolume, btnPlaceholder;
    ui::GroupBox gbBackup, gbRestore, gbTools;
    ui::PageControl pcOptions;
    ui::CheckBox cbCalendar, gbEncrypt, cbFixPwd, cbSync, cbSyncRecycle, cbNoComp, cbMail, cbStatusOnTop;
    ui::RadioGroup rgLog;
    TNxButton btnCryptPassword, MailBtn, bbEditFiles, bbEditTypes;
    ui::ComboBox cbxStatus;
    ui::Label lblExcludedFiles, lblExcludedTypes;
    ui::ListBox lbExcludedFiles, lbExcludedTypes;
    TNxButton bbBackup, bbShowLog, bbWinTask, bbBackupShortcut, bbRestore, bbMove, bbInfo, bbHelp, bbQuit;
};
