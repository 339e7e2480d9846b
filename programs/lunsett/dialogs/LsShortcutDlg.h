#pragma once
// The group-and-options dialog: which backup groups a desktop shortcut or a scheduled task
// starts unattended, with the action after the backups and the log and lock options. The
// scheduled-task wizard shows the same instance before it edits one of Lunsett's tasks.
#include <windows.h>

#include <string>

#include "platform/ui/windows/Form.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/controls/Containers.h"
#include "suite/controls/buttons/NxButton.h"

namespace lunsett {

class TShortcutDialog : public ui::Form {
public:
    TShortcutDialog();

    // Fills the form from `configList` (comma text of the groups) and `cmdLine`; on OK `name`
    // and `cmdLine` get the chosen name and the command line of the selected groups and options.
    bool Execute(const std::wstring& title, const std::wstring& nameCaption, bool showLock,
                 const std::wstring& configList, std::wstring& name, std::wstring& cmdLine,
                 const std::wstring& okCaption);

    ui::ImageList imlGlyphs{24};
    ui::Label laSettings, laConfigs, laName, laIniPathCaption, lbIniPath;
    ui::ListBox lbConfigs;
    ui::RadioGroup rgAction;
    ui::CheckBox cbTerm, cbWritelog, cbLockScreen;
    ui::Edit edName;
    TNxButton OKBtn, CancelBtn;

    int FActErr = 0;
    std::wstring FIniPath;

private:
    void rgActionClick();
    void FormCloseQuery(bool& canClose);
    void SelectGroup(int index, bool selected);
};

}  // namespace lunsett
