#pragma once
// The suite's mail sender: composes one message from its settings and delivers it to an SMTP
// server in one blocking call, over TLS where asked and with a SASL login, keeping the errors
// of the last delivery and, when switched on, a log of the conversation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "suite/mail/SecTransfer.h"

namespace smtp {
class SmtpLog;
}

enum TContentType : int { ctAscii, ctHtml, ctUtf8 };
enum TSendErrorType : int { seUnknown, seSmtp, seFailedRecipient, seNoSecure };
enum TMessagePriority : int { mpHighest, mpHigh, mpNormal, mpLow, mpLowest };

struct TSendError {
    TSendErrorType ErrType = seUnknown;
    std::wstring ErrMsg;
};
using TSendErrors = std::vector<TSendError>;

// Files to attach: each line a path, optionally followed by "|" and a type ("zip" for
// application/zip, or a full content type such as "text/plain"; none: from the extension).
struct TAttachement {
    std::vector<std::wstring> AttachedFiles;
    void Clear() { AttachedFiles.clear(); }
};

// The sender of a mail made from the mail settings: a sender text without "@" is the name for
// the reply-to address; otherwise `defaultName` is the name for the sender text's address.
struct TMailSender {
    std::wstring From;     // for TmMailer::From, the name quoted where it needs it
    std::wstring Address;  // the address alone
};
TMailSender MailSenderOf(const std::wstring& sender, const std::wstring& replyTo, const std::wstring& defaultName);

// The default of the programs' setting that holds the password of "corvex.key".
inline constexpr const wchar_t* kDefaultMailKeyPassword = L"TidyHarborLamp";

class TmMailer {
public:
    // Without TLS: a secure mode then fails with seNoSecure.
    TmMailer();
    // `path`: the folder of the OpenSSL libraries and of the three files (trailing backslash);
    // `root`, `cert`, `key`: the CA certificate, the client certificate and its key; `pwd`: the
    // key file's password. TLS is available when all three names are given, the libraries
    // load (from `path`, else from the search path) and the three files exist.
    TmMailer(const std::wstring& path, const std::wstring& root, const std::wstring& cert, const std::wstring& key,
             const std::wstring& pwd);
    ~TmMailer();
    TmMailer(const TmMailer&) = delete;
    TmMailer& operator=(const TmMailer&) = delete;

    static std::wstring About();
    bool TlsAvailable() const { return tlsAvailable_; }

    std::vector<std::wstring> Body;
    std::vector<std::wstring> HTMLBody;
    TAttachement Attachments;
    std::wstring Host;
    int Port = 25;
    std::wstring UserId;
    std::wstring Password;
    std::wstring HeloName = L"Test";
    TMessagePriority Priority = mpNormal;
    std::wstring From;  // "Name <address>" or an address
    std::wstring Recipients, CCList, BCCList;  // comma-separated addresses
    std::wstring Subject;
    TContentType ContentType = ctAscii;
    TSecTransfer SecureTransfer = stNone;
    bool ContinueOnFailedRecipient = false;

    std::function<void(TmMailer&)> OnConnected, OnDisconnected;
    std::function<void(TmMailer&, std::uint64_t total)> OnBeginSend;
    // Without OnSending, pending window messages are processed at each step instead.
    std::function<void(TmMailer&, std::uint64_t count)> OnSending;
    std::function<void(TmMailer&)> OnEndSend;
    std::function<void(std::wstring& password)> OnSSLPassword;

    const TSendErrors& ErrorList() const { return errors_; }
    const std::wstring& Logname() const { return logName_; }
    // Taken while the log is off.
    void SetLogname(const std::wstring& name);
    // Opens the log for appending (a separator line first) or closes it.
    void SetWriteLogFile(bool on);

    void ClearBody() { Body.clear(); }
    void AddToBody(const std::wstring& line) { Body.push_back(line); }
    void ClearExtraHeaders() { extraHeaders_.clear(); }
    // A header of the same name is replaced.
    void AddExtraHeader(const std::wstring& name, const std::wstring& value);

    // The message in its transfer form written to `fileName`; false on any failure.
    bool SaveToFile(const std::wstring& fileName);
    // Builds and delivers the message; true when ErrorList is empty afterwards. An attachment
    // that cannot be read raises (smtp::EAttachmentError) before any connection is made.
    bool Send();

private:
    std::string BuildMessage() const;
    void Deliver(const std::string& message);
    void Progress(std::uint64_t count);

    bool tlsAvailable_ = false;
    std::wstring tlsPath_, rootFile_, certFile_, keyFile_, keyPassword_;
    std::vector<std::string> missingFunctions_;
    std::vector<std::pair<std::wstring, std::wstring>> extraHeaders_;
    TSendErrors errors_;
    std::wstring logName_;
    std::unique_ptr<smtp::SmtpLog> log_;
};
