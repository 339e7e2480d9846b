/*
 * Asks for an existing password, with an optional Skip button and an optional choice of AES key
 * size. Execute fits the form to the prompt and the rows in use, runs it modally and hands back
 * the entry only after OK. The std::string overload sets ansi_ around the same run, so the close
 * query refuses an entry that PasswordToAnsi cannot convert. The free functions build a new dialog
 * for each call.
 */
#include "suite/controls/passwords/PwdDlg.h"

#include "platform/i18n/Translate.h"
#include "platform/win32/Handles.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"

namespace {

const wchar_t* const kDomain = L"dialogs-svg";

ui::FormParams PasswordFormParams() {
    ui::FormParams params;
    params.caption = L"Password";
    params.clientWidth = 526;
    params.clientHeight = 181;
    params.border = ui::Border::Dialog;
    params.systemMenu = false;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = kDomain;
    return params;
}

// GDI gives a negative lfHeight for character height and a positive one for cell height; dropping
// the sign makes either usable as a line height.
int AbsFontHeight(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof(lf), &lf);
    return lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
}

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text. The data
// handle stays the clipboard's property, so the text is copied before the unlock and the handle is
// not freed.
std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace

// The first call measures and the second converts. WC_NO_BEST_FIT_CHARS stops Windows from
// swapping a character for a similar one, which would silently change the password; such a
// character sets usedDefault and the result is false. The length is passed explicitly, so ansi
// gets no terminator of its own.
bool PasswordToAnsi(const std::wstring& pwd, std::string& ansi) {
    ansi.clear();
    // WideCharToMultiByte fails on a length of 0, so an empty password is accepted before the
    // call.
    if (pwd.empty()) return true;
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, pwd.data(), static_cast<int>(pwd.size()), nullptr,
                                      0, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return false;
    ansi.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, pwd.data(), static_cast<int>(pwd.size()), ansi.data(), n,
                        nullptr, &usedDefault);
    return !usedDefault;
}

// Converts only to test and drops the bytes. It reports the failure itself; the close queries of
// both password dialogs call it and then set the focus.
bool CheckAnsiPassword(const std::wstring& pwd) {
    std::string ansi;
    if (PasswordToAnsi(pwd, ansi)) return true;
    ErrorDialog(PlainTextHint(mdtError, i18n::DGettext(kDomain, L"The password contains characters that cannot be "
                                                                L"used here. Please enter another password.")));
    return false;
}

