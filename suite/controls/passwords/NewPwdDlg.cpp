/*
 * Asks for a new password and rates it while it is typed. Each change of the first field runs
 * UpdateQualityBar, which stores the rating in quality_ and has the bar repainted from it. Execute
 * sets FConf and FMinLen and lays out the rows before the form runs modally; OK then passes
 * through CloseQuery, which can keep the form open. The std::string overload wraps the wide one
 * and sets ansi_ for that run, which adds the code page check.
 */
#include "suite/controls/passwords/NewPwdDlg.h"

#include <cmath>

#include "platform/i18n/Translate.h"
#include "suite/controls/passwords/PasswordStrength.h"
#include "suite/controls/passwords/PwdDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"

namespace {

const wchar_t* const kDomain = L"dialogs-svg";

// The client height is the sum of the three rows, 51 + 44 + 46 = 141; Execute sets it anew for
// each run.
ui::FormParams NewPasswordFormParams() {
    ui::FormParams params;
    params.caption = L"New password";
    params.clientWidth = 486;
    params.clientHeight = 141;
    params.border = ui::Border::Dialog;
    params.systemMenu = false;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = kDomain;
    return params;
}

void FillColumn(HDC dc, int left, int right, int top, int bottom, COLORREF color) {
    const RECT r{left, top, right, bottom};
    const w32::Brush brush(CreateSolidBrush(color));
    FillRect(dc, &r, brush.Get());
}

// Working in double keeps the fraction until the final rounding: from 255 to 0 at step 59 of 118
// the value is 127.5, which becomes 128. h must not be 0.
int Channel(int c1, int c2, int x, int h) {
    return static_cast<int>(std::nearbyint(c1 + (c2 - c1) * static_cast<double>(x) / h));
}

COLORREF Blend(COLORREF a, COLORREF b, int x, int h) {
    return RGB(Channel(GetRValue(a), GetRValue(b), x, h), Channel(GetGValue(a), GetGValue(b), x, h),
               Channel(GetBValue(a), GetBValue(b), x, h));
}

}  // namespace

void DrawQualityBar(HDC dc, COLORREF backColor, COLORREF color1, COLORREF color2, COLORREF color3, const RECT& rect,
                    int percent) {
    const int width = rect.right - rect.left;
    const int h = width / 2;
    // Channel divides by h, so a rect less than two pixels wide draws nothing.
    if (h <= 0) return;
    for (int x = 0; x <= h; ++x)
        FillColumn(dc, rect.left + x, rect.left + x + 1, rect.top, rect.bottom, Blend(color1, color2, x, h));
    for (int x = h; x <= width; ++x)
        FillColumn(dc, rect.left + x, rect.left + x + 1, rect.top, rect.bottom, Blend(color2, color3, x - h, h));
    // The gradient is laid over the full width and then covered, so a colour depends on its place
    // and not on percent: at 236 pixels and 50 per cent the cover starts at 118.
    FillColumn(dc, rect.left + MulDiv(width, percent, 100), rect.right, rect.top, rect.bottom, backColor);
    const w32::Brush black(CreateSolidBrush(RGB(0, 0, 0)));
    FrameRect(dc, &rect, black.Get());
    const std::wstring text = std::to_wstring(percent) + L"%";
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, rect.left + h - size.cx / 2, rect.top + (rect.bottom - rect.top - size.cy) / 2, text.c_str(),
             static_cast<int>(text.size()));
    SetBkMode(dc, oldMode);
}

