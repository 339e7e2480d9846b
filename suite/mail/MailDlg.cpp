/*
 * Runs the modal dialog that edits the mail settings of one task, and implements the recipient
 * list used in it. EditMailSettings loads the input histories, fills the controls from the
 * caller's data and copies them back only after OK; the destructor stores the histories. Closing
 * with OK, the test mail and the final result all work on the same snapshot, built from the
 * controls by Entered. Both passwords live in members, not in controls. The recipient list keeps
 * its own vector beside the list box strings, and the two must stay in the same order.
 */
#include "suite/mail/MailDlg.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/text/StringList.h"
#include "suite/controls/buttons/ButtonRow.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/controls/lists/EditFileListDlg.h"
#include "suite/controls/inputs/InpText.h"
#include "suite/controls/passwords/NewPwdDlg.h"
#include "suite/controls/inputs/PhDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/progress/StatWind.h"
#include "suite/mail/MailTestDlg.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/history/ListUtils.h"
#include "suite/core/ui/StyleUtils.h"
#include "suite/core/ui/WinUtils.h"

namespace {

ui::FormParams MailFormParams() {
    ui::FormParams params;
    params.caption = L"E-Mail configuration";
    params.clientWidth = 560;
    params.clientHeight = 560;
    params.border = ui::Border::Dialog;
    params.keyPreview = true;
    params.position = ui::Position::MainFormCenter;
    return params;
}

constexpr int kHistoryItems = 15;
constexpr int kAddressHistory = 50;

// Cuts at the last slash of either kind: C:\logs\run.txt gives C:\logs, and a bare file name gives
// an empty string.
std::wstring Folder(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

}  // namespace

// Asks again until the password can be stored or the user cancels. On cancel the result is false
// and pwd keeps its value, which the callers rely on to retain the old password. Each round starts
// with an empty entry, so a refused password is not offered again.
bool AskStorablePassword(POINT pos, const std::wstring& title, bool confirm, int minLen, std::wstring& pwd) {
    for (;;) {
        TNewPwdDialog dialog;
        std::wstring entry;
        if (!dialog.Execute(pos, title, entry, confirm, false, minLen)) return false;
        // The backup program keeps at most 64 ANSI characters: another password would be used.
        if (IsStorablePassword(entry)) {
            pwd = entry;
            return true;
        }
        ErrorDialogAt(pos, PlainTextHint(mdtError, _(L"The password must not be longer than 64 characters "
                                                     L"and may only hold characters of the system's code page!")));
    }
}

TMailDialog::TMailDialog() : ui::Form(MailFormParams()) {
    // The glyphs must be loaded and scaled before CreateControls, which hands the image list to
    // the OK and Cancel buttons.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel"});
    imlGlyphs.Rescale(Dpi());
    CreateControls();
    CreateHistoryMenu();
    OnCloseQuery = [this](bool& canClose) { CloseQuery(canClose); };
    OnKeyDown = [](WORD key, bool& handled) {
        if (key != VK_F1) return;
        ShowHelpTopic(L"cv-options.html#mail");
        handled = true;
    };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// Runs after Cancel as well as after OK, but Execute adds new entries to the histories only after
// OK.
TMailDialog::~TMailDialog() { SaveHistories(); }

void TMailDialog::CreateControls() {
    lbTask.Create(*this, {.bounds = {8, 6, 544, 18}, .showAccelChar = false, .translate = false});
    lbServer.Create(*this, {.bounds = {8, 30, 214, 16}, .caption = L"SMTP server:"});
    cbServer.Create(*this, {.bounds = {8, 47, 214, 23}, .hint = L"Server name", .dropDownCount = kHistoryItems});
    lbPort.Create(*this, {.bounds = {230, 30, 70, 16}, .caption = L"Port:"});
    edPort.Create(*this, {.bounds = {230, 47, 70, 23}, .value = 25, .minValue = 0, .maxValue = 65535});
    gbSecure.Create(*this, {.bounds = {310, 26, 242, 50}, .caption = L"Use secure data connection"});
    // The item index is cast straight to TSecTransfer and back, so the order of these texts must
    // follow the enum's values.
    cbSecure.Create(gbSecure, {.bounds = {10, 19, 222, 23},
                               .items = {_(L"None"), _(L"If available (explicit)"), _(L"Require (explicit)"), _(L"Always (implicit)")},
                               .itemIndex = 0});
    lbUser.Create(*this, {.bounds = {8, 80, 214, 16}, .caption = L"User name:"});
    cbUser.Create(*this, {.bounds = {8, 97, 214, 23}, .hint = L"User name", .dropDownCount = kHistoryItems});
    lbPwd.Create(*this, {.bounds = {230, 80, 200, 16}, .caption = L"Password:"});
    edPwd.Create(*this, {.bounds = {230, 97, 236, 23}, .hint = L"Click button to enter password", .readOnly = true});
    btnPwd.Create(*this, {.bounds = {470, 95, 82, 27}, .hint = L"Click button to enter password", .caption = L"Password"});

    lbSender.Create(*this, {.bounds = {8, 128, 264, 16}, .caption = L"Sender:"});
    cbSender.Create(*this, {.bounds = {8, 145, 264, 23}, .hint = L"Sender", .style = ui::ComboStyle::DropDown});
    lbReplyTo.Create(*this, {.bounds = {280, 128, 272, 16}, .caption = L"Reply-to address:"});
    cbReplyTo.Create(*this, {.bounds = {280, 145, 272, 23}, .hint = L"Reply-to address",
                             .style = ui::ComboStyle::DropDown});

    lbRecipients.Create(*this, {.bounds = {8, 176, 380, 16}, .caption = L"Recipients:"});
    lbxRecipients.Create(*this, {.bounds = {8, 193, 380, 108}});
    btnAddRecipient.Create(*this, {.bounds = {396, 193, 156, 28}, .caption = L"Add recipient", .layout = blGlyphLeft});
    btnRemoveRecipient.Create(*this, {.bounds = {396, 225, 156, 28}, .caption = L"Remove recipient", .layout = blGlyphLeft});
    btnEditRecipient.Create(*this, {.bounds = {396, 257, 156, 28}, .caption = L"Edit recipient", .layout = blGlyphLeft});
    lbNote.Create(*this, {.bounds = {8, 305, 544, 16}, .caption = L"Only recipients with checkmarks will receive a mail in any case"});

    lbSubject.Create(*this, {.bounds = {8, 328, 300, 16}, .caption = L"Subject:"});
    cbSubject.Create(*this, {.bounds = {8, 345, 500, 23}, .dropDownCount = kHistoryItems});
    btnPlaceholder.Create(*this, {.bounds = {512, 343, 40, 27}, .hint = L"Insert placeholder", .caption = L"%"});

    // The zip choice beside this group applies only to an attached log, so its box is disabled
    // while "Never" is selected. Its index stays as it was and is still returned by Entered.
    rgLog.Create(*this, {.bounds = {8, 378, 170, 88}, .caption = L"Attach log file",
                         .items = {N_(L"Never"), N_(L"Always"), N_(L"Only on errors")}, .itemIndex = 0});
    lbZip.Create(*this, {.bounds = {186, 384, 140, 16}, .caption = L"Pack as zip file"});
    // The index is the TZipMode value itself: 0 is zmNo, 1 is zmYes and 2 is zmEncrypt.
    cbZip.Create(*this, {.bounds = {186, 401, 140, 23}, .hint = L"Compress attached log file",
                         .items = {_(L"No"), _(L"Plain text"), _(L"Encrypted")}, .itemIndex = 0});
    lbAttachments.Create(*this, {.bounds = {336, 378, 176, 16}, .caption = L"Other attachments:"});
    lbxAttachments.Create(*this, {.bounds = {336, 395, 176, 72}, .multiSelect = true});
    btnSelectFiles.Create(*this, {.bounds = {516, 395, 36, 24}, .hint = L"Select files to be attached", .caption = L"+"});
    btnRemoveFiles.Create(*this, {.bounds = {516, 419, 36, 24}, .hint = L"Remove attachments from list", .caption = L"-"});
    btnEditFile.Create(*this, {.bounds = {516, 443, 36, 24}, .hint = L"Edit selected attachment", .caption = L"..."});

    // Here "Only on errors" comes before the sending case, the reverse of TMailMode. ShowData and
    // Execute therefore translate between index and enum; a plain cast would swap the two.
    rgAction.Create(*this, {.bounds = {8, 474, 318, 80}, .caption = L"Send mail after action",
                            .items = {N_(L"Never"), N_(L"Only on errors"), N_(L"As specified in list of recipients")}, .itemIndex = 0});
    btnTest.Create(*this, {.bounds = {336, 518, 60, 36}, .hint = L"Send mail to check settings", .caption = L"Test"});
    const unsigned rb = ui::akRight | ui::akBottom;
    CreateOkCancel(*this, OKBtn, CancelBtn, imlGlyphs, {400, 518, 70, 36}, {474, 518, 78, 36}, rb);
    // This needs every control to exist already, since it sets their anchors and measures the
    // action group and the button row.
    FitButtons();

    btnPwd.OnClick = [this] { PwdClick(); };
    cbSecure.OnChange = [this] { SecureChange(); };
    rgLog.OnClick = [this] { cbZip.SetEnabled(rgLog.ItemIndex() != 0); };
    cbZip.OnChange = [this] { ZipChange(); };
    btnAddRecipient.OnClick = [this] { AddRecipientClick(); };
    btnRemoveRecipient.OnClick = [this] { RemoveRecipientClick(); };
    btnEditRecipient.OnClick = [this] { EditRecipientClick(); };
    lbxRecipients.OnDblClick = [this] { EditRecipientClick(); };
    lbxRecipients.OnItemHint = [this](const std::wstring& hint) { SetToolTip(lbxRecipients.Handle(), hint); };
    btnSelectFiles.OnClick = [this] { SelectFilesClick(); };
    btnRemoveFiles.OnClick = [this] { RemoveFilesClick(); };
    btnEditFile.OnClick = [this] { EditFileClick(); };
    btnPlaceholder.OnClick = [this] { PlaceholderClick(); };
    btnTest.OnClick = [this] { TestClick(); };
}

// Makes room for the bottom button row when its buttons need more than their design widths. The
// anchors have to be set before the width changes, because they decide which controls stretch and
// which only move along.
void TMailDialog::FitButtons() {
    // What ends at the dialog's right edge follows it when the row widens the dialog.
    for (ui::Window* w : std::initializer_list<ui::Window*>{&lbTask, &gbSecure, &cbSecure, &edPwd, &cbReplyTo, &lbxRecipients,
                                                           &lbNote, &cbSubject, &lbxAttachments})
        w->SetAnchors(ui::akLeft | ui::akTop | ui::akRight);
    for (ui::Window* w : std::initializer_list<ui::Window*>{&btnPwd, &btnAddRecipient, &btnRemoveRecipient, &btnEditRecipient,
                                                           &btnPlaceholder, &btnSelectFiles, &btnRemoveFiles, &btnEditFile})
        w->SetAnchors(ui::akTop | ui::akRight);
    const std::initializer_list<TRowButton> row{{&btnTest, Scale(60)}, {&OKBtn, Scale(70)}, {&CancelBtn, Scale(78)}};
    // Unscaled, the room is 560 - 8 - (8 + 318 + 10) = 216, exactly the design widths 60 + 70 + 78
    // plus two gaps of 4. If the row needed 240, the dialog would grow by 24.
    const int room = ClientSize().cx - Scale(8) - (rgAction.Left() + rgAction.Width() + Scale(10));
    const int need = ButtonRowWidth(row, Scale(4));
    if (need > room) SetClientWidth(ClientSize().cx + need - room);
    PlaceButtonRow(row, ClientSize().cx - Scale(8), TRowEdge::Right, Scale(4));
}

// Takes effect once: a second call, or one with an empty name, changes nothing. Without a name no
// history is loaded, and SaveHistories then writes none either.
void TMailDialog::Init(const std::wstring& iniName) {
    if (!FIniName.empty() || iniName.empty()) return;
    FIniName = iniName;
    cbServer.LoadFromIni(FIniName, L"SmtpServer");
    cbUser.LoadFromIni(FIniName, L"MailUser");
    cbSubject.LoadFromIni(FIniName, L"Subjects");
    LoadHistoryList(FIniName, L"MailTo", L"Address", hl, false);
}

void TMailDialog::SaveHistories() {
    if (FIniName.empty()) return;
    // The dialog is going away: a history that cannot be written is lost, not the settings.
    try {
        SaveHistoryList(FIniName, L"MailTo", L"Address", true, hl, false);
        for (THistoryCombo* box : {&cbServer, &cbUser, &cbSubject}) box->SaveHistory();
    } catch (const std::exception&) {
    }
}

// Both boxes offer the same address history. The text of each is saved and put back, so refilling
// the list does not change what the user has entered.
void TMailDialog::FillAddressBoxes() {
    for (ui::ComboBox* box : {&cbSender, &cbReplyTo}) {
        const std::wstring text = box->Text();
        box->Clear();
        for (const std::wstring& a : hl) box->Add(a);
        box->SetText(text);
    }
}

// The field shows one dot for each character and is read-only. Its text is never read back; the
// password itself stays in MailPwd.
void TMailDialog::ShowPasswordDots() { edPwd.SetText(std::wstring(MailPwd.size(), L'\u25CF')); }

// Fills every control from the settings and sets the two remembered indexes that SecureChange and
// ZipChange compare with or fall back to. Execute calls it before the dialog is shown.
void TMailDialog::ShowData(const TMailData& data, TMailMode mode) {
    // mmAlways has the value 1 but is shown as item 2, and mmError has the value 2 but is shown as
    // item 1.
    rgAction.SetItemIndex(mode == mmAlways ? 2 : mode == mmError ? 1 : 0);
    cbServer.SetText(data.SMTP);
    cbUser.SetText(data.Username);
    edPort.SetValue(data.Port);
    MailPwd = data.Password;
    ShowPasswordDots();
    FillAddressBoxes();
    cbSender.SetText(data.Sender);
    cbReplyTo.SetText(data.ReplyTo);
    lbxRecipients.SetRecipients(ParseRecipients(data.Recipients));
    // This is set before the combo box, so that SecureChange, should it run, finds no difference
    // and leaves the stored port alone. The clamp turns a value outside 0..3 into the nearer end,
    // for example 7 into 3.
    fSecureMode = std::clamp(static_cast<int>(data.SecureMode), 0, 3);
    cbSecure.SetItemIndex(fSecureMode);
    rgLog.SetItemIndex(data.LogMode == mmAlways ? 1 : data.LogMode == mmError ? 2 : 0);
    // Remembers the last accepted zip choice, to which ZipChange returns when no password is
    // given.
    zipIndex_ = std::clamp(static_cast<int>(data.ZipMode), 0, 2);
    cbZip.SetItemIndex(zipIndex_);
    cbZip.SetEnabled(data.LogMode != mmNone);
    CryptPwd = data.CryptKey;
    cbSubject.SetText(data.Subject);
    lbxAttachments.Clear();
    // Comma and quote are the same pair that Entered joins with, so a path containing a comma
    // remains one entry.
    for (const std::wstring& a : rtl::SplitDelimited(data.Attachments, L',', L'"')) lbxAttachments.Add(a);
}

// Builds the settings from the controls without changing anything, so it can be called at any time
// while the dialog exists. Nothing is checked here; that is CloseCheck's part.
TMailData TMailDialog::Entered() const {
    TMailData d;
    d.SMTP = cbServer.Text();
    d.Port = static_cast<int>(const_cast<TRangeEdit&>(edPort).Value());
    d.Username = cbUser.Text();
    d.Password = MailPwd;
    d.Sender = cbSender.Text();
    d.ReplyTo = cbReplyTo.Text();
    d.Recipients = JoinRecipients(lbxRecipients.Recipients());
    // A combo box without a selection reports -1, which is taken as item 0. The zip mode below
    // follows the same rule.
    d.SecureMode = static_cast<TSecTransfer>(std::max(cbSecure.ItemIndex(), 0));
    const int log = rgLog.ItemIndex();
    d.LogMode = log == 1 ? mmAlways : log == 2 ? mmError : mmNone;
    d.ZipMode = static_cast<TZipMode>(std::max(cbZip.ItemIndex(), 0));
    // The key leaves the dialog only together with zmEncrypt. CryptPwd itself stays, so switching
    // to another mode and back does not lose it.
    d.CryptKey = d.ZipMode == zmEncrypt ? CryptPwd : L"";
    d.Subject = cbSubject.Text();
    std::vector<std::wstring> files;
    for (int i = 0; i < lbxAttachments.Count(); ++i) files.push_back(lbxAttachments.Item(i));
    d.Attachments = rtl::JoinDelimited(files, L',', L'"');
    return d;
}

// Checks the current entries and returns true if nothing is wrong. Otherwise it shows the message
// and takes the user to the field concerned. Both OK and Test go through it.
bool TMailDialog::CloseCheck() {
    const TMailCheck check = CheckMailSettings(Entered());
    if (check.Field == TMailField::None) return true;
    ErrorDialogAt(CenterOnMainFormPos, PlainTextHint(mdtError, check.Message));
    switch (check.Field) {
        case TMailField::Server: SetActiveControl(&cbServer); break;
        case TMailField::User: SetActiveControl(&cbUser); break;
        // A complaint about the recipients opens the input for a new one directly. The result is
        // still false afterwards, so the user has to press OK or Test again.
        case TMailField::Recipients: AddRecipientClick(); break;
        case TMailField::ReplyTo: SetActiveControl(&cbReplyTo); break;
        case TMailField::ZipMode: SetActiveControl(&cbZip); break;
        case TMailField::None: break;
    }
    return false;
}

void TMailDialog::CloseQuery(bool& canClose) {
    // While the mailer works the dialog stays: its Test handler is still running.
    if (sending_) {
        canClose = false;
        return;
    }
    // Only OK is checked; Cancel must be able to leave the dialog with incomplete entries.
    if (GetModalResult() == ui::mrOk) canClose = CloseCheck();
}

// Shows the dialog and returns true after OK. In every other case data and mode stay untouched, so
// the caller can pass its live settings.
bool TMailDialog::Execute(TTestMailSender& sender, const std::wstring& caption, TMailData& data, TMailMode& mode) {
    lbTask.SetText(caption);
    fMailer = &sender;
    // The part before the first colon goes to the placeholder selection: "Full: Documents" gives
    // "Full". Without a colon, find returns npos and the whole caption is used.
    Action = caption.substr(0, caption.find(L':'));
    ShowData(data, mode);
    WatchHistoryBoxes();
    const int result = ShowModal();
    // The sender belongs to the caller and is borrowed only for this call. TestClick does nothing
    // while the pointer is null.
    fMailer = nullptr;
    if (result != ui::mrOk) return false;
    const int action = rgAction.ItemIndex();
    mode = action == 1 ? mmError : action == 2 ? mmAlways : mmNone;
    data = Entered();
    // The histories grow only at this point, after the entries have passed CloseCheck; a cancelled
    // dialog adds nothing.
    AddToHistory(hl, data.Sender, kAddressHistory);
    AddToHistory(hl, data.ReplyTo, kAddressHistory);
    for (THistoryCombo* box : {&cbServer, &cbUser, &cbSubject}) box->AddItem(box->Text());
    return true;
}

// Sets the usual port for the new mode: 465 for implicit, 25 for the others. Choosing the current
// mode again returns early and keeps a port typed by hand; a real change overwrites it, even from
// index 1 to 2.
void TMailDialog::SecureChange() {
    const int index = cbSecure.ItemIndex();
    if (index < 0 || index == fSecureMode) return;
    edPort.SetValue(index == stImplicit ? 465 : 25);
    fSecureMode = index;
}

void TMailDialog::ZipChange() {
    const int index = cbZip.ItemIndex();
    // The visibility test keeps the password prompt away while ShowData fills the controls before
    // the dialog appears. If the user cancels and a key already exists, that key stays in use and
    // the choice is accepted.
    if (index == zmEncrypt && Visible()) {
        std::wstring pwd;
        if (AskStorablePassword(GetScreenTopRight(cbZip), _(L"File encryption"), true,
                                SuiteSettings.OtherSettings.MinPwdLength, pwd)) {
            CryptPwd = pwd;
        } else if (CryptPwd.empty()) {
            // Without a password the log would go out in a plain zip: the choice goes back.
            cbZip.SetItemIndex(zipIndex_);
            return;
        }
    }
    zipIndex_ = index;
}

void TMailDialog::PwdClick() {
    std::wstring pwd;
    // This password is set by the mail account, so it is entered once and has no minimum length,
    // unlike the new file password in ZipChange.
    if (!AskStorablePassword(GetScreenTopLeft(btnPwd), Text(), false, 0, pwd)) return;
    MailPwd = pwd;
    ShowPasswordDots();
}

void TMailDialog::AddRecipientClick() {
    std::wstring address;
    // The input gets a copy, so whatever it does with the choices does not reach the history that
    // is saved later.
    std::vector<std::wstring> choices = hl;
    if (!InputTextWithHistory(GetCursorPoint(), _(L"New mail recipient"), _(L"Address:"), false, L"", &choices, false,
                              address))
        return;
    // An address already listed is dropped silently. A new one starts checked, which means it gets
    // a mail in any case.
    if (address.empty() || lbxRecipients.IndexOf(address) >= 0) return;
    lbxRecipients.Append({address, TRecipientState::Checked});
}

void TMailDialog::RemoveRecipientClick() {
    const int index = lbxRecipients.ItemIndex();
    if (index < 0) return;
    const std::wstring address = lbxRecipients.Recipients()[static_cast<std::size_t>(index)].Address;
    if (!ConfirmDialogAt(GetScreenBottomRight(btnRemoveRecipient),
                         PlainTextHint(mdtConfirm, SafeFormat(_(L"Remove recipient:\r\n%s\r\nfrom list?"), {address}))))
        return;
    lbxRecipients.Remove(index);
}

// Offers the selected address for editing. An empty result counts as cancel, and Replace keeps the
// recipient's check state.
void TMailDialog::EditRecipientClick() {
    const int index = lbxRecipients.ItemIndex();
    if (index < 0) return;
    std::wstring address = lbxRecipients.Recipients()[static_cast<std::size_t>(index)].Address;
    std::vector<std::wstring> choices = hl;
    if (!InputTextWithHistory(GetCursorPoint(), _(L"Edit mail recipient"), _(L"Address:"), false, L"", &choices, false,
                              address) ||
        address.empty())
        return;
    lbxRecipients.Replace(index, address);
}

// Room is tested twice: first for a single file, so that a full list does not open the file dialog
// at all, then for the number actually picked. With room for 2 of 5 picked files, the first 2 are
// added and the limit message follows.
void TMailDialog::SelectFilesClick() {
    const std::size_t present = static_cast<std::size_t>(lbxAttachments.Count());
    if (AttachmentsThatFit(present, 1) == 0) {
        ErrorDialogAt(GetScreenBottomRight(btnSelectFiles), PlainTextHint(mdtError, AttachmentLimitMessage()));
        return;
    }
    const int selected = lbxAttachments.ItemIndex();
    // Browsing starts in the folder of the selected attachment, or in the default log folder when
    // none is selected.
    TOpenFileRequest request{_(L"Select files to be attached"),
                             selected >= 0 ? Folder(lbxAttachments.Item(selected)) : GetDefaultLogDir(),
                             _(L"All files") + L"|*.*", true};
    std::vector<std::wstring> files;
    if (!OpenFilesWithDialog(Handle(), request, files)) return;
    // The task file holds only ten attachments: the rest would vanish at the next read.
    const std::size_t fit = AttachmentsThatFit(present, files.size());
    for (std::size_t i = 0; i < fit; ++i) lbxAttachments.Add(files[i]);
    if (fit < files.size())
        ErrorDialogAt(GetScreenBottomRight(btnSelectFiles), PlainTextHint(mdtError, AttachmentLimitMessage()));
}

// Gathers the unselected entries in order and rebuilds the list from them, so no index shifts
// during the removal. The list is not touched before the user confirms, and without a selection
// there is no question.
void TMailDialog::RemoveFilesClick() {
    std::vector<std::wstring> kept;
    bool any = false;
    for (int i = 0; i < lbxAttachments.Count(); ++i) {
        if (lbxAttachments.Selected(i))
            any = true;
        else
            kept.push_back(lbxAttachments.Item(i));
    }
    if (!any || !ConfirmDialogAt(GetScreenBottomRight(btnRemoveFiles),
                                 PlainTextHint(mdtConfirm, _(L"Remove selected attachments?"))))
        return;
    lbxAttachments.Clear();
    for (const std::wstring& f : kept) lbxAttachments.Add(f);
}

void TMailDialog::EditFileClick() {
    const int index = lbxAttachments.ItemIndex();
    // With nothing selected the button adds a path typed by hand, subject to the same limit as the
    // file selection.
    if (index < 0) {
        if (AttachmentsThatFit(static_cast<std::size_t>(lbxAttachments.Count()), 1) == 0) {
            ErrorDialogAt(GetScreenBottomRight(btnEditFile), PlainTextHint(mdtError, AttachmentLimitMessage()));
            return;
        }
        std::wstring path;
        if (InputLine(GetCursorPoint(), _(L"Add attachment"), _(L"File path:"), path) && !path.empty())
            lbxAttachments.Add(path);
        return;
    }
    std::wstring path = lbxAttachments.Item(index);
    if (!InputLine(GetCursorPoint(), _(L"Edit attachment"), _(L"File path:"), path) || path.empty()) return;
    std::vector<std::wstring> items;
    // The whole list is rebuilt with only this entry exchanged, so the order, and with it the
    // numbering of the attachment keys, stays the same.
    for (int i = 0; i < lbxAttachments.Count(); ++i) items.push_back(i == index ? path : lbxAttachments.Item(i));
    lbxAttachments.Clear();
    for (const std::wstring& f : items) lbxAttachments.Add(f);
    lbxAttachments.SetItemIndex(index);
}

void TMailDialog::PlaceholderClick() {
    const std::wstring ph = SelectPlaceholder(GetScreenBottomRight(btnPlaceholder), ptMail, Action);
    if (ph.empty()) return;
    DWORD start = 0, end = 0;
    SendMessageW(cbSubject.Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    std::wstring text = cbSubject.Text();
    // Selection and text come from separate calls, so both ends are limited to the text's length.
    // The start is cut first because clamp needs its lower bound not above the upper one. In
    // "Backup ok" a selection of 7 to 9 replaces "ok"; with equal ends the placeholder is
    // inserted.
    start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
    end = std::clamp<DWORD>(end, start, static_cast<DWORD>(text.size()));
    text.replace(start, end - start, ph);
    cbSubject.SetText(text);
}

bool EditMailSettings(TTestMailSender& sender, const std::wstring& iniName, const std::wstring& caption,
                      TMailData& data, TMailMode& mode) {
    TMailDialog dialog;
    // Init has to come before Execute, which fills the sender and reply-to lists from the loaded
    // history. The histories are written when the dialog goes out of scope.
    dialog.Init(iniName);
    return dialog.Execute(sender, caption, data, mode);
}

// Sends a test mail with what is in the controls now, not with the caller's stored settings. The
// same check as for OK comes first, so incomplete entries never reach the mailer.
void TMailDialog::TestClick() {
    if (sending_ || !fMailer || !CloseCheck()) return;
    const TMailData data = Entered();
    TStatusWindow status;
    status.ShowStatus(CenterOnMainFormPos, _(L"Checking mail settings"), _(L"Sending mail"), false, 50);
    // The dialog stays disabled and refuses to close until the mailer has returned: a second
    // Test would re-enter it, a close would free the dialog under this handler.
    sending_ = true;
    EnableWindow(Handle(), FALSE);
    TSendErrors errors;
    bool ok = false;
    // Catching here ensures that the lines below run: otherwise the dialog would stay disabled
    // and, with sending_ set, could not be closed. Errors the mailer recorded before failing are
    // kept; the general one is added only to an empty list.
    try {
        ok = fMailer->SendTestMail(data, errors);
    } catch (const std::exception&) {
        ok = false;
        if (errors.empty()) errors.push_back({seUnknown, _(L"Unknown error")});
    }
    status.Hide();
    EnableWindow(Handle(), TRUE);
    sending_ = false;
    // Clicks that reached the buttons meanwhile do not count.
    SetModalResult(ui::mrNone);
    ShowMailDeliveryStatus(DeliveryStatusText(data, ok, errors), fMailer->LogFile(),
                           ok ? msiInformation : msiError);
}

// Forces owner drawing on a copy of the parameters, since the check boxes are painted by DrawItem.
// The row height of 20 leaves room for the 14 unit box.
void TRecipientList::Create(ui::Window& parent, const ui::ListBoxParams& params) {
    ui::ListBoxParams p = params;
    p.ownerDraw = true;
    p.itemHeight = 20;
    ui::ListBox::Create(parent, p);
    OnDrawItem = [this](const DRAWITEMSTRUCT& item) { DrawItem(item); };
}

// Replaces vector and strings together. DrawItem, the mouse handling and the dialog use one index
// for both, so entry i of the vector must be string i of the box.
void TRecipientList::SetRecipients(const std::vector<TRecipient>& list) {
    items_ = list;
    Clear();
    for (const TRecipient& r : items_) Add(r.Address);
}

int TRecipientList::IndexOf(const std::wstring& address) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (rtl::SameText(items_[i].Address, address)) return static_cast<int>(i);
    return -1;
}

// The vector grows first, so the entry exists by the time the list box asks for the new row to be
// drawn.
void TRecipientList::Append(const TRecipient& r) {
    items_.push_back(r);
    SetItemIndex(Add(r.Address));
}

// A list box cannot change a string in place, so the list is rebuilt from a copy and the selection
// set again. An index out of range makes at() throw.
void TRecipientList::Replace(int index, const std::wstring& address) {
    items_.at(static_cast<std::size_t>(index)).Address = address;
    SetRecipients(std::vector<TRecipient>(items_));
    SetItemIndex(index);
}

// The index must be valid, as erase does not check it. The selection moves to the entry that takes
// the place: removing index 2 of three selects 1, and removing the only entry gives -1, no
// selection.
void TRecipientList::Remove(int index) {
    items_.erase(items_.begin() + index);
    SetRecipients(std::vector<TRecipient>(items_));
    SetItemIndex(std::min(index, Count() - 1));
}

// Steps from unchecked to checked to grayed and back to unchecked. An index of -1, as the space
// key passes without a selection, is ignored. The list box knows nothing of the states, so it has
// to be told to repaint.
void TRecipientList::CycleState(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    TRecipientState& s = items_[static_cast<std::size_t>(index)].State;
    s = s == TRecipientState::Unchecked ? TRecipientState::Checked
        : s == TRecipientState::Checked ? TRecipientState::Grayed
                                        : TRecipientState::Unchecked;
    InvalidateRect(Handle(), nullptr, TRUE);
}

std::wstring TRecipientList::StateHint(TRecipientState state) {
    switch (state) {
        case TRecipientState::Unchecked: return _(L"No mails are sent to this recipient");
        case TRecipientState::Grayed: return _(L"This recipient will receive a mail only if errors occured");
        // Checked leaves the switch and gets its text from the last return, which also gives the
        // function a result for any other value.
        case TRecipientState::Checked: break;
    }
    return _(L"This recipient will receive a mail in any case");
}

bool TRecipientList::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_LBUTTONDOWN || msg == WM_MOUSEMOVE) {
        // Mouse messages and LB_ITEMFROMPOINT pack client coordinates alike, so lp is passed on as
        // it is. A nonzero high word means the point is outside, and the index becomes -1.
        const LRESULT hit = SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, lp);
        const int index = HIWORD(hit) == 0 ? LOWORD(hit) : -1;
        if (msg == WM_MOUSEMOVE) {
            if (index != hintItem_ && index >= 0 && OnItemHint)
                OnItemHint(StateHint(items_[static_cast<std::size_t>(index)].State));
            // Remembering the item sets the hint once on entering a row instead of on every mouse
            // move.
            hintItem_ = index;
        } else if (index >= 0 && GET_X_LPARAM(lp) < Scale(20)) {
            // The box spans 3 to 17 units and the text begins at 23, so a click left of 20 is
            // meant for the box. The message still goes on to the list box, which selects the row.
            CycleState(index);
        }
    } else if (msg == WM_KEYDOWN && wp == VK_SPACE) {
        // Space is fully handled here and is not passed on to the list box.
        CycleState(ItemIndex());
        result = 0;
        return true;
    }
    return ui::ListBox::HandleMessage(msg, wp, lp, result);
}

