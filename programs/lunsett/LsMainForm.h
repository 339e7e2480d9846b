#pragma once
// Lunsett's main window: the groups with their accounts and options, and the interactive run
// of the shown group. While a run waits, the group and run commands are disabled and a close
// is deferred until the run has ended.
#include <windows.h>

#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "programs/lunsett/LsAppDlg.h"
#include "programs/lunsett/LsMailDlg.h"
#include "programs/lunsett/LsStarter.h"

namespace lunsett {

class TMainForm : public ui::Form {
public:
    static constexpr const wchar_t* kClassName = L"TLunsettMainForm";

    explicit TMainForm(TStarter& starter);

    void ShowGroup(int index);
    void StoreGroup();
    void UpdateDelayControls();
    void SaveStarterSettings();

    int TaskIndex = -1;
    std::wstring UserPwd;

    ui::Label laTasks, laGroups, laWait, laVersion;
    ui::ComboBox cbTasks;
    ui::ListBox lbTasks;
    ui::Edit edAccount, edLogDir, reWait, reDelay;
    ui::GroupBox gbPassword;
    ui::RadioButton rbPwdPrompt, rbPwdFixed;
    ui::CheckBox cbRunAs, cbSplash, cbSound, cbParallel, cbDelay, cbMail;
    ui::RadioGroup rgStatus;
    ui::Button btnStart, btnQuit;
    ui::Button MailBtn, bbStartApp;
    // Made when the window is shown; they keep their histories until the program ends.
    std::unique_ptr<TMailDialog> MailDialog;
    std::unique_ptr<TAppDialog> AppDialog;

private:
    void CreateControls();
    void FormShow();
    void StartClick();
    void SetRunning(bool running);
    // The mail and application dialogs and their commands (LsMainDialogs.cpp).
    void CreateDialogControls();
    void ShowDialogs();
    void cbMailClick();
    void MailBtnClick();
    void bbStartAppClick();

    TStarter& starter_;
    bool running_ = false;
    bool closeWhenDone_ = false;
};

}  // namespace lunsett
