// The main window's mail settings and application commands.
#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "programs/lunsett/main/LsMainForm.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/ui/WinUtils.h"

namespace lunsett {

void TMainForm::CreateDialogControls() {
    // Right of the status panel, under "Send mail on errors" whose settings the first one edits.
    MailBtn.Create(*this, {.bounds = {345, 348, 120, 30}, .hint = L"Settings for automatic E-Mail delivery after backup",
                           .caption = L"Mail settings"});
    bbStartApp.Create(*this, {.bounds = {470, 348, 120, 30}, .hint = L"Start an application under different user account",
                              .caption = L"Applications"});
    cbMail.OnClick = [this] { cbMailClick(); };
    MailBtn.OnClick = [this] { MailBtnClick(); };
    bbStartApp.OnClick = [this] { bbStartAppClick(); };
}

// Creates each dialog once and loads it from its ini file; later calls find the pointers set and
// change nothing. Callers run it before they use a dialog.
void TMainForm::ShowDialogs() {
    // An unreadable history or settings file is reported; the dialogs then start empty.
    try {
        if (!MailDialog) {
            // The pointer is set before loading, so a failed load still leaves a usable object.
            // That failure skips the application dialog for this call; the next call finds
            // MailDialog set and goes on to create it.
            MailDialog = std::make_unique<TMailDialog>();
            MailDialog->LoadFromIni(BackupIniName);
        }
        if (!AppDialog) {
            AppDialog = std::make_unique<TAppDialog>();
            AppDialog->ProgPath = starter_.ProgPath;
            AppDialog->LoadFromIni(starter_.IniName, L"Applications");
        }
    } catch (const rtl::Exception& e) {
        ErrorDialog(PlainTextHint(mdtError, e.Message()));
    }
}

// Unticking, or ticking while mail is enabled already, only copies the tick to the settings.
// Ticking while it is disabled opens the mail settings first.
void TMainForm::cbMailClick() {
    TMailData& mail = starter_.Settings.mail;
    if (!cbMail.Checked() || mail.Enabled) {
        mail.Enabled = cbMail.Checked();
        return;
    }
    ShowDialogs();
    const bool ok = MailDialog->Execute(_(L"Send mail on errors"), false, mail);
    // The tick stays only if the dialog was confirmed and left mail enabled; a cancel takes it
    // back.
    cbMail.SetChecked(ok && mail.Enabled);
}

void TMainForm::MailBtnClick() {
    ShowDialogs();
    TMailData& mail = starter_.Settings.mail;
    if (MailDialog->Execute(_(L"Send mail on errors"), false, mail)) cbMail.SetChecked(mail.Enabled);
}

void TMainForm::bbStartAppClick() {
    // Without a shown group there is no account to start from, and -1 would turn into a huge index
    // below.
    if (TaskIndex < 0) return;
    ShowDialogs();
    const TTaskProperties& g = starter_.Settings.groups[static_cast<size_t>(TaskIndex)];
    TAppStart start{.User = g.User, .Pwd = g.Pwd, .AppName = L"", .CmdLine = L""};
    if (!AppDialog->Execute(start)) return;
    // An empty result means the application was started; any other text is the error to show.
    const std::wstring error = StartAppAsUser(start);
    if (!error.empty()) ErrorDialogAt(GetScreenTopLeft(bbStartApp), PlainTextHint(mdtError, error));
}

}  // namespace lunsett
