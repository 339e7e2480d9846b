#pragma once
// The splash screen of a start that goes straight to the notification area: the program's
// picture and its version, centred on the primary monitor until the caller closes it.
#include <string>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"

class TStartScreen final : public ui::Form {
public:
    TStartScreen();
    // Sets the version line and shows the window (not modal).
    void ShowMsg(const std::wstring& versInfo);

private:
    void PaintLogo(HDC dc, const RECT& client);
    ui::Label lblVers;
    ui::ImageList logo_{96};
};
