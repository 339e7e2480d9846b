#pragma once
// The memo dialog: edits a multi-line text (or a comma-separated list, one entry a line) and
// returns it on OK. Lines come back as the user sees them between hard line breaks: a soft wrap
// of the edit never becomes a line break.
#include <windows.h>

#include <string>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"

class TMemoDialog : public ui::Form {
public:
    TMemoDialog();
    // True on OK; `AText` then holds the lines, each followed by CR LF (or, with
    // `UseCommaText`, the lines as one comma text).
    bool Execute(POINT APos, const std::wstring& Titel, const std::wstring& Desc, std::wstring& AText,
                 bool UseCommaText);

    ui::ImageList imlGlyphs{24};
    ui::Panel paTop;
    ui::Label Descriptor;
    ui::Memo Memo;
    ui::Panel paBottom;
    TNxButton OKBtn;
    TNxButton CancelBtn;
};

bool EditMemoText(POINT APos, const std::wstring& Titel, const std::wstring& Desc, std::wstring& AText);
