#pragma once
// The one-line text dialogs: a combo-box field with the earlier entries and an optional
// character table (InputText, InputTextWithHistory), and a plain field (InputLine).
#include <windows.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/core/ui/WinUtils.h"

class TInputTextDialog : public ui::Form {
public:
    TInputTextDialog();

    bool Execute(POINT pos, const std::wstring& titel, const std::wstring& desc, bool showTable,
                 const std::wstring& fontName, std::wstring& text);
    // Loads the field's items from the section; they are written back (section erased first)
    // when a run ends with OK, and a failed write is reported there.
    void LoadFromIni(const std::wstring& iniName, const std::wstring& iniSection);

    ui::ImageList imlGlyphs{24};
    ui::Label Descriptor;
    ui::ComboBox TextFeld;
    TNxButton CharTabBtn, OKBtn, CancelBtn;

private:
    void CharTabClick();
    void SetFieldStyle();
    std::wstring FIniName, FIniSection;
    int defWidth = 0;
};

class TInputStringDialog : public ui::Form {
public:
    TInputStringDialog();
    bool Execute(POINT pos, const std::wstring& titel, const std::wstring& desc, std::wstring& text);

    ui::ImageList imlGlyphs{24};
    ui::Label Descriptor;
    ui::Edit TextFeld;
    TNxButton OKBtn, CancelBtn;

private:
    int defWidth = 0;
};

// `history` (may be null): the field's earlier entries, sorted when `sorted`; on OK it gets the
// field's items back with the answer on top.
bool InputTextWithHistory(POINT pos, const std::wstring& titel, const std::wstring& desc, bool showTable,
                          const std::wstring& fontName, std::vector<std::wstring>* history, bool sorted,
                          std::wstring& text);
bool InputText(POINT pos, const std::wstring& titel, const std::wstring& desc, bool showTable, std::wstring& text);
bool InputLine(POINT pos, const std::wstring& titel, const std::wstring& desc, std::wstring& text);
