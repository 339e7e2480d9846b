#pragma once
// A 16 x 16 table of the characters with the codes 0 to 255 in a given font, from which one
// character is picked.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/core/ui/WinUtils.h"

// 17 x 17 cells: a header row and column with the hexadecimal digits, then the characters.
class TCharGrid : public ui::Control {
public:
    TCharGrid() = default;
    ~TCharGrid() override;
    void Create(ui::Window& parent, const ui::Placement& placement);

    // The selected cell's code (row and column from 0 without the headers).
    int Code() const noexcept { return code_; }
    void SelectCode(int code);
    std::wstring HeaderFont = L"Tahoma";
    std::wstring CharFont = L"Tahoma";
    std::function<void()> OnDblClick;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void Paint(HDC dc);
    int CellSize() const { return Scale(20); }
    int code_ = 0;
};

class TCharTableDialog : public ui::Form {
public:
    TCharTableDialog();

    ui::ImageList imlGlyphs{24};
    TCharGrid CharGrid;
    ui::Label lbValue;
    ui::Edit leValue;
    TNxButton OKBtn, CancelBtn;
    std::wstring DefFontName;
    std::wstring GridFontName;

private:
    void ValueChange();
};

// The code of the selected cell on "Select", else 0.
int SelectTableChar(POINT pos, const std::wstring& fontName);
