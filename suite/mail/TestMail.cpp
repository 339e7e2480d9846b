/*
 * Prepares a mailer for the settings dialog's test mail, sends it and words the outcome.
 * SendTestMail first lets PrepareTestMail overwrite the mailer's fields from the entered settings,
 * then sends with the conversation log open. DeliveryStatusText turns the result and the collected
 * errors into the text to show. The mailer belongs to the caller and still holds the test mail's
 * settings afterwards.
 */
#include "suite/mail/TestMail.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/text/Unicode.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/mail/MailSettingsEdit.h"

namespace {

std::wstring AllAddresses(const TMailData& data) {
    std::wstring text;
    for (const TRecipient& r : ParseRecipients(data.Recipients)) text += (text.empty() ? L"" : L",") + r.Address;
    return text;
}

}  // namespace

void PrepareTestMail(TmMailer& mailer, const TMailData& data, const TTestMailInfo& info, const std::wstring& dateTime) {
    mailer.ClearBody();
    mailer.Subject = L"Corvane: " + _(L"Mail delivery test on ") + dateTime;
    mailer.AddToBody(_(L"This is a test mail from ") + info.ProgramName + L" (" + info.Version + L")");
    mailer.Recipients = AllAddresses(data);
    mailer.Host = data.SMTP;
    mailer.Port = data.Port;
    mailer.UserId = data.Username;
    mailer.Password = data.Password;
    mailer.SecureTransfer = data.SecureMode;
    mailer.HeloName = L"Corvane";
    const TMailSender sender = MailSenderOf(data.Sender, data.ReplyTo, L"Corvane");
    mailer.From = sender.From;
    mailer.Attachments.Clear();
    mailer.ClearExtraHeaders();
    mailer.AddExtraHeader(L"User-Agent", info.UserAgent);
    mailer.AddExtraHeader(L"Sender", sender.Address);
    mailer.AddExtraHeader(L"Reply-To", data.ReplyTo);
}

bool TMailerTestSender::SendTestMail(const TMailData& data, TSendErrors& errors) {
    PrepareTestMail(mailer_, data, info_, rtl::DateTimeToStr(rtl::Now()));
    // The mailer takes a log name only while its log is off, so the name is set before the log is
    // switched on.
    mailer_.SetLogname(info_.LogFile);
    mailer_.SetWriteLogFile(true);
    bool ok = false;
    try {
        ok = mailer_.Send();
        errors = mailer_.ErrorList();
    } catch (const std::exception& e) {
        // The exception's text becomes the only entry and ok stays false, so the caller finds the
        // reason in the same list.
        errors = {{seUnknown, rtl::Utf8ToWide(e.what())}};
    }
    mailer_.SetWriteLogFile(false);
    return ok && errors.empty();
}

std::wstring DeliveryStatusText(const TMailData& data, bool ok, const TSendErrors& errors) {
    if (ok) {
        std::wstring text = SafeFormat(_(L"Mail notifications were sent to: %s"), {AllAddresses(data)});
        // Starts the addresses on a new line: the blank after a colon becomes a line break.
        // Stepping by 3 skips the text just inserted.
        for (std::size_t at = 0; (at = text.find(L": ", at)) != std::wstring::npos; at += 3) text.replace(at, 2, L":\r\n");
        return text;
    }
    std::wstring text = SafeFormat(_(L"Error during mail delivery (SMTP: %s:%u)"),
                                   {data.SMTP, static_cast<unsigned>(data.Port)});
    // For seFailedRecipient the message is put into the sentence as the recipient; other kinds are
    // shown as they are.
    for (const TSendError& e : errors)
        text += L"\r\n - " + (e.ErrType == seFailedRecipient
                                  ? SafeFormat(_(L"Could not deliver mail to %s!"), {e.ErrMsg})
                                  : e.ErrMsg);
    return text;
}
