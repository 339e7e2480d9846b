/*
 * Turns the mail settings and the collected log lines into one UTF-8 mail and sends it. The mailer
 * is local to the call and is filled in order: connection, protocol log, sender and headers, body,
 * then Send. The function returns nothing and swallows exceptions, so a caller cannot tell whether
 * the mail went out.
 */
#include "programs/lunsett/run/LsErrorMail.h"

#include "platform/i18n/Translate.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/fileengine/readside/CountText.h"
#include "suite/mail/Mailer.h"

namespace lunsett {

void SendErrorReport(const TMailData& m, const std::vector<std::wstring>& logList, int errCount,
                     const std::wstring& progVersName) {
    try {
        TmMailer mailer(PrgPath, L"corvexroot.pem", L"corvex.crt", L"corvex.key", kDefaultMailKeyPassword);
        mailer.ContentType = ctUtf8;
        mailer.Subject = m.Subject.empty() ? _(L"Lunsett error report") : m.Subject;
        mailer.Recipients = m.Recipients;
        mailer.Host = m.SMTP;
        mailer.Port = m.Port;
        mailer.UserId = m.Username;
        mailer.Password = m.Password;
        mailer.SecureTransfer = static_cast<TSecTransfer>(m.SecureMode);
        mailer.HeloName = L"Corvane";
        // The log name is set before logging is switched on, and also when WriteLog is off.
        mailer.SetLogname(GetDefaultLogDir() + L"CvSmtp.log");
        mailer.SetWriteLogFile(m.WriteLog);
        const TMailSender sender = MailSenderOf(m.Sender, m.ReplyTo, L"Lunsett");
        mailer.From = sender.From;
        // Clearing comes first, so that the mail carries just the three headers added here.
        mailer.ClearExtraHeaders();
        mailer.AddExtraHeader(L"User-Agent", progVersName);
        mailer.AddExtraHeader(L"Sender", sender.Address);
        mailer.AddExtraHeader(L"Reply-To", m.ReplyTo);
        mailer.ClearBody();
        // A blank keeps the title and the count apart.
        mailer.AddToBody(_(L"Lunsett error report") + L" " +
                         FormatCountText(L"", _(L"1 error"), _(L"%u errors"), errCount, true) + L":");
        // An empty line separates the summary from the log lines.
        mailer.AddToBody(L"");
        for (const std::wstring& line : logList) mailer.AddToBody(line);
        mailer.Send();
        mailer.SetWriteLogFile(false);
    } catch (...) {
        // A mail that cannot be sent must not end the run before its end action.
    }
}

}  // namespace lunsett
