#pragma once
// The dialog that asks for an existing password: a masked field with a paste button, an
// optional Skip button and an optional choice of the AES key length.
#include <windows.h>

#include <string>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/core/ui/WinUtils.h"

// The entry in the system's ANSI code page; false when a character has no exact counterpart
// there (a best-fit or "?" would store another password than the one typed).
bool PasswordToAnsi(const std::wstring& pwd, std::string& ansi);
// Refuses OK with a message when the entry cannot be converted to ANSI without loss.
bool CheckAnsiPassword(const std::wstring& pwd);

class TPasswordDialog : public ui::Form {
public:
    TPasswordDialog();

    // mrOk, mrCancel or mrYes (Skip); `pwd` and `encMode` change only on mrOk. EncMode in: 1
    // "128 bit", 2 or 3 "256 bit", else "Automatic"; out: 0, 1 or 3.
    int Execute(POINT pos, const std::wstring& title, const std::wstring& prompt, bool skip, bool enc,
                std::wstring& pwd, int& encMode);
    int Execute(POINT pos, const std::wstring& title, const std::wstring& prompt, bool skip, std::string& pwd);

    ui::ImageList imlGlyphs{24};
    ui::Panel pnTop, pnInput, pnBottom;
    ui::Label lblPrompt, Label1;
    ui::Edit edtPwd;
    TNxButton bbPaste;
    ui::GroupBox gbEncrypt;
    ui::RadioButton rbEncAuto, rbEnc128, rbEnc256;
    TNxButton btnSkip, OKBtn, CancelBtn;
    int Hgt = 0;

private:
    void Paste();
    bool ansi_ = false;
};

int InputPassword(POINT pos, const std::wstring& title, const std::wstring& prompt, bool skip, bool enc,
                  std::wstring& pwd, int& encMode);
int InputAnsiPasswordAt(POINT pos, const std::wstring& title, const std::wstring& prompt, bool skip, std::string& pwd);
int InputAnsiPassword(const std::wstring& title, const std::wstring& prompt, bool skip, std::string& pwd);
