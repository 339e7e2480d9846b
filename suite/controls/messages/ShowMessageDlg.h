#pragma once
// The message form: every message a program shows (information, warnings, errors, questions,
// self-closing notices and the F11 description of a control). Its title and text come from one
// hint, "title|text"; only the first "|" splits.
#include <windows.h>

#include <string>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "platform/ui/windows/Timer.h"
#include "suite/controls/DialogTypes.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/core/ui/WinUtils.h"

enum TMsgDialogType {
    mdtInformation,
    mdtWarning,
    mdtError,
    mdtConfirm,
    mdtConfirmError,
    mdtConfirmRetry,
    mdtConfirmCancel,
    mdtConfirmYesNo,
    mdtCustom
};

class TShowMsgDialog : public ui::Form {
public:
    TShowMsgDialog();

    // Shows the form modally and returns its modal result; 0 at once for an empty hint.
    int Execute(POINT pos, const std::wstring& hint, int delay, TMsgDialogType dlgType, TMsgDlgBtn defaultButton,
                TDefaultMonitor monitor);

    ui::ImageList imlGlyphs{24};
    ui::ImageList imlIcons{32};
    ui::Image imgIcon;
    ui::Label stInfo;
    TNxButton btLeft;
    TNxButton btCenter;
    TNxButton btClose;
    ui::Timer Timer{5000, false};

    bool RunTimer = false;

private:
    void FormShow();
    void FormKeyDown(WORD key, bool& handled);
    void SetupButtons(TMsgDialogType dlgType, TMsgDlgBtn defaultButton);
    // Sizes the shown buttons to their captions and places them from the right edge.
    void FitButtons();

    TMsgDialogType FDlgType = mdtInformation;
    std::wstring FCaption;
};

// The kind's default window title (translated); empty for mdtCustom.
std::wstring DefaultDialogTitle(TMsgDialogType dlgType);
// A hint for a text from outside (which may hold "|"): the kind's default title and "|" in
// front, so only that separator splits.
std::wstring PlainTextHint(TMsgDialogType dlgType, const std::wstring& text);

int ExecuteMessageDialog(POINT pos, const std::wstring& hint, int delay, TMsgDialogType dlgType,
                         TMsgDlgBtn defaultButton, TDefaultMonitor monitor);
int ShowMessageDialog(const std::wstring& hint, TMsgDialogType dlgType);
int ErrorDialog(const std::wstring& hint, int delay = 0);
int ErrorDialogAt(POINT pos, const std::wstring& hint, TDefaultMonitor monitor = dmActiveForm);
int InfoDialog(const std::wstring& hint, int delay = 0);
int InfoDialogAt(POINT pos, const std::wstring& hint, TDefaultMonitor monitor = dmActiveForm);
bool ConfirmDialog(const std::wstring& hint);
bool ConfirmDialogAt(POINT pos, const std::wstring& hint, TMsgDlgBtn defaultButton = mbYes,
                     TDefaultMonitor monitor = dmActiveForm);
bool ConfirmRetryDialog(const std::wstring& hint);

// Makes F11 on any form show the focused control's hint in a self-closing box (start-up).
void InstallHintDescriptions();
