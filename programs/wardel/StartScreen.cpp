/*
 * Shows a borderless topmost window with a drawn logo, the program name and a version line. The
 * constructor prepares the label and picture and hooks PaintLogo to OnPaint; ShowMsg then sets the
 * text and forces the first painting.
 */
#include "programs/wardel/StartScreen.h"

#include "platform/win32/Handles.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 175;

ui::FormParams StartScreenParams() {
    ui::FormParams params;
    params.className = L"TStartScreen";
    params.clientWidth = kWidth;
    params.clientHeight = kHeight;
    params.border = ui::Border::None;
    params.systemMenu = false;
    params.stayOnTop = true;
    params.position = ui::Position::ScreenCenter;
    return params;
}

}  // namespace

TStartScreen::TStartScreen() : ui::Form(StartScreenParams()) {
    lblVers.Create(*this, {.bounds = {0, 140, kWidth, 22}, .wordWrap = false, .alignment = ui::TextAlign::Center,
                           .translate = false});
    AddBuiltinIcons(logo_, {L"backup"});
    LoadDefaultZipIcons({&logo_});
    OnPaint = [this](HDC dc, const RECT& client) { PaintLogo(dc, client); };
}

void TStartScreen::ShowMsg(const std::wstring& versInfo) {
    lblVers.SetText(versInfo);
    Show();
    // Paints at once instead of waiting for the message loop, which a starting program may not
    // have reached yet.
    UpdateWindow(Handle());
}

void TStartScreen::PaintLogo(HDC dc, const RECT& client) {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int side = logo_.Size();
    logo_.Draw(dc, 0, Scale(24), Scale(20));
    LOGFONTW lf{};
    // A negative height asks for the character height without the internal leading.
    lf.lfHeight = -Scale(40);
    lf.lfWeight = FW_BOLD;
    wcscpy_s(lf.lfFaceName, L"Tahoma");
    w32::Font font(CreateFontIndirectW(&lf));
    const HGDIOBJ old = SelectObject(dc, font.Get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x1e, 0x63, 0xc8));
    // Same top and height as the picture, so DT_VCENTER lines the name up with its middle.
    RECT text{Scale(24) + side + Scale(16), Scale(20), client.right, Scale(20) + side};
    DrawTextW(dc, L"Wardel", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // A font must not be deleted while selected, so the old one returns before `font` leaves
    // scope.
    SelectObject(dc, old);
}
