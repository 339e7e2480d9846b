#pragma once
// One SMTP conversation (RFC 5321): connect, greeting, EHLO, STARTTLS or TLS from the start,
// SASL login, the envelope and the message, QUIT. Failures raise ESmtpError.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/smtp/Sasl.h"
#include "platform/smtp/SmtpLog.h"
#include "platform/smtp/SmtpSocket.h"
#include "platform/smtp/TlsChannel.h"

namespace smtp {

enum class TlsMode {
    None,           // plain
    StartTlsIfOffered,  // STARTTLS when offered; without it only a login that keeps the password secret
    StartTlsRequired,   // STARTTLS or fail
    Implicit,           // TLS from the start
};

struct SmtpReply {
    int code = 0;
    std::vector<std::string> lines;  // texts after the code
    std::string Text() const;        // the lines joined by blanks
};

struct SmtpSettings {
    std::wstring host;
    int port = 25;
    std::wstring heloName = L"Test";
    TlsMode tls = TlsMode::None;
    int connectTimeoutMs = 30000;
    int readTimeoutMs = 30000;
};

class SmtpClient {
public:
    // `tls` may be null when no secure mode is used; `log` records the conversation.
    SmtpClient(const SmtpSettings& settings, const TlsContext* tls, SmtpLog& log);
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    // Connects, reads the greeting and says EHLO (HELO when refused), with TLS as set.
    void Open();
    bool Secured() const { return tls_ != nullptr; }
    // Logs in with the strongest announced mechanism that succeeds; raises "Authentication
    // Failed" when none does.
    void Login(const std::string& user, const std::string& password);
    // MAIL FROM, RCPT TO for each recipient (`onRejected`(address, reply) answers whether to go
    // on with the others; false ends with the reply as error), DATA with the message
    // (dot-stuffed here). `onProgress` gets the bytes of the message sent so far.
    void Send(const std::string& sender, const std::vector<std::string>& recipients, const std::string& message,
              const std::function<bool(const std::string&, const SmtpReply&)>& onRejected,
              const std::function<void(std::uint64_t)>& onProgress);
    // QUIT when connected (errors ignored), then closes the connection.
    void Close();
    bool Connected() const { return socket_.Connected(); }

private:
    void StartTls();
    void Hello();
    void Write(const std::string& line, bool secret = false, const char* logAs = nullptr);
    // Raises "Read timed out." when the whole reply has not come within the read time-out.
    SmtpReply ReadReply();
    SmtpReply ReadWholeReply();
    void LogReplyLine(const std::string& line, std::size_t index);
    SmtpReply Command(const std::string& line, std::initializer_list<int> expected);
    std::size_t RawRecv(char* buffer, std::size_t size);
    void RawSend(std::string_view data);
    bool TryMechanism(SaslMechanism mechanism, const std::string& user, const std::string& password);
    // The credentials of the login and every answer sent for it: masked in whatever of the
    // server's replies is logged or raised, until Close.
    void AddSecret(const std::string& secret);
    void ForgetSecrets();
    std::string Masked(std::string text) const;
    ESmtpReplyError ReplyError(const SmtpReply& reply) const;

    SmtpSettings settings_;
    const TlsContext* tlsContext_;
    SmtpLog& log_;
    SmtpSocket socket_;
    std::unique_ptr<TlsChannel> tls_;
    std::string buffer_;
    bool startTls_ = false;
    bool replyBroken_ = false;
    std::vector<std::string> mechanisms_;
    std::vector<std::string> secrets_;
};

// Dot-stuffing and CR LF line ends for DATA, with the final ".".
std::string StuffMessage(const std::string& message);

}  // namespace smtp