TNewPwdDialog::TNewPwdDialog() : ui::Form(NewPasswordFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel", L"bulb"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    const unsigned ltr = ui::akLeft | ui::akTop | ui::akRight;
    paPwd.Create(*this, {.bounds = {0, 0, 486, 51}, .align = ui::Align::Top});
    lbPwd.Create(paPwd, {.bounds = {10, 8, 300, 16}, .caption = L"Enter password:"});
    edtPwd.Create(paPwd, {.bounds = {10, 25, 426, 21}, .anchors = ltr, .hint = L"Password", .password = true});
    btnShow.Create(paPwd, {.bounds = {442, 10, 36, 36}, .anchors = ui::akTop | ui::akRight, .hint = L"Show password",
                           .groupIndex = 1, .allowAllUp = true, .images = &imlGlyphs, .imageIndex = 2});
    paBottom.Create(*this, {.bounds = {0, 95, 486, 46}, .align = ui::Align::Bottom});
    paConfirm.Create(*this, {.bounds = {0, 51, 486, 44}, .align = ui::Align::Client});
    lbRepPwd.Create(paConfirm, {.bounds = {10, 3, 300, 16}, .caption = L"Repeat password:"});
    edtRepPwd.Create(paConfirm, {.bounds = {10, 20, 466, 21}, .anchors = ltr, .hint = L"Confirm password",
                                 .password = true});
    Label1.Create(paBottom, {.bounds = {5, 18, 50, 16}, .caption = L"Quality:", .alignment = ui::TextAlign::Right});
    imgBar.Create(paBottom, {.bounds = {60, 15, 236, 21}, .anchors = ltr});
    imgBar.OnPaint = [this](HDC dc, const RECT& client) {
        DrawQualityBar(dc, GetSysColor(COLOR_BTNFACE), RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 128, 0), client,
                       quality_);
    };
    const unsigned rt = ui::akRight | ui::akTop;
    CreateOkCancel(paBottom, OKBtn, CancelBtn, imlGlyphs, {310, 5, 71, 36}, {385, 5, 96, 36}, rt);
    // The bottom row is made before the repeat field for its alignment; Tab comes to it last.
    SetWindowPos(paBottom.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // TRUE keeps the cue visible while the empty field has the focus. The translated temporary
    // lives until SendMessageW returns, which is long enough for its pointer.
    SendMessageW(edtPwd.Handle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(Translate(L"Password").c_str()));
    SendMessageW(edtRepPwd.Handle(), EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(Translate(L"Confirm password").c_str()));
    // Measured once while the repeat row has its designed height; a later run without that row
    // shrinks the client area it fills.
    hgt = paConfirm.Height();
    edtPwd.OnChange = [this] { UpdateQualityBar(); };
    btnShow.OnClick = [this] { ShowClicked(); };
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnCloseQuery = [this](bool& canClose) { CloseQuery(canClose); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// An entry shorter than FMinLen shows 0 whatever it contains: with a minimum of 8, seven
// characters rate 0 and the eighth brings the first real rating.
void TNewPwdDialog::UpdateQualityBar() {
    const std::wstring pwd = edtPwd.Text();
    quality_ = static_cast<int>(pwd.size()) < FMinLen ? 0 : PasswordQuality(pwd);
    InvalidateRect(imgBar.Handle(), nullptr, TRUE);
}

// Mask character 0 makes an edit control show plain text. The control does not redraw itself on
// this message, hence the InvalidateRect.
void TNewPwdDialog::ShowClicked() {
    const WPARAM mask = btnShow.Down() ? 0 : L'*';
    for (ui::Edit* edit : {&edtPwd, &edtRepPwd}) {
        SendMessageW(edit->Handle(), EM_SETPASSWORDCHAR, mask, 0);
        InvalidateRect(edit->Handle(), nullptr, TRUE);
    }
}

// Only OK is checked, so Cancel closes with any entry. Length and match are tested only when the
// repeat field is in use; two empty fields pass both tests. If both tests fail, the length message
// is the one shown.
void TNewPwdDialog::CloseQuery(bool& canClose) {
    if (GetModalResult() != ui::mrOk) return;
    const std::wstring pwd = edtPwd.Text();
    if (FConf) {
        const bool longEnough = pwd.empty() || static_cast<int>(pwd.size()) >= FMinLen;
        canClose = pwd == edtRepPwd.Text() && longEnough;
        if (!canClose) {
            if (!longEnough) {
                ErrorDialog(PlainTextHint(mdtError, SafeFormat(i18n::DGettext(kDomain, L"Minimum length of password is "
                                                                                       L"%u characters"),
                                                               {static_cast<unsigned>(FMinLen)})));
                edtPwd.SetFocus();
            } else {
                ErrorDialog(PlainTextHint(mdtError, i18n::DGettext(kDomain, L"Passwords do not match!")));
                edtRepPwd.SetFocus();
            }
            return;
        }
    }
    // CheckAnsiPassword shows its own message, so only the refusal and the focus are left to do
    // here.
    if (ansi_ && !CheckAnsiPassword(pwd)) {
        canClose = false;
        edtPwd.SetFocus();
    }
}

bool TNewPwdDialog::Execute(POINT pos, const std::wstring& title, std::wstring& pwd, bool confirm, bool show,
                            int minLen) {
    SetFormPosition(*this, pos, false);
    SetCaption(title);
    // Taken from the repeat field because its width is not changed here, while edtPwd may still be
    // narrowed by an earlier run. With the button, 466 becomes 466 - 43 = 423 at 96 DPI.
    const int fullWidth = edtRepPwd.Width();
    if (show) {
        edtPwd.SetText(pwd);
        edtRepPwd.SetText(pwd);
        edtPwd.SetBounds(edtPwd.Left(), edtPwd.Top(), fullWidth - MulDiv(btnShow.Width(), 12, 10), edtPwd.Height());
    } else {
        edtPwd.SetText(L"");
        edtRepPwd.SetText(L"");
        edtPwd.SetBounds(edtPwd.Left(), edtPwd.Top(), fullWidth, edtPwd.Height());
    }
    FConf = confirm;
    FMinLen = minLen;
    // Needed although setting the text may already have rated it: FMinLen has its new value only
    // now.
    UpdateQualityBar();
    btnShow.SetVisible(show);
    SetClientHeight(paPwd.Height() + paBottom.Height() + (FConf ? hgt : 0));
    Realign();
    paConfirm.SetVisible(FConf);
    const LONG style = GetWindowLongW(edtRepPwd.Handle(), GWL_STYLE);
    // The hidden repeat field also loses its tab stop, and gets it back when a later run asks for
    // confirmation.
    SetWindowLongW(edtRepPwd.Handle(), GWL_STYLE, FConf ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    SetActiveControl(&edtPwd);
    if (ShowModal() != ui::mrOk) return false;
    pwd = edtPwd.Text();
    return true;
}

// The caller's pwd is not used as a start value, even with show. PasswordToAnsi clears its output
// first, so it runs only after OK and a cancelled dialog leaves pwd as it was.
bool TNewPwdDialog::Execute(POINT pos, const std::wstring& title, std::string& pwd, bool confirm, bool show,
                            int minLen) {
    std::wstring entry;
    ansi_ = true;
    const bool ok = Execute(pos, title, entry, confirm, show, minLen);
    ansi_ = false;
    if (ok) PasswordToAnsi(entry, pwd);
    return ok;
}

bool NewPasswordDialog(POINT pos, const std::wstring& title, std::string& pwd, bool confirm, bool show, int minLen) {
    TNewPwdDialog dialog;
    return dialog.Execute(pos, title, pwd, confirm, show, minLen);
}

// Without the repeat field the minimum of 8 acts on the quality bar only: it stays at 0 up to
// seven characters, and OK accepts them.
bool NewPasswordDialogDefault(POINT pos, const std::wstring& title, std::string& pwd) {
    return NewPasswordDialog(pos, title, pwd, false, false, 8);
}
