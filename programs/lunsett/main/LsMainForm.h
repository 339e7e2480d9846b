#pragma once
// Lunsett's main window: the groups with their task files, accounts and options, the
// interactive run of the shown group, the backup program's editor under the group's account,
// desktop shortcuts and scheduled tasks for unattended runs, and the logs. While a run or an
// edit waits, the group and run commands are disabled and a close is deferred until it ends.
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "programs/lunsett/dialogs/LsAppDlg.h"
#include "programs/lunsett/dialogs/LsMailDlg.h"
#include "programs/lunsett/dialogs/LsShortcutDlg.h"
#include "programs/lunsett/run/LsStarter.h"
#include "suite/controls/edits/CheckListBox.h"
#include "suite/controls/edits/NumberEd.h"
#include "suite/controls/lists/EditFileListDlg.h"
#include "suite/scheduling/service/WinTask.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"

namespace lunsett {

class TMainForm : public ui::Form {
public:
    static constexpr const wchar_t* kClassName = L"TLunsettMainForm";

    explicit TMainForm(TStarter& starter);
    ~TMainForm() override;

    void ShowGroup(int index);
    void StoreGroup();
    void UpdateDelayControls();
    void SaveStarterSettings();

    // Commands (LsMainCommands.cpp).
    void bbNewGroupClick();
    void bbEditGroupsClick();
    void bbAddTaskClick();
    void bbRemTaskClick();
    void UpBtnClick();
    void DownBtnClick();
    void btnUserPwdClick();
    void rbPwdFixedClick();
    void rgStatusClick();
    void cbDelayClick();
    void bbLogDirClick();

    // Runs, unattended starts and logs (LsMainTools.cpp).
    void bbStartClick();
    void lbTasksDblClick();
    void bbNewWinTaskClick();
    void bbEditWinTaskClick();
    void bbDesktopClick();
    void bbShowCvLogClick();
    void bbShowLogClick();
    void bbInfoClick();
    // The F11 description of a control.
    std::wstring ControlDescription(HWND control);

    int TaskIndex = -1;
    std::wstring UserPwd, JobDir;
    // The file dialog of "Add backup task"; tests answer it in its place.
    TOpenFiles OpenFiles = OpenFilesWithDialog;

    ui::Label laGroups, laTasks, laAccount, laWait, laWaitUnit, laDelayUnit, laLogDir, laVersion;
    ui::ComboBox cbTasks;
    ui::Button bbNewGroup, bbEditGroups;
    TCheckListBox lbTasks;
    ui::Button bbAddTask, bbRemTask, UpBtn, DownBtn, bbEditTask, bbShowCvLog;
    ui::Edit edAccount, edLogDir;
    TRangeEdit reWait, reDelay;
    TNumUpDown udWait, udDelay;
    ui::GroupBox gbPassword;
    ui::RadioButton rbPwdPrompt, rbPwdFixed;
    ui::Button btnUserPwd, bbLogDir;
    ui::CheckBox cbRunAs, cbSplash, cbSound, cbParallel, cbDelay, cbMail;
    ui::RadioGroup rgStatus;
    ui::Button MailBtn, bbStartApp;
    // Made when the window is shown; they keep their histories until the program ends.
    std::unique_ptr<TMailDialog> MailDialog;
    std::unique_ptr<TAppDialog> AppDialog;
    ui::Button btnStart, bbNewWinTask, bbEditWinTask, bbDesktop, bbShowLog, bbInfo, bbHelp, btnQuit;

    TShortcutDialog ShortcutDialog;
    TTaskScheduleDialog TaskScheduleDialog;

private:
    void CreateControls();
    void ConnectHandlers();
    // The window's place from the settings file, kept within reach of a monitor.
    void RestorePosition();
    // Its place and client size into the settings, for the next save.
    void RememberPosition();
    void FormShow();
    void FormKeyDown(WORD key, bool& handled);
    void DrawGroupItem(const DRAWITEMSTRUCT& item);
    void SetRunning(bool running);
    // The mail and application dialogs and their commands (LsMainDialogs.cpp).
    void CreateDialogControls();
    void ShowDialogs();
    void cbMailClick();
    void MailBtnClick();
    void bbStartAppClick();
    bool AskUserPassword();
    std::wstring GroupCommaText() const;
    std::wstring UnattendedOptions() const;
    TTaskProperties& CurrentGroup();

    TStarter& starter_;
    std::unique_ptr<TWinTaskScheduler> TaskScheduler;
    HRESULT TaskSchedStatus = E_FAIL;
    bool running_ = false;
    bool closeWhenDone_ = false;
};

}  // namespace lunsett
