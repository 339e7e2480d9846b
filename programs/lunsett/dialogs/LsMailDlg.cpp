/*
 * Edits a mail settings record in a modal dialog and keeps histories of servers, user names and
 * addresses between runs. Execute copies the record into the controls, and copies them back only
 * after OK has passed the close check. The password and the security mode live in MailPwd and
 * fSecureMode rather than in their controls, which merely display them. The address list hl feeds
 * the sender and reply boxes as well as the recipient prompts. LoadFromIni must have succeeded for
 * the destructor to save the histories.
 */
#include "programs/lunsett/dialogs/LsMailDlg.h"

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/text/StringList.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/controls/inputs/InpText.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/passwords/NewPwdDlg.h"
#include "suite/core/history/ListUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/crypto/SettingPasswords.h"

namespace lunsett {
namespace {

// Used for the form and by Tr, so that captions and the texts made at run time come from the same
// translation catalogue.
const wchar_t* const kDomain = L"dialogs-svg";
// Index of the last entry in cbSecure and upper limit for a stored mode; it has to follow when
// entries are added or reordered.
constexpr int kImplicitTls = 3;  // "Always (implicit)"
constexpr int kHistoryLines = 15;

ui::FormParams MailFormParams() {
    ui::FormParams params;
    params.caption = L"Mail settings";
    params.clientWidth = 470;
    params.clientHeight = 432;
    params.border = ui::Border::Dialog;
    params.keyPreview = true;
    params.position = ui::Position::MainFormCenter;
    params.textDomain = kDomain;
    return params;
}

// One black circle for each character, so the masked field still shows the password's length.
std::wstring Dots(size_t count) { return std::wstring(count, L'\u25CF'); }

std::wstring Tr(const wchar_t* text) { return i18n::DGettext(kDomain, text); }

// The text is set last, after the list was emptied and refilled, so the box ends up showing the
// record's value whether or not the history contains it.
void SetItems(ui::ComboBox& combo, const std::vector<std::wstring>& items, const std::wstring& text) {
    combo.Clear();
    for (const std::wstring& item : items) combo.Add(item);
    combo.SetText(text);
}

}  // namespace

TMailDialog::TMailDialog() : ui::Form(MailFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    const ui::ComboStyle history = ui::ComboStyle::DropDown;
    laServer.Create(*this, {.bounds = {10, 8, 300, 16}, .caption = L"SMTP server:"});
    cbServer.Create(*this, {.bounds = {10, 25, 330, 21}, .style = history, .dropDownCount = kHistoryLines});
    laPort.Create(*this, {.bounds = {355, 8, 100, 16}, .caption = L"Port:"});
    // The whole range of TCP ports: a server may listen above 32767.
    edPort.Create(*this, {.bounds = {355, 25, 105, 21}, .value = 25, .minValue = 1, .maxValue = 65535});
    laUser.Create(*this, {.bounds = {10, 52, 200, 16}, .caption = L"User name:"});
    cbUser.Create(*this, {.bounds = {10, 69, 220, 21}, .style = history, .dropDownCount = kHistoryLines});
    laPwd.Create(*this, {.bounds = {240, 52, 185, 16}, .caption = L"Password:"});
    // Read-only because it may hold dots instead of the password: MailPwd is the real value and
    // changes through bbPassword.
    edSmtpPwd.Create(*this, {.bounds = {240, 69, 185, 21}, .hint = L"Click button to enter password", .tabStop = false,
                             .readOnly = true});
    bbPassword.Create(*this, {.bounds = {430, 66, 30, 26}, .hint = L"Enter password", .caption = L"..."});
    cbShowPwd.Create(*this, {.bounds = {240, 96, 220, 19}, .caption = L"Show password"});
    laSecure.Create(*this, {.bounds = {10, 100, 220, 16}, .caption = L"Use secure data connection"});
    // The position of an entry is the value stored as SecureMode, 0 to 3, so the order must not
    // change.
    cbSecure.Create(*this, {.bounds = {10, 117, 220, 21},
                            .items = {Tr(L"None"), Tr(L"If available (explicit)"), Tr(L"Require (explicit)"), Tr(L"Always (implicit)")},
                            .itemIndex = 0});
    laSender.Create(*this, {.bounds = {10, 152, 220, 16}, .caption = L"Sender:"});
    cbSender.Create(*this, {.bounds = {10, 169, 220, 21}, .style = history, .dropDownCount = kHistoryLines});
    laReply.Create(*this, {.bounds = {240, 152, 220, 16}, .caption = L"Reply-To:"});
    cbReply.Create(*this, {.bounds = {240, 169, 220, 21}, .style = history, .dropDownCount = kHistoryLines});
    laRecipients.Create(*this, {.bounds = {10, 196, 300, 16}, .caption = L"Recipients:"});
    lbRecipients.Create(*this, {.bounds = {10, 213, 300, 95}});
    btnAdd.Create(*this, {.bounds = {320, 213, 140, 28}, .caption = L"Add recipient", .layout = blGlyphLeft});
    btnRemove.Create(*this, {.bounds = {320, 246, 140, 28}, .caption = L"Remove recipient", .layout = blGlyphLeft});
    btnEdit.Create(*this, {.bounds = {320, 279, 140, 28}, .caption = L"Edit recipient", .layout = blGlyphLeft});
    laSubject.Create(*this, {.bounds = {10, 314, 300, 16}, .caption = L"Subject:"});
    edSubject.Create(*this, {.bounds = {10, 331, 450, 21}});
    cbMail.Create(*this, {.bounds = {10, 360, 220, 30}, .caption = L"Enable mail delivery", .wordWrap = true});
    cbMailLog.Create(*this, {.bounds = {240, 360, 220, 30}, .caption = L"Write communication log to file",
                             .wordWrap = true});
    CreateOkCancel(*this, OKBtn, CancelBtn, imlGlyphs, {284, 392, 76, 36}, {364, 392, 96, 36},
                   ui::akRight | ui::akBottom);

    bbPassword.OnClick = [this] { bbPasswordClick(); };
    cbShowPwd.OnClick = [this] { ShowPassword(); };
    cbSecure.OnChange = [this] { cbSecureCloseUp(); };
    btnAdd.OnClick = [this] { btnAddClick(); };
    btnRemove.OnClick = [this] { btnRemoveClick(); };
    btnEdit.OnClick = [this] { btnEditClick(); };
    lbRecipients.OnDblClick = [this] { btnEditClick(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// A failed save is shown as a message, since an exception must not leave the destructor.
TMailDialog::~TMailDialog() {
    try {
        SaveHistories();
    } catch (const rtl::Exception& e) {
        ErrorDialog(PlainTextHint(mdtError, e.Message()));
    }
}

// When a read raises, FIniName stays empty, so nothing is saved later and another call may try
// again. After a success further calls are ignored and cannot replace histories that have grown
// since.
void TMailDialog::LoadFromIni(const std::wstring& iniName) {
    if (!FIniName.empty() || iniName.empty()) return;
    LoadComboHistory(iniName, L"SmtpServer", cbServer, -1, false);
    LoadComboHistory(iniName, L"MailUser", cbUser, -1, false);
    LoadHistoryList(iniName, L"MailTo", L"Address", hl, false);
    // Only a file that could be read gets the histories back.
    FIniName = iniName;
}

// Sections and keys have to match those in LoadFromIni.
void TMailDialog::SaveHistories() {
    if (FIniName.empty()) return;
    SaveComboHistory(FIniName, L"SmtpServer", true, cbServer, -1, false);
    SaveComboHistory(FIniName, L"MailUser", true, cbUser, -1, false);
    SaveHistoryList(FIniName, L"MailTo", L"Address", true, hl, false);
}

// Fills every control anew, so nothing from an earlier cancelled call shows up. Cancel returns
// before the first write to `data`; addresses confirmed in the recipient prompts remain in the
// history even then.
bool TMailDialog::Execute(const std::wstring& prompt, bool showPwd, TMailData& data) {
    cbShowPwd.SetVisible(showPwd);
    cbShowPwd.SetChecked(false);
    cbMail.SetText(prompt);
    cbMail.SetVisible(!prompt.empty());
    cbServer.SetText(data.SMTP);
    cbUser.SetText(data.Username);
    // MailPwd and the cleared check box must both be in place before ShowPassword, which builds
    // the field from them. The password therefore starts out masked each time.
    MailPwd = data.Password;
    ShowPassword();
    SetItems(cbSender, hl, data.Sender);
    SetItems(cbReply, hl, data.ReplyTo);
    lbRecipients.Clear();
    // Quotes protect a comma inside an address entry: "a,b",c gives the two recipients a,b and c.
    // The join after OK uses the same delimiter and quote, so the list can be read back.
    for (const std::wstring& address : rtl::SplitDelimited(data.Recipients, L',', L'"')) lbRecipients.Add(address);
    // A stored mode outside the list is pulled to the nearest end, for example 7 to 3 and -1 to 0.
    fSecureMode = std::clamp(data.SecureMode, 0, kImplicitTls);
    // fSecureMode already equals this index, so cbSecureCloseUp would see no change and leave the
    // port alone. The port is also set afterwards, so a stored 587 is kept.
    cbSecure.SetItemIndex(fSecureMode);
    edPort.SetValue(data.Port);
    edSubject.SetText(data.Subject);
    cbMailLog.SetChecked(data.WriteLog);
    cbMail.SetChecked(data.Enabled);
    SetActiveControl(&cbServer);
    if (ShowModal() != ui::mrOk) return false;
    data.SMTP = cbServer.Text();
    data.Port = static_cast<int>(edPort.Value());
    data.Username = cbUser.Text();
    data.Password = MailPwd;
    data.Sender = cbSender.Text();
    AddToHistoryList(hl, data.Sender);
    data.ReplyTo = cbReply.Text();
    AddToHistoryList(hl, data.ReplyTo);
    std::vector<std::wstring> recipients;
    for (int i = 0; i < lbRecipients.Count(); ++i) recipients.push_back(lbRecipients.Item(i));
    data.Recipients = rtl::JoinDelimited(recipients, L',', L'"');
    // Taken from fSecureMode, which stays within 0 to 3, while the box's index can be negative
    // when nothing is selected.
    data.SecureMode = fSecureMode;
    data.Subject = edSubject.Text();
    data.WriteLog = cbMailLog.Checked();
    data.Enabled = cbMail.Checked();
    return true;
}

// Checks apply to OK alone, the server before the recipients. With no recipient the add prompt
// opens at once, but this close stays refused even if an address is entered, so OK has to be
// pressed again.
void TMailDialog::FormCloseQuery(bool& canClose) {
    if (GetModalResult() != ui::mrOk) return;
    if (cbServer.Text().empty()) {
        canClose = false;
        ErrorDialog(PlainTextHint(mdtError, Tr(L"Please specify an SMTP server!")));
        cbServer.SetFocus();
    } else if (lbRecipients.Count() == 0) {
        canClose = false;
        ErrorDialog(PlainTextHint(mdtError, Tr(L"Please specify at least one recipient!")));
        btnAddClick();
    }
}

// Has to be called after each change of MailPwd or of the check box, as the field does not follow
// them by itself.
void TMailDialog::ShowPassword() {
    edSmtpPwd.SetText(cbShowPwd.Checked() ? MailPwd : Dots(MailPwd.size()));
}

void TMailDialog::bbPasswordClick() {
    // A password the settings file cannot keep as typed (characters outside the ANSI code page,
    // more than 64 characters) would make every later login fail: it is refused here, and the
    // entry asked for again.
    for (;;) {
        // A fresh entry each round, so a refused password is not offered again. Cancelling leaves
        // MailPwd as it was.
        std::wstring entry;
        TNewPwdDialog dialog;
        if (!dialog.Execute(GetScreenTopLeft(bbPassword), Text(), entry, false, false, 8)) return;
        const std::wstring problem = SettingPasswordProblem(entry);
        if (problem.empty()) {
            MailPwd = entry;
            ShowPassword();
            return;
        }
        ErrorDialog(PlainTextHint(mdtError, problem));
    }
}

// The prompt gets a copy of the history, so it cannot shorten hl itself. A confirmed address
// enters hl immediately; on cancel the result is false and hl stays unchanged.
bool TMailDialog::AskAddress(const std::wstring& title, std::wstring& text) {
    // The input's own list holds only its drop-down count; the address history keeps 50.
    std::vector<std::wstring> offered = hl;
    if (!InputTextWithHistory(GetCursorPoint(), title, Tr(L"Address:"), false, L"", &offered, false, text)) return false;
    AddToHistoryList(hl, text);
    return true;
}

// An address already listed is not added twice. The comparison is exact, so two spellings that
// differ in case count as different.
void TMailDialog::btnAddClick() {
    std::wstring text;
    if (!AskAddress(Tr(L"New mail recipient"), text)) return;
    for (int i = 0; i < lbRecipients.Count(); ++i)
        if (lbRecipients.Item(i) == text) return;
    // Add returns the new entry's index, which is selected so that Edit and Remove act on it next.
    lbRecipients.SetItemIndex(lbRecipients.Add(text));
}

// Also reached by a double click in the list; without a selection the index is negative and
// nothing happens.
void TMailDialog::btnEditClick() {
    const int index = lbRecipients.ItemIndex();
    if (index < 0) return;
    std::wstring text = lbRecipients.Item(index);
    if (!AskAddress(Tr(L"Edit mail recipient"), text)) return;
    // A list box cannot change an entry's text, so it is deleted and inserted again at the same
    // index. Of entries 0 to 3, number 2 is removed, old 3 moves up to 2, and the insert pushes it
    // back to 3.
    SendMessageW(lbRecipients.Handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageW(lbRecipients.Handle(), LB_INSERTSTRING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.c_str()));
    lbRecipients.SetItemIndex(index);
}

void TMailDialog::btnRemoveClick() {
    const int index = lbRecipients.ItemIndex();
    if (index < 0) return;
    if (!ConfirmDialog(PlainTextHint(mdtConfirm, SafeFormat(Tr(L"Remove recipient:\r\n%s\r\nfrom list?"),
                                                                 {lbRecipients.Item(index)}))))
        return;
    SendMessageW(lbRecipients.Handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    // Selects the entry that moved up, or the new last one: removing index 2 of three entries
    // selects 1. Removing the sole entry gives -1, which means no selection.
    lbRecipients.SetItemIndex(std::min(index, lbRecipients.Count() - 1));
}

// A real change of mode replaces the port, even one typed by hand: 465 for implicit TLS, 25 for
// the other modes. Choosing the current mode again keeps the port, which is why the previous mode
// is remembered.
void TMailDialog::cbSecureCloseUp() {
    const int mode = cbSecure.ItemIndex();
    if (mode < 0 || mode == fSecureMode) return;
    edPort.SetValue(mode == kImplicitTls ? 465 : 25);
    fSecureMode = mode;
}

}  // namespace lunsett
