/*
 * Shows the outcome of a test mail in a modal window that sizes itself to the message, with
 * buttons to view or delete the log file. ShowMailDeliveryStatus keeps one dialog and reuses it,
 * so Execute must set the text, the layout and the log path afresh on each call before the window
 * appears. The two log buttons work on the path stored there, and the OK button ends the modal
 * loop.
 */
#include "suite/mail/MailTestDlg.h"

#include <algorithm>
#include <memory>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/viewer/ShowMemo.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/WinUtils.h"

namespace {

ui::FormParams MailTestFormParams() {
    ui::FormParams params;
    params.caption = L"Mail delivery status";
    params.clientWidth = 400;
    params.clientHeight = 200;
    params.border = ui::Border::Dialog;
    params.position = ui::Position::MainFormCenter;
    return params;
}

}  // namespace

TMailTestDialog::TMailTestDialog() : ui::Form(MailTestFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"ok"});
    // The order must match TMailStatusIcon, since Arrange uses the icon kind directly as the image
    // index.
    AddBuiltinIcons(imlIcons, {L"warning", L"error", L"info-blue", L"query-green"});
    imlGlyphs.Rescale(Dpi());
    imlIcons.Rescale(Dpi());
    imgIcon.Create(*this, {.bounds = {10, 10, 36, 36}, .images = &imlIcons});
    lbText.Create(*this, {.bounds = {56, 10, 330, 40}, .showAccelChar = false, .translate = false});
    gbLog.Create(*this, {.bounds = {10, 60, 250, 56}, .caption = L"SMTP communication log"});
    btnShow.Create(gbLog, {.bounds = {10, 20, 110, 28}, .caption = L"Show"});
    btnDelete.Create(gbLog, {.bounds = {128, 20, 110, 28}, .caption = L"Delete"});
    // Default and cancel button in one, so Enter and Esc both close the dialog.
    OKBtn.Create(*this, {.bounds = {300, 80, 90, 36}, .caption = L"OK", .modalResult = ui::mrOk, .isDefault = true,
                         .isCancel = true, .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 0});
    SetDefaultButton(&OKBtn);
    SetCancelButton(&OKBtn);
    btnShow.OnClick = [this] { ShowClick(); };
    btnDelete.OnClick = [this] { DeleteClick(); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) {
        imlGlyphs.Rescale(newDpi);
        imlIcons.Rescale(newDpi);
    };
}

// Lays the window out from the icon's corner and the current control sizes, so repeated calls
// don't add up. At 96 dpi with an icon, a text 400 wide and 20 high gets left 56 and width 440;
// the client area becomes 440 + 56 + 20 = 516 wide and 20 + 36 + 56 + 10 = 122 high. A short text
// leaves the width at 250 + 90 + 40 = 380, room for the log group and OK. Without an icon the text
// moves to the icon's place.
void TMailTestDialog::Arrange(int iconKind) {
    const bool icon = iconKind >= msiWarning && iconKind < msiNone;
    imgIcon.SetVisible(icon);
    if (icon) imgIcon.SetImage(&imlIcons, iconKind);
    const std::wstring text = lbText.Text();
    const SIZE extent = GetTextExtent(text, lbText.FontHandle());
    const int left = icon ? imgIcon.Left() + imgIcon.Width() + Scale(10) : imgIcon.Left();
    const int top = imgIcon.Top();
    const int textHeight = std::max(static_cast<int>(extent.cy), icon ? imgIcon.Height() : 0);
    const int textWidth = static_cast<int>(extent.cx) * 11 / 10;
    const int width = std::max(textWidth + left + Scale(20), gbLog.Width() + OKBtn.Width() + Scale(40));
    lbText.SetBounds(left, top, textWidth, textHeight);
    const int below = top * 2 + textHeight;
    gbLog.SetBounds(gbLog.Left(), below, gbLog.Width(), gbLog.Height());
    OKBtn.SetBounds(width - OKBtn.Width() - Scale(10), below + gbLog.Height() - OKBtn.Height(), OKBtn.Width(),
                    OKBtn.Height());
    SetClientSize(width, below + gbLog.Height() + top);
}

bool TMailTestDialog::Execute(const std::wstring& text, const std::wstring& logFile, int iconKind) {
    lbText.SetText(text);
    // Needs the new text in the label already, because Arrange measures what the label holds.
    Arrange(iconKind);
    logFile_ = logFile;
    ShowModal();
    return true;
}

void TMailTestDialog::ShowClick() {
    ShowTextFile(Text(), logFile_, CenterOnMainFormPos, stModal, ShowButtons({sbSearch, sbPrint}),
                 SuiteSettings.PrinterSettings, true, 0);
}

void TMailTestDialog::DeleteClick() {
    // With no log file left, for example after an earlier Delete, the click ends without a
    // question.
    if (sysfile::Attributes(logFile_) == INVALID_FILE_ATTRIBUTES) return;
    if (ConfirmDialogAt(GetScreenBottomRight(btnDelete),
                        PlainTextHint(mdtConfirm, SafeFormat(_(L"Delete log file \"%s\"?"), {logFile_}))))
        sysfile::Delete(logFile_);
}

bool ShowMailDeliveryStatus(const std::wstring& text, const std::wstring& logFile, int iconKind) {
    // Created at the first call rather than at program start; later calls find the same window
    // with its previous text and size, which Execute replaces.
    static std::unique_ptr<TMailTestDialog> dialog;
    if (!dialog) dialog = std::make_unique<TMailTestDialog>();
    return dialog->Execute(text, logFile, iconKind);
}
