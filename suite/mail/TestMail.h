#pragma once
// The test mail of the mail settings dialog: the mailer prepared from the entered settings,
// the sender behind an interface (so the dialog can be driven against a fake), and the text
// that reports the delivery.
#include <string>

#include "suite/mail/MailData.h"
#include "suite/mail/Mailer.h"

// What the program tells about itself in the test mail.
struct TTestMailInfo {
    std::wstring ProgramName, Version;  // "This is a test mail from <name> (<version>)"
    std::wstring UserAgent;             // the program title with bitness and version
    std::wstring LogFile;               // the SMTP conversation log
};

// Clears and fills `mailer` for the test mail: every recipient whatever its state, the server
// settings, the sender (a sender text without "@" is the name for the reply-to address), and
// `dateTime` (the date and time as shown) in the subject.
void PrepareTestMail(TmMailer& mailer, const TMailData& data, const TTestMailInfo& info, const std::wstring& dateTime);

class TTestMailSender {
public:
    virtual ~TTestMailSender() = default;
    // Blocks until the mail was delivered or failed; false with `errors` filled on failure.
    virtual bool SendTestMail(const TMailData& data, TSendErrors& errors) = 0;
    // The SMTP conversation log the sends append to.
    virtual std::wstring LogFile() const = 0;
};

// The real sender over a mailer the caller keeps; the log is on only during the send, and the
// subject tells the time of the send.
class TMailerTestSender : public TTestMailSender {
public:
    TMailerTestSender(TmMailer& mailer, TTestMailInfo info) : mailer_(mailer), info_(std::move(info)) {}
    bool SendTestMail(const TMailData& data, TSendErrors& errors) override;
    std::wstring LogFile() const override { return info_.LogFile; }

private:
    TmMailer& mailer_;
    TTestMailInfo info_;
};

// "Mail notifications were sent to: ..." or "Error during mail delivery (SMTP: host:port)"
// with one " - " line per error.
std::wstring DeliveryStatusText(const TMailData& data, bool ok, const TSendErrors& errors);