TPasswordDialog::TPasswordDialog() : ui::Form(PasswordFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel", L"arrow-rev-green", L"clip-paste-l"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    // The designed height of the encryption group at the current DPI, which Execute adds only when
    // the group is shown.
    Hgt = Scale(49);
    const unsigned ltr = ui::akLeft | ui::akTop | ui::akRight;
    pnTop.Create(*this, {.bounds = {0, 0, 526, 31}, .align = ui::Align::Top});
    // The prompt comes from the caller, so it is kept out of the form's translation.
    lblPrompt.Create(pnTop, {.bounds = {10, 3, 500, 16}, .tabStop = true, .translate = false});
    lblPrompt.SetFont({.style = ui::fsBold});
    pnInput.Create(*this, {.bounds = {0, 31, 526, 55}, .align = ui::Align::Top});
    Label1.Create(pnInput, {.bounds = {20, 7, 200, 16}, .caption = L"Password:"});
    Label1.SetFont({.style = ui::fsBold});
    edtPwd.Create(pnInput, {.bounds = {20, 25, 461, 21}, .anchors = ltr, .hint = L"Password", .password = true});
    bbPaste.Create(pnInput, {.bounds = {485, 18, 35, 33}, .anchors = ui::akTop | ui::akRight,
                             .hint = L"Paste from clipboard", .images = &imlGlyphs, .imageIndex = 3});
    SendMessageW(edtPwd.Handle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(Translate(L"Password").c_str()));
    bbPaste.OnClick = [this] { Paste(); };
    pnBottom.Create(*this, {.bounds = {0, 135, 526, 46}, .align = ui::Align::Bottom});
    gbEncrypt.Create(*this, {.bounds = {0, 86, 526, 49}, .align = ui::Align::Client, .caption = L"AES encryption depth:"});
    rbEncAuto.Create(gbEncrypt, {.bounds = {20, 20, 85, 19}, .caption = L"Automatic", .checked = true, .firstOfGroup = true});
    rbEnc128.Create(gbEncrypt, {.bounds = {110, 20, 85, 19}, .caption = L"128 bit"});
    rbEnc256.Create(gbEncrypt, {.bounds = {200, 20, 85, 19}, .caption = L"256 bit"});
    const unsigned rt = ui::akRight | ui::akTop;
    // Skip ends the dialog with mrYes, so it passes the close query unchecked and Execute returns
    // without writing pwd or encMode.
    btnSkip.Create(pnBottom, {.bounds = {10, 5, 116, 36}, .caption = L"Skip", .modalResult = ui::mrYes,
                              .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 2});
    CreateOkCancel(pnBottom, OKBtn, CancelBtn, imlGlyphs, {339, 5, 71, 36}, {415, 5, 101, 36}, rt);
    // The bottom row is made before the encryption group for its alignment; Tab comes to it last.
    SetWindowPos(pnBottom.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnCloseQuery = [this](bool& canClose) {
        if (ansi_ && GetModalResult() == ui::mrOk && !CheckAnsiPassword(edtPwd.Text())) {
            canClose = false;
            edtPwd.SetFocus();
        }
    };
    OnAfterMonitorDpiChanged = [this](int oldDpi, int newDpi) {
        imlGlyphs.Rescale(newDpi);
        // Scales by the ratio of the two DPI values: 49 at 96 DPI becomes 74 at 144.
        Hgt = MulDiv(Hgt, newDpi, oldDpi);
    };
}

// The field is emptied first because EM_REPLACESEL replaces only the selection and would otherwise
// leave old text around the pasted one. If the clipboard has no text, the field ends up empty.
void TPasswordDialog::Paste() {
    edtPwd.SetText(L"");
    SendMessageW(edtPwd.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(ClipboardText(Handle()).c_str()));
}

int TPasswordDialog::Execute(POINT pos, const std::wstring& title, const std::wstring& prompt, bool skip, bool enc,
                             std::wstring& pwd, int& encMode) {
    SetFormPosition(*this, pos, false);
    SetCaption(title);
    const int w = GetMaxLineWidth(prompt, lblPrompt.FontHandle());
    const int d = MulDiv(2, Dpi(), 96);
    // With two lines, a font height of 13 and 96 DPI, d is 2 and the label is 2 * (13 + 2) + 4 =
    // 34 high; the panel below adds another 4.
    const int labelHeight = CountTextLines(prompt) * (AbsFontHeight(lblPrompt.FontHandle()) + d) + 2 * d;
    lblPrompt.SetText(prompt);
    lblPrompt.SetBounds(lblPrompt.Left(), lblPrompt.Top(), w, labelHeight);
    pnTop.SetBounds(0, 0, pnTop.Width(), labelHeight + 2 * d);
    edtPwd.SetText(L"");
    btnSkip.SetVisible(skip);
    SetActiveControl(&edtPwd);
    gbEncrypt.SetVisible(enc);
    // The form is only ever widened here: a prompt 600 wide with a left margin of 10 gives 620.
    if (ClientSize().cx < w) SetClientWidth(w + 2 * lblPrompt.Left());
    SetClientHeight(pnTop.Height() + pnInput.Height() + pnBottom.Height() + (enc ? Hgt : 0));
    Realign();
    // Modes 2 and 3 both select 256 bit and anything outside 1 to 3 selects Automatic. The way
    // back yields 1, 3 or 0, so a mode passed in as 2 returns as 3.
    rbEnc128.SetChecked(encMode == 1);
    rbEnc256.SetChecked(encMode == 2 || encMode == 3);
    rbEncAuto.SetChecked(encMode < 1 || encMode > 3);
    const int result = ShowModal();
    if (result != ui::mrOk) return result;
    pwd = edtPwd.Text();
    // Without the encryption group the caller's encMode stays as it was.
    if (enc) encMode = rbEnc128.Checked() ? 1 : rbEnc256.Checked() ? 3 : 0;
    return ui::mrOk;
}

// ansi_ is set only while the form runs, so a later wide call on the same object is not
// restricted. The result of PasswordToAnsi can be ignored because the close query has already
// tested this entry.
int TPasswordDialog::Execute(POINT pos, const std::wstring& title, const std::wstring& prompt, bool skip,
                             std::string& pwd) {
    std::wstring entry;
    int encMode = 0;
    ansi_ = true;
    const int result = Execute(pos, title, prompt, skip, false, entry, encMode);
    ansi_ = false;
    if (result == ui::mrOk) PasswordToAnsi(entry, pwd);
    return result;
}

int InputPassword(POINT pos, const std::wstring& title, const std::wstring& prompt, bool skip, bool enc,
                  std::wstring& pwd, int& encMode) {
    TPasswordDialog dialog;
    return dialog.Execute(pos, title, prompt, skip, enc, pwd, encMode);
}

int InputAnsiPasswordAt(POINT pos, const std::wstring& title, const std::wstring& prompt, bool skip, std::string& pwd) {
    TPasswordDialog dialog;
    return dialog.Execute(pos, title, prompt, skip, pwd);
}

int InputAnsiPassword(const std::wstring& title, const std::wstring& prompt, bool skip, std::string& pwd) {
    return InputAnsiPasswordAt(CenterOnMainFormPos, title, prompt, skip, pwd);
}
