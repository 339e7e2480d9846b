/*
 * Composes a mail from the public fields and delivers it over SMTP, with TLS if asked for, while
 * writing the conversation to an optional log. Send is the entry: it clears the error list, checks
 * that TLS can be used, builds the message and hands it to Deliver, which connects, logs in and
 * transmits. Refused recipients and exceptions from the delivery end up in the error list, and its
 * being empty is what makes Send succeed. SaveToFile writes the same composed message to disk
 * without a connection.
 */
#include "suite/mail/Mailer.h"

#include <winsock2.h>
#include <windows.h>

#include "platform/runtime/files/FileReplace.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/StringList.h"
#include "platform/runtime/text/SystemString.h"
#include "platform/runtime/text/Unicode.h"
#include "platform/smtp/MimeMessage.h"
#include "platform/smtp/OpenSsl.h"
#include "platform/smtp/SmtpClient.h"
#include "platform/smtp/SmtpLog.h"
#include "platform/smtp/TlsChannel.h"

namespace {

// Connect and read time-outs of a conversation.
constexpr int kTimeoutMs = 30000;

std::string Utf8(std::wstring_view text) { return rtl::WideToCodePage(text, CP_UTF8); }

std::wstring TempFolder() {
    std::wstring folder = rtl::TempPath();
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

bool FileExists(const std::wstring& path) {
    DWORD attr = sysfile::Attributes(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring JoinLines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    // The break goes between lines and not after the last: "a" and "b" give "a\r\nb".
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? L"\r\n" : L"") + lines[i];
    return text;
}

bool StartsWithText(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && rtl::SameText(text.substr(0, prefix.size()), prefix);
}

smtp::TlsMode ToTlsMode(TSecTransfer mode) {
    switch (mode) {
        case stExplicit: return smtp::TlsMode::StartTlsIfOffered;
        case stRequired: return smtp::TlsMode::StartTlsRequired;
        case stImplicit: return smtp::TlsMode::Implicit;
        default: return smtp::TlsMode::None;
    }
}

// Empties the calling thread's message queue so its windows keep responding during a delivery. The
// dispatched messages can run other handlers of the program before the delivery continues.
void ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The parts of the address lists as they go into the envelope.
void AddEnvelope(std::vector<std::string>& envelope, const std::vector<smtp::MailAddress>& list) {
    for (const smtp::MailAddress& a : list) envelope.push_back(Utf8(a.address));
}

}  // namespace

// A sender text without "@" is taken as a display name, and the address then comes from replyTo:
// "Backup" with "me@x" gives name Backup, address me@x. A sender with "@" is itself the address
// and gets defaultName as its name.
TMailSender MailSenderOf(const std::wstring& sender, const std::wstring& replyTo, const std::wstring& defaultName) {
    const bool nameOnly = sender.find(L'@') == std::wstring::npos;
    const smtp::MailAddress mailbox{nameOnly ? sender : defaultName, nameOnly ? replyTo : sender};
    return {smtp::MailboxText(mailbox), mailbox.address};
}

TmMailer::TmMailer() : logName_(TempFolder() + L"SmtpLog.txt"), log_(std::make_unique<smtp::SmtpLog>()) {}

TmMailer::TmMailer(const std::wstring& path, const std::wstring& root, const std::wstring& cert, const std::wstring& key,
                   const std::wstring& pwd)
    : TmMailer() {
    tlsPath_ = path;
    // Plain concatenation, so path must bring its own trailing backslash. TLS counts as available
    // only if the library loads and all three files exist; with one of the names empty the
    // constructor returns before trying.
    rootFile_ = path + root;
    certFile_ = path + cert;
    keyFile_ = path + key;
    keyPassword_ = pwd;
    if (root.empty() || cert.empty() || key.empty()) return;
    const bool loaded = smtp::LoadOpenSsl(path, missingFunctions_) != nullptr;
    tlsAvailable_ = loaded && FileExists(rootFile_) && FileExists(certFile_) && FileExists(keyFile_);
}

TmMailer::~TmMailer() = default;

std::wstring TmMailer::About() { return L"Mail sender 1.0 (SMTP, STARTTLS and TLS through OpenSSL 3)"; }

void TmMailer::SetLogname(const std::wstring& name) {
    // A name set while the log is open is ignored; it has to be set before SetWriteLogFile(true).
    if (!log_->Active()) logName_ = name;
}

void TmMailer::SetWriteLogFile(bool on) {
    if (on) {
        // Switching on twice keeps the open log instead of opening it again.
        if (!log_->Active()) log_->Open(logName_);
    } else {
        log_->Close();
    }
}

void TmMailer::AddExtraHeader(const std::wstring& name, const std::wstring& value) {
    for (auto& header : extraHeaders_) {
        // A name already present has its value replaced, so the list holds no second header of
        // that name.
        if (rtl::SameText(header.first, name)) {
            header.second = value;
            return;
        }
    }
    extraHeaders_.emplace_back(name, value);
}

std::string TmMailer::BuildMessage() const {
    smtp::MimeMessage m;
    auto from = smtp::ParseAddressList(From);
    if (!from.empty()) m.from = from.front();
    m.to = smtp::ParseAddressList(Recipients);
    m.cc = smtp::ParseAddressList(CCList);
    m.bcc = smtp::ParseAddressList(BCCList);
    m.subject = Subject;
    // Shifts the enumerator up by one for the message: a value of 2 becomes 3.
    m.priority = static_cast<int>(Priority) + 1;
    for (const auto& [name, value] : extraHeaders_) m.extraHeaders.emplace_back(Utf8(name), value);
    switch (ContentType) {
        case ctUtf8: m.texts.push_back({JoinLines(Body), "text/plain", "utf-8"}); break;
        case ctHtml:
            if (!HTMLBody.empty()) m.texts.push_back({JoinLines(Body), "text/plain", "iso-8859-1"});
            m.texts.push_back({JoinLines(HTMLBody), "text/html", "iso-8859-1"});
            break;
        default: m.texts.push_back({JoinLines(Body), "text/plain", "iso-8859-1"}); break;
    }
    for (const std::wstring& line : Attachments.AttachedFiles) {
        // An entry is a path, optionally followed by "|" and a type; Windows file names cannot
        // contain that character. "a.zip|zip" gives application/zip, "a.log|text/plain" keeps its
        // type, and "a.pdf" or "a.pdf|" has the type derived from the file. Without a bar,
        // substr(0, npos) takes the whole line.
        std::size_t bar = line.find(L'|');
        smtp::FileAttachment a;
        a.path = line.substr(0, bar);
        const std::wstring type = bar == std::wstring::npos ? L"" : line.substr(bar + 1);
        if (type.empty()) {
            a.contentType = smtp::ContentTypeOfFile(a.path);
        } else if (type.find(L'/') != std::wstring::npos) {
            a.contentType = Utf8(type);
        } else {
            a.contentType = "application/" + Utf8(type);
        }
        // A prefix test, so a type with parameters such as "text/plain; charset=utf-8" counts too.
        a.eightBit = StartsWithText(rtl::CodePageToWide(a.contentType, CP_UTF8), L"text/plain");
        m.attachments.push_back(std::move(a));
    }
    return m.Compose();
}

bool TmMailer::SaveToFile(const std::wstring& fileName) {
    try {
        rtl::ReplaceFileContent(fileName, BuildMessage());
        return true;
    } catch (...) {
        return false;
    }
}

// A handler in OnSending replaces the message pump, so it has to keep the user interface alive
// itself if that is needed.
void TmMailer::Progress(std::uint64_t count) {
    if (OnSending) {
        OnSending(*this, count);
    } else {
        ProcessMessages();
    }
}

void TmMailer::Deliver(const std::string& message) {
    // Declared before the client, which holds a pointer to it: locals are destroyed in reverse
    // order, so the context outlives the connection.
    std::unique_ptr<smtp::TlsContext> tls;
    if (SecureTransfer != stNone) {
        smtp::TlsFiles files{rootFile_, certFile_, keyFile_, [this] {
                                 // The handler gets a copy that starts with the configured
                                 // password and may change it; keyPassword_ itself stays as it
                                 // was.
                                 std::wstring password = keyPassword_;
                                 if (OnSSLPassword) OnSSLPassword(password);
                                 return Utf8(password);
                             }};
        // Relies on Send having checked tlsAvailable_, as the loader's result is dereferenced
        // directly.
        tls = std::make_unique<smtp::TlsContext>(*smtp::LoadOpenSsl(tlsPath_, missingFunctions_), files);
    }
    smtp::SmtpSettings settings;
    settings.host = Host;
    settings.port = Port;
    settings.heloName = HeloName;
    settings.tls = ToTlsMode(SecureTransfer);
    settings.connectTimeoutMs = settings.readTimeoutMs = kTimeoutMs;
    smtp::SmtpClient client(settings, tls.get(), *log_);
    std::vector<std::string> envelope;
    AddEnvelope(envelope, smtp::ParseAddressList(Recipients));
    AddEnvelope(envelope, smtp::ParseAddressList(CCList));
    // Blind copy recipients are reached through the envelope, like those of the other two lists.
    AddEnvelope(envelope, smtp::ParseAddressList(BCCList));
    auto from = smtp::ParseAddressList(From);
    bool connected = false;
    // Runs on success and on failure alike. OnDisconnected fires only after Open succeeded, so it
    // pairs with OnConnected.
    auto close = [&] {
        client.Close();
        if (connected && OnDisconnected) OnDisconnected(*this);
    };
    try {
        client.Open();
        connected = true;
        if (OnConnected) OnConnected(*this);
        Progress(0);
        // Login is skipped when either the user name or the password is empty, which allows
        // servers without authentication.
        if (!UserId.empty() && !Password.empty()) client.Login(Utf8(UserId), Utf8(Password));
        Progress(0);
        if (OnBeginSend) OnBeginSend(*this, message.size());
        client.Send(
            from.empty() ? std::string() : Utf8(from.front().address), envelope, message,
            [this](const std::string& address, const smtp::SmtpReply& reply) {
                std::wstring text = rtl::CodePageToWide(address, CP_UTF8);
                // When no address is passed, the server's reply stands in for it, stripped of
                // control characters such as line breaks so that it fits on one line.
                if (text.empty()) {
                    for (wchar_t c : rtl::CodePageToWide(reply.Text(), CP_UTF8))
                        if (c >= 32) text += c;
                }
                // The entry makes Send return false even if the delivery goes on for the other
                // recipients.
                errors_.push_back({seFailedRecipient, text});
                return ContinueOnFailedRecipient;
            },
            [this](std::uint64_t count) { Progress(count); });
        if (OnEndSend) OnEndSend(*this);
    } catch (...) {
        close();
        throw;
    }
    close();
}

bool TmMailer::Send() {
    errors_.clear();
    // Checked before anything is composed or connected, so a mail that should be secured is not
    // sent in plain text instead. The functions that could not be loaded are listed in the log if
    // it is open.
    if (SecureTransfer != stNone && !tlsAvailable_) {
        errors_.push_back({seNoSecure, L"Error creating SSL session."});
        if (log_->Active() && !missingFunctions_.empty()) {
            log_->Entry(L"Error ", "Error creating SSL session.");
            for (const std::string& name : missingFunctions_) log_->Line("*** Loading function " + name + " failed");
        }
        return false;
    }
    const std::string message = BuildMessage();
    try {
        Deliver(message);
    } catch (const smtp::ESmtpError& e) {
        // Deliver has already closed the connection before the exception arrives here; the caller
        // sees false and the recorded error, not the exception.
        errors_.push_back({seSmtp, e.Message()});
    } catch (...) {
        errors_.push_back({seUnknown, L"Unknown or other error: Can not determine owner, other error, or the error can "
                                      L"not be revealed."});
    }
    return errors_.empty();
}
