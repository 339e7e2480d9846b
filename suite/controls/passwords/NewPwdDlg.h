#pragma once
// The dialog that asks for a new password: the password, an optional repeat field, an optional
// show/hide button, a minimum length, and a bar that shows the password's quality while it is
// typed.
#include <windows.h>

#include <string>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/buttons/NxSpeedButton.h"
#include "suite/core/ui/WinUtils.h"

// A gradient from color1 over color2 to color3 across `rect`, of which only the first `percent`
// per cent stay visible (the rest in `backColor`), framed in black, with the number and "%"
// centred.
void DrawQualityBar(HDC dc, COLORREF backColor, COLORREF color1, COLORREF color2, COLORREF color3, const RECT& rect,
                    int percent);

class TNewPwdDialog : public ui::Form {
public:
    TNewPwdDialog();

    bool Execute(POINT pos, const std::wstring& title, std::wstring& pwd, bool confirm, bool show, int minLen);
    // Starts empty; the entry in the ANSI code page (an entry that has none is refused on OK).
    bool Execute(POINT pos, const std::wstring& title, std::string& pwd, bool confirm, bool show, int minLen);

    ui::ImageList imlGlyphs{24};
    ui::Panel paPwd, paConfirm, paBottom;
    ui::Label lbPwd, lbRepPwd, Label1;
    ui::Edit edtPwd, edtRepPwd;
    TNxSpeedButton btnShow;
    ui::Panel imgBar;
    TNxButton OKBtn, CancelBtn;
    // The quality the bar shows.
    int Quality() const noexcept { return quality_; }

private:
    void UpdateQualityBar();
    void CloseQuery(bool& canClose);
    void ShowClicked();

    bool FConf = false;
    int hgt = 0;
    int FMinLen = 0;
    int quality_ = 0;
    bool ansi_ = false;
};

bool NewPasswordDialog(POINT pos, const std::wstring& title, std::string& pwd, bool confirm, bool show, int minLen);
bool NewPasswordDialogDefault(POINT pos, const std::wstring& title, std::string& pwd);
