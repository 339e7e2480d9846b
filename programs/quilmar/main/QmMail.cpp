// The mail notification of the backup task: the check box and the settings button.
#include "platform/i18n/Translate.h"
#include "programs/quilmar/main/QmMain.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/mail/MailDlg.h"

bool TMainForm::EditMail() {
    // The mailer looks for its TLS libraries and certificate files in the program folder.
    if (!mailer_) {
        mailer_ = std::make_unique<TmMailer>(PrgPath, L"corvexroot.pem", L"corvex.crt", L"corvex.key",
                                             kDefaultMailKeyPassword);
        mailer_->ContentType = ctUtf8;
    }
    TTestMailInfo info{VersionInfo.InternalName, VersionInfo.Version, GetProgramTitle(3), GetDefaultLogDir() + L"CvSmtp.log"};
    TMailerTestSender sender(*mailer_, info);
    return EditMailSettings(sender, IniName, _(L"Backup mail data"), MailData, MailMode);
}

void TMainForm::cbMailClick() {
    if (!visible_) return;
    if (!cbMail.Checked()) {
        MailMode = mmNone;
        SetChanged();
        return;
    }
    MailMode = mmAlways;
    if (!EditMail() || MailMode == mmNone) {
        cbMail.SetChecked(false);
        MailMode = mmNone;
    }
    SetChanged();
}

void TMainForm::MailBtnClick() {
    if (!cbMail.Checked()) {
        // Acts as the user's tick.
        cbMail.SetChecked(true);
        cbMailClick();
        return;
    }
    if (!EditMail()) return;
    cbMail.SetChecked(MailMode != mmNone);
    SetChanged();
}
