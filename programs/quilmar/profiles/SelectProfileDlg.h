#pragma once
// The choice of one of several mail profiles.
#include <windows.h>

#include <string>

#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "programs/quilmar/profiles/ProfileList.h"

class TSelectProfileDialog : public ui::Form {
public:
    TSelectProfileDialog();
    // Shows the profiles' display names with `profile` (else the default) selected; true on OK
    // with the chosen key in `profile`. A negative coordinate of `pos` centres the dialog.
    bool Execute(POINT pos, TProfileList& list, std::wstring& profile);

    ui::Label lblSelect;
    ui::ListBox lbProfiles;
    ui::Button btnOk, btnCancel;
};
