/*
 * Shows the codes 0 to 255 as a grid of characters and returns the one picked. The grid paints
 * itself and keeps the selected code, which mouse, arrow keys and the dialog's hex field all
 * change through SelectCode, the place where the range is checked. The hex field drives the grid,
 * but a selection made in the grid is not written back to the field. SelectTableChar runs the
 * dialog modally and reads the code from the grid after it closes.
 */
#include "suite/controls/inputs/CharTableDlg.h"

#include <windowsx.h>

#include "platform/i18n/TextMark.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/core/text/NumberUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

namespace {

ui::FormParams CharTableFormParams() {
    ui::FormParams params;
    params.caption = L"Character table";
    // The size the grid of 17 x 17 cells and the controls below it need: the anchored controls
    // keep their distances to the edges only when the form starts at this size.
    params.clientWidth = 350;
    params.clientHeight = 401;
    params.border = ui::Border::Sizeable;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = L"dialogs-svg";
    return params;
}

w32::Font CellFont(const std::wstring& name, int dpi) { return ui::MakeFont({.name = name, .points = 8}, dpi); }

std::wstring HexByte(int value) {
    wchar_t text[4];
    swprintf(text, 4, L"%02X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

// The window has to go while this object is still a TCharGrid: once this destructor has ended,
// messages would no longer reach its HandleMessage.
TCharGrid::~TCharGrid() { DestroyHandle(); }

void TCharGrid::Create(ui::Window& parent, const ui::Placement& placement) {
    // Without CS_DBLCLKS Windows sends no WM_LBUTTONDBLCLK, and a double click could not confirm
    // the dialog.
    CreateControl(parent, ui::OwnWindowClass(L"SuiteCharGrid", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW),
                  WS_TABSTOP | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, L"", placement, false);
    ShowScrollBar(Handle(), SB_BOTH, FALSE);
}

void TCharGrid::SelectCode(int code) {
    // Codes outside the table are ignored, not clamped, which lets the arrow keys pass any sum and
    // simply stop at the ends.
    if (code < 0 || code > 255) return;
    code_ = code;
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TCharGrid::Paint(HDC dc) {
    RECT client{};
    GetClientRect(Handle(), &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    const int cell = CellSize();
    const int pad = Scale(3);
    // The fonts are made anew from the names and the current DPI at each paint, so a changed font
    // name needs no more than a repaint.
    const w32::Font header = CellFont(HeaderFont, Dpi());
    const w32::Font chars = CellFont(CharFont, Dpi());
    SetBkMode(dc, TRANSPARENT);
    for (int row = 0; row < 17; ++row) {
        for (int col = 0; col < 17; ++col) {
            const RECT r{col * cell, row * cell, (col + 1) * cell, (row + 1) * cell};
            std::wstring text;
            // Row 0 and column 0 hold the headers, hence the -1 in the sums below; the corner cell
            // stays without text.
            const bool fixed = row == 0 || col == 0;
            if (fixed) {
                FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
                if (row == 0 && col > 0) text = HexByte(col - 1);
                if (col == 0 && row > 0) text = HexByte(row - 1);
            } else {
                // Row 5, column 2 gives 4 * 16 + 1 = 65, the letter A.
                const int code = (row - 1) * 16 + (col - 1);
                if (code == code_) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
                // The code is used directly as a UTF-16 unit, with no conversion through a code
                // page.
                text.assign(1, static_cast<wchar_t>(code));
            }
            // The test for header cells is needed because the sum also hits valid codes there: row
            // 2, column 0 gives 16 - 1 = 15 and would light up with code 15.
            SetTextColor(dc, GetSysColor(!fixed && (row - 1) * 16 + (col - 1) == code_ ? COLOR_HIGHLIGHTTEXT
                                                                                       : COLOR_WINDOWTEXT));
            const HGDIOBJ old = SelectObject(dc, fixed ? header.Get() : chars.Get());
            TextOutW(dc, r.left + pad, r.top + pad, text.c_str(), static_cast<int>(text.size()));
            // The font must be out of the device context before its owner deletes it at the end of
            // Paint.
            SelectObject(dc, old);
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        }
    }
}

bool TCharGrid::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(Handle(), &ps);
            Paint(dc);
            EndPaint(Handle(), &ps);
            result = 0;
            return true;
        }
        case WM_ERASEBKGND:
            // Claims the background as erased, since Paint fills the whole client area itself;
            // erasing first would only add flicker.
            result = 1;
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus();
            const int col = GET_X_LPARAM(lp) / CellSize(), row = GET_Y_LPARAM(lp) / CellSize();
            // Index 0 is a header and anything above 16 lies beyond the table; such clicks leave
            // the selection alone. The selection comes before OnDblClick because the dialog closes
            // on that call and its caller then reads the code.
            if (col >= 1 && col <= 16 && row >= 1 && row <= 16) SelectCode((row - 1) * 16 + (col - 1));
            if (msg == WM_LBUTTONDBLCLK && OnDblClick) OnDblClick();
            result = 0;
            return true;
        }
        case WM_GETDLGCODE:
            // Keeps dialog navigation from using the arrow keys to move the focus to another
            // control.
            result = DLGC_WANTARROWS;
            return true;
        case WM_KEYDOWN: {
            // Pairs of key and step. Left and right run on across row ends, so left from code 16
            // goes to 15, while up from code 5 gives -11, which SelectCode ignores.
            const int steps[] = {VK_LEFT, -1, VK_RIGHT, 1, VK_UP, -16, VK_DOWN, 16};
            for (int i = 0; i < 8; i += 2)
                if (static_cast<int>(wp) == steps[i]) SelectCode(code_ + steps[i + 1]);
            return false;
        }
        default:
            return false;
    }
}

TCharTableDialog::TCharTableDialog() : ui::Form(CharTableFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    const unsigned all = ui::akLeft | ui::akTop | ui::akRight | ui::akBottom;
    // 17 cells of 20 plus 4 for the sunken border, which takes 2 on each side. The cell size must
    // agree with TCharGrid::CellSize.
    CharGrid.Create(*this, {.bounds = {5, 5, 17 * 20 + 4, 17 * 20 + 4}, .anchors = all, .tabStop = true});
    lbValue.Create(*this, {.bounds = {5, 352, 60, 16}, .anchors = ui::akLeft | ui::akBottom, .caption = L"Hex value:"});
    leValue.Create(*this, {.bounds = {5, 370, 61, 21}, .anchors = ui::akLeft | ui::akBottom});
    const unsigned rb = ui::akRight | ui::akBottom;
    CreateOkCancel(*this, OKBtn, CancelBtn, imlGlyphs, {138, 360, 101, 36}, {244, 360, 101, 36}, rb, N_(L"Select"));
    DefFontName = CharGrid.HeaderFont;
    leValue.OnChange = [this] { ValueChange(); };
    CharGrid.OnDblClick = [this] { SetModalResult(ui::mrOk); };
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

void TCharTableDialog::ValueChange() {
    std::int64_t n = 0;
    const std::wstring text = leValue.Text();
    // Half-typed, invalid or too large input leaves the last selection standing; "41" selects code
    // 65.
    if (text.empty() || !TryHexStrToInt64(text, n) || n < 0 || n > 255) return;
    CharGrid.SelectCode(static_cast<int>(n));
}

int SelectTableChar(POINT pos, const std::wstring& fontName) {
    TCharTableDialog dialog;
    SetFormPosition(dialog, pos, false);
    dialog.GridFontName = fontName;
    if (!fontName.empty()) dialog.CharGrid.CharFont = fontName;
    dialog.SetActiveControl(&dialog.CharGrid);
    // 0 means cancelled, but the cell with code 0 gives the same result, so callers have to treat
    // 0 as no character.
    return dialog.ShowModal() == ui::mrOk ? dialog.CharGrid.Code() : 0;
}
