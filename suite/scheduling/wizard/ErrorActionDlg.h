#pragma once
// The kinds of backup error after which the end action of a run (standby, shutdown, ...) is
// not carried out, as a mask: 1 task file not found, 2 destination not accessible, 4 source
// directory not found, 8 invalid task configuration, 16 other errors during backup.
#include <windows.h>

#include <array>
#include <string>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"

class TErrorActionDialog : public ui::Form {
public:
    TErrorActionDialog();
    // Placed at `pos`; true on OK, when `checkMask` receives the checked bits.
    bool Execute(POINT pos, const std::wstring& subAction, int& checkMask);

    ui::ImageList imlGlyphs{24};
    ui::GroupBox gbSettings;
    std::array<ui::CheckBox, 5> cbErr;  // cbErr1, cbErr2, cbErr4, cbErr8, cbErr16
    TNxButton OKBtn, CancelBtn;
};

bool SelectErrorActions(POINT pos, const std::wstring& subAction, int& checkMask);
