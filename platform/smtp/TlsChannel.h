#pragma once
// A TLS 1.2/1.3 client session over a connected socket through OpenSSL, with the server's
// chain checked against the system's roots plus the program's own root file, and its name
// against the host the user gave.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/smtp/OpenSsl.h"
#include "platform/smtp/SmtpError.h"
#include "platform/smtp/SmtpSocket.h"

namespace smtp {

// The handshake succeeded but the server's certificate is not to be trusted.
class ECertificateError : public ESmtpError {
public:
    using ESmtpError::ESmtpError;
};

struct TlsFiles {
    std::wstring rootFile;  // extra trusted roots (PEM)
    std::wstring certFile;  // client certificate (PEM), optional
    std::wstring keyFile;   // its private key (PEM, may be encrypted), optional
    // Supplies the key file's password when it is asked for.
    std::function<std::string()> keyPassword;
};

// The settings shared by every session of one client: the roots and the client certificate.
class TlsContext {
public:
    // Raises ESmtpError when the files cannot be loaded.
    TlsContext(const OpenSslApi& api, const TlsFiles& files);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    const OpenSslApi& Api() const { return api_; }
    SSL_CTX* Handle() const { return ctx_; }

private:
    const OpenSslApi& api_;
    SSL_CTX* ctx_ = nullptr;
    std::function<std::string()> keyPassword_;
};

class TlsChannel {
public:
    // Runs the handshake; raises ESmtpError when it fails.
    TlsChannel(const TlsContext& context, SmtpSocket& socket, const std::wstring& host);
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // Checks the server's chain and name; raises ECertificateError when it is not to be
    // trusted. The session stays usable, so the caller can say QUIT before it closes.
    void Verify();

    void Send(std::string_view data);
    // 0 when the peer closed the session; raises "Read timed out." after the read time-out.
    std::size_t Recv(char* buffer, std::size_t size);
    // "TLSv1.3 TLS_AES_256_GCM_SHA384", for the log.
    std::wstring Description() const;

private:
    // SSL_connect on the non-blocking socket; raises "Read timed out." at the socket's deadline.
    void Handshake();
    std::wstring ErrorText(const wchar_t* what, int rc) const;

    const OpenSslApi& api_;
    SmtpSocket& socket_;
    SSL* ssl_ = nullptr;
};

}  // namespace smtp