void TRecipientList::DrawItem(const DRAWITEMSTRUCT& item) {
    // Windows sends the item number -1 when an empty list has the focus. The second test covers a
    // row for which the vector has no entry.
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= items_.size()) return;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const w32::Brush back(CreateSolidBrush(ColorToRGB(GetStyledSystemColor(selected ? clHighlight : clWindow))));
    FillRect(item.hDC, &item.rcItem, back.Get());
    const TRecipient& r = items_[item.itemID];
    const int side = Scale(14);
    // Centres the box vertically: a row of 20 and a side of 14 leave 3 units above and below.
    RECT box{item.rcItem.left + Scale(3), item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - side) / 2, 0, 0};
    box.right = box.left + side;
    box.bottom = box.top + side;
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (r.State == TRecipientState::Checked) state |= DFCS_CHECKED;
    // The grayed state replaces the flags instead of adding to them, because it needs the
    // three-state button type rather than the plain check box.
    if (r.State == TRecipientState::Grayed) state = DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_FLAT;
    DrawFrameControl(item.hDC, &box, DFC_BUTTON, state);
    RECT text = item.rcItem;
    text.left = box.right + Scale(6);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, ColorToRGB(GetStyledSystemColor(selected ? clHighlightText : clWindowText)));
    // DT_NOPREFIX shows an "&" in an address as it is instead of underlining the next character; a
    // long address ends in dots.
    DrawTextW(item.hDC, r.Address.c_str(), static_cast<int>(r.Address.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The focus frame comes last, since the background fill would cover it.
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}
