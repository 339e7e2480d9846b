#include "programs/wardel/ShowHint.h"

#include <algorithm>
#include "platform/i18n/Translate.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

namespace {

// Positions at 96 DPI.
constexpr int kMargin = 10;
constexpr int kTextTop = 12;
constexpr int kTextLeft = 56;  // beside the icon
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;

ui::FormParams HintFormParams() {
    ui::FormParams params;
    params.className = L"TfrmShowHint";
    params.caption = L"Hint";
    params.clientWidth = 300;
    params.clientHeight = 100;
    params.border = ui::Border::Dialog;
    params.position = ui::Position::Designed;
    params.textDomain = L"dialogs-svg";
    return params;
}

}  // namespace

TfrmShowHint::TfrmShowHint() : ui::Form(HintFormParams()) {
    // Indexed by THintType.
    AddBuiltinIcons(imlIcons, {L"warning", L"error", L"info-blue", L"query-green"});
    LoadZipIcons(L"dialogs", {&imlIcons});
    imlIcons.Rescale(Dpi());
    imgIcon.Create(*this, {.bounds = {kMargin, kTextTop, kIconSize, kIconSize}, .images = &imlIcons});
    // Hints name folders: "&" is shown as it is.
    stInfo.Create(*this, {.bounds = {kTextLeft, kTextTop, 200, 40}, .wordWrap = false, .showAccelChar = false,
                          .translate = false});
    btClose.Create(*this, {.bounds = {0, 0, kButtonWidth, kButtonHeight}, .caption = _(L"Close"), .isDefault = true,
                           .isCancel = true});
    btClose.OnClick = [this] { Close(); };
    SetCancelButton(&btClose);
    Timer.OnTimer = [this] { Close(); };
    OnClose = [this] { Timer.SetEnabled(false); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) {
        imlIcons.Rescale(newDpi);
        Arrange();
    };
}

void TfrmShowHint::Execute(POINT pos, int hintType, const std::wstring& title, const std::wstring& hint, int delay) {
    if (hint.empty()) return;
    Timer.SetEnabled(false);
    SetCaption(title);
    stInfo.SetText(hint);
    showIcon_ = hintType >= htWarning && hintType < htNone;
    imgIcon.SetVisible(showIcon_);
    imgIcon.SetImage(&imlIcons, showIcon_ ? hintType : -1);
    Arrange();
    SetFormPosition(*this, pos, false);
    if (delay > 0) {
        Timer.SetInterval(static_cast<UINT>(delay) * 1000u);
        Timer.SetEnabled(true);
    }
    // The form places itself (centred on the main window) when it is shown.
    Show();
    // Kept inside the work area of its monitor, also when placed at a point near an edge.
    FitFormIntoMonitorWorkArea(*this);
}

// The text's extent decides the size: its widest line and its number of lines, the icon's
// height at least, and room for the button below.
void TfrmShowHint::Arrange() {
    const int m = Scale(kMargin);
    const int top = Scale(kTextTop);
    const int left = showIcon_ ? Scale(kTextLeft) : top;
    const std::wstring text = stInfo.Text();
    const SIZE extent = GetTextExtent(text, stInfo.FontHandle());
    const int textHeight = std::max<int>(extent.cy, top + Scale(kIconSize));
    const int buttonWidth = Scale(kButtonWidth);
    const int buttonHeight = Scale(kButtonHeight);
    const int width = 2 * top + left + std::max<int>(extent.cx, buttonWidth + left);
    const int height = textHeight + 3 * m + buttonHeight;
    SetClientSize(width, height);
    imgIcon.SetBounds(m, top, Scale(kIconSize), Scale(kIconSize));
    stInfo.SetBounds(left, top, width - left - top, extent.cy);
    btClose.SetBounds(width - top - buttonWidth, height - m - buttonHeight, buttonWidth, buttonHeight);
}

void ShowHintWindow(std::unique_ptr<TfrmShowHint>& window, POINT pos, int hintType, const std::wstring& title,
                    const std::wstring& hint, int delay) {
    if (!window) window = std::make_unique<TfrmShowHint>();
    window->Execute(pos, hintType, title, hint, delay);
}
