#pragma once
// Ostrop's window: the choice of what to delete besides the always removed traces, "Uninstall"
// and "Cancel".
#include <string>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "programs/helpers/shared/RunningBackupProgram.h"
#include "suite/controls/buttons/NxButton.h"

class TMainForm : public ui::Form {
public:
    TMainForm();

    // 1 after "Cancel", 0 otherwise.
    int ExitCode() const noexcept { return exitCode_; }

    ui::ImageList imlGlyphs{24};
    ui::Label laTitle;
    ui::CheckBox cbDelTasks;
    ui::CheckBox cbDelSettings;
    TNxButton UninstBtn;
    TNxButton CancelBtn;

    std::wstring ProgVersName;
    std::wstring ProgVersDate;
    std::wstring UserPath;
    std::wstring AppPath;
    std::wstring CvPath;
    std::wstring JobDir;
    std::wstring UnInstPath;

private:
    void FormCreate();
    void FormShow();
    void UninstBtnClick();
    void CancelBtnClick();
    // Steps 3 and 4 of the removal: an error box names a folder that was not deleted completely.
    void DeleteFolder(const std::wstring& folder);

    TRunningBackupProgram backupProgram_;
    int exitCode_ = 0;
};
