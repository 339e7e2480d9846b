#pragma once
// The choice dialog: a question whose answer buttons are made from a list of captions (three
// to a row), closed by a last button that cancels, with an optional check box. The answer is
// the index of the pressed button, plus 256 when the check box is ticked.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/DialogTypes.h"
#include "suite/core/ui/WinUtils.h"

using TButtonArray = std::vector<std::wstring>;

class TSelectDialog : public ui::Form {
public:
    TSelectDialog();

    // captionFormat: ui::FontStyle bits for the question. buttonWidth at 96 DPI (0: 105).
    // preSelection: the button that gets the focus (-1 the last); above 0, bit 8 ticks the
    // check box. defaultButton: caption of the last button (empty: "Cancel").
    int Execute(POINT pos, const std::wstring& title, const std::wstring& caption, TMsgDlgType dlgType,
                unsigned captionFormat, const TButtonArray& buttons, const std::wstring& option, int buttonWidth,
                int preSelection, const std::wstring& defaultButton);

    ui::ImageList imlIcons{32};
    ui::Image imgIcon;
    ui::Label stCaption;
    ui::CheckBox cbOption;
    std::vector<std::unique_ptr<ui::Button>> Buttons;
    int Selection = -1;
    bool ActiveScreenReader = false;

private:
    void FormShow();
    void MakeButton(int index, int left, int top, int height, const std::wstring& caption, int tag, bool isCancel);

    int FBw = 0;
    int FPreSel = 0;
    std::wstring FCaption;
    std::wstring FOption;
    std::wstring FDefault;
    TButtonArray FButtons;
};

int ShowSelectDialog(const std::wstring& title, const std::wstring& caption, TMsgDlgType dlgType,
                     unsigned captionFormat, const TButtonArray& buttons, const std::wstring& option, int buttonWidth,
                     int preSelection, const std::wstring& defaultButton);
// The same at `pos` (SetFormPosition's points).
int ShowSelectDialogAt(POINT pos, const std::wstring& title, const std::wstring& caption, TMsgDlgType dlgType,
                       unsigned captionFormat, const TButtonArray& buttons, const std::wstring& option, int buttonWidth,
                       int preSelection, const std::wstring& defaultButton);
