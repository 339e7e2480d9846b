#pragma once
// The dialog shown before a desktop shortcut for unattended backups is made: the shortcut's
// name and description, the backup program's status window, splash screen, parallel runs,
// running as administrator, the action after the backup with its handling on errors, and
// optionally one of the backup program's automatic backups. It returns the option string built
// from its controls; the caller makes the link.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/shortcut/DesktopIconOptions.h"

// Chooses the error actions (a mask) for an action after the backup; true on OK. Programs with
// the scheduling dialogs set it at start-up; without it the button opens nothing.
using TSelectErrorActions = std::function<bool(POINT pos, const std::wstring& action, int& mask)>;
void SetShortcutErrorActionSelector(TSelectErrorActions selector);

class TAutoTaskCombo : public ui::ComboBox {
public:
    std::function<void()> OnCloseUp;

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

class TDesktopIconDialog : public ui::Form {
public:
    TDesktopIconDialog();

    bool Execute(const std::wstring& caption, const std::wstring& tasks, const std::wstring& autoTasks,
                 std::wstring& shortcut, std::wstring& description, std::wstring& options, int& runAsStat,
                 int& autoTask);

    ui::ImageList imlGlyphs{24};
    ui::Label lbShortcut, lbDescription, lbTasks;
    ui::Edit edShortcut, edDescription, edTasks;
    TNxButton btAutoTask;
    TAutoTaskCombo cbAutoTask;
    ui::GroupBox gbAction;
    // rbNone, rbStandby, rbHibernate, rbLogoff, rbRestart, rbShutdown, rbLockDown, rbHybridDown
    ui::RadioButton rbAction[8];
    ui::CheckBox cbAction;
    ui::RadioGroup rgStatus;
    TNxButton bbErrorAction;
    ui::CheckBox cbSplash, cbRunAs, cbParallel;
    TNxButton OKBtn, CancelBtn;

    int AutoTaskNr = -1;
    int ActErr = 0;

private:
    void ShowTasks(bool autoTasksOffered);
    void FillAutoTasks(const std::wstring& autoTasks);
    void SetControls(const TShortcutOptionState& state);
    TShortcutOptionState ReadControls() const;
    TShortcutEndAction SelectedAction() const;
    void ActionClick(int index);
    void ErrorActionClick();
    void AutoTaskCloseUp();
    void FormKeyDown(WORD key, bool& handled);

    std::wstring FOpt, FTask, FAct, FDesc;
};

bool EditDesktopShortcut(const std::wstring& caption, const std::wstring& tasks, const std::wstring& autoTasks,
                         std::wstring& shortcut, std::wstring& description, std::wstring& options, int& runAsStat,
                         int& autoTask);
bool EditDesktopShortcutBasic(const std::wstring& caption, const std::wstring& tasks, std::wstring& shortcut,
                              std::wstring& description, std::wstring& options);
