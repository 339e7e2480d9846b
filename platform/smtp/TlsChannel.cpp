/*
 * Runs a TLS client session over a connected socket, with the OpenSSL calls made through an
 * OpenSslApi object. A TlsContext loads the trusted roots and the optional client certificate, and
 * each TlsChannel creates its session from such a context. The channel's constructor completes the
 * handshake without judging the certificate, so Verify has to be called before anything
 * confidential is sent. Send and Recv then move the data, and their failures become ESmtpError
 * with a text from OpenSSL's error queue or from Winsock. The channel keeps references to the
 * socket and the OpenSslApi, so both must outlive it.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincrypt.h>

#include "platform/smtp/TlsChannel.h"

#include <cstring>

#include "platform/runtime/text/Unicode.h"

namespace smtp {
namespace {

std::string Utf8(const std::wstring& text) { return rtl::WideToCodePage(text, CP_UTF8); }

std::wstring Widen(const char* text) { return rtl::CodePageToWide(text ? text : "", CP_UTF8); }

// OpenSSL calls this for an encrypted key file, with the address of the context's keyPassword_ as
// user. The result is the password's length, so no terminator is written; without a supplier it is
// 0.
int PasswordCallback(char* buffer, int size, int, void* user) {
    const auto& supplier = *static_cast<const std::function<std::string()>*>(user);
    if (!supplier) return 0;
    std::string password = supplier();
    int n = static_cast<int>(std::min<std::size_t>(password.size(), static_cast<std::size_t>(size)));
    std::memcpy(buffer, password.data(), static_cast<std::size_t>(n));
    std::fill(password.begin(), password.end(), '\0');
    return n;
}

// Takes the oldest entry off this thread's OpenSSL error queue. An empty result means the queue
// held nothing, which is ErrorText's cue to ask Winsock.
std::wstring LastError(const OpenSslApi& api) {
    unsigned long code = api.ERR_get_error();
    if (!code) return {};
    char text[256];
    api.ERR_error_string_n(code, text, sizeof(text));
    return Widen(text);
}

// The roots Windows trusts, so that a server with a public certificate passes as well.
void AddSystemRoots(const OpenSslApi& api, X509_STORE* store) {
    HCERTSTORE system = CertOpenSystemStoreW(0, L"ROOT");
    if (!system) return;
    // Each call frees the context passed to it, and the loop runs until null, so no certificate
    // context is left to free.
    for (PCCERT_CONTEXT c = CertEnumCertificatesInStore(system, nullptr); c;
         c = CertEnumCertificatesInStore(system, c)) {
        // d2i_X509 advances the pointer it is given, so it gets a copy.
        const unsigned char* der = c->pbCertEncoded;
        if (X509* x = api.d2i_X509(nullptr, &der, static_cast<long>(c->cbCertEncoded))) {
            api.X509_STORE_add_cert(store, x);  // a duplicate is refused, which is harmless
            // The store takes its own reference, so ours is dropped whether or not the add
            // succeeded.
            api.X509_free(x);
        }
    }
    // Refused or unreadable certificates may leave entries in the queue, which a later LastError
    // would report as its own cause.
    api.ERR_clear_error();
    CertCloseStore(system, 0);
}

bool IsIpAddress(const std::wstring& host) {
    IN6_ADDR v6;
    IN_ADDR v4;
    return InetPtonW(AF_INET, host.c_str(), &v4) == 1 || InetPtonW(AF_INET6, host.c_str(), &v6) == 1;
}

}  // namespace

TlsContext::TlsContext(const OpenSslApi& api, const TlsFiles& files) : api_(api), keyPassword_(files.keyPassword) {
    api.ERR_clear_error();
    ctx_ = api.SSL_CTX_new(api.TLS_client_method());
    if (!ctx_) throw ESmtpError(L"Error creating SSL context. " + LastError(api));
    api.SSL_CTX_ctrl(ctx_, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    AddSystemRoots(api, api.SSL_CTX_get_cert_store(ctx_));
    if (!files.rootFile.empty() &&
        api.SSL_CTX_load_verify_locations(ctx_, Utf8(files.rootFile).c_str(), nullptr) != 1)
        throw ESmtpError(L"Could not load the root certificate \"" + files.rootFile + L"\". " + LastError(api));
    // A certificate or a key named without the other is ignored.
    if (!files.certFile.empty() && !files.keyFile.empty()) {
        // Must precede the key's loading, which is when the callback runs.
        api.SSL_CTX_set_default_passwd_cb(ctx_, PasswordCallback);
        api.SSL_CTX_set_default_passwd_cb_userdata(ctx_, &keyPassword_);
        if (api.SSL_CTX_use_certificate_chain_file(ctx_, Utf8(files.certFile).c_str()) != 1)
            throw ESmtpError(L"Could not load the certificate \"" + files.certFile + L"\". " + LastError(api));
        // The check compares the key with the certificate loaded just above, so the certificate
        // has to come first.
        if (api.SSL_CTX_use_PrivateKey_file(ctx_, Utf8(files.keyFile).c_str(), SSL_FILETYPE_PEM) != 1 ||
            api.SSL_CTX_check_private_key(ctx_) != 1)
            throw ESmtpError(L"Could not load the private key \"" + files.keyFile + L"\". " + LastError(api));
    }
}

TlsContext::~TlsContext() {
    if (ctx_) api_.SSL_CTX_free(ctx_);
}

TlsChannel::TlsChannel(const TlsContext& context, SmtpSocket& socket, const std::wstring& host)
    : api_(context.Api()), socket_(socket) {
    // SSL_get_error also looks at the thread's error queue, so a stale entry would spoil its
    // answer.
    api_.ERR_clear_error();
    ssl_ = api_.SSL_new(context.Handle());
    if (!ssl_) throw ESmtpError(L"Error creating SSL session. " + LastError(api_));
    api_.SSL_set_fd(ssl_, static_cast<int>(socket.Handle()));  // OpenSSL takes the SOCKET as int
    const std::string name = Utf8(host);
    // The chain and name are checked after the handshake, so that a refused server still
    // hears QUIT on the secured connection.
    api_.SSL_set_verify(ssl_, SSL_VERIFY_NONE, nullptr);
    // SNI allows host names but not addresses, so an address is only set for comparison with the
    // certificate. A name is both sent as SNI and set for the check.
    if (IsIpAddress(host)) {
        api_.X509_VERIFY_PARAM_set1_ip_asc(api_.SSL_get0_param(ssl_), name.c_str());
    } else {
        api_.SSL_ctrl(ssl_, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(name.c_str()));
        api_.SSL_set1_host(ssl_, name.c_str());
    }
    // The destructor does not run when the constructor throws, so the session is freed here.
    try {
        Handshake();
    } catch (...) {
        api_.SSL_free(ssl_);
        ssl_ = nullptr;
        throw;
    }
}

void TlsChannel::Handshake() {
    // Each wait ends at the socket's read time-out and deadline, so the whole handshake does.
    NonBlockingScope nonBlocking(socket_);
    // SSL_connect resumes where it stopped after each successful wait. A failed wait falls through
    // both continues to the time-out error.
    for (;;) {
        int rc = api_.SSL_connect(ssl_);
        if (rc == 1) return;
        int error = api_.SSL_get_error(ssl_, rc);
        if (error == SSL_ERROR_WANT_READ && socket_.WaitReadable()) continue;
        if (error == SSL_ERROR_WANT_WRITE && socket_.WaitWritable()) continue;
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) throw ESmtpError(L"Read timed out.");
        throw ESmtpError(ErrorText(L"TLS handshake failed", rc));
    }
}

void TlsChannel::Verify() {
    X509* peer = api_.SSL_get1_peer_certificate(ssl_);
    // OpenSSL keeps the outcome of its check even under SSL_VERIFY_NONE. It also reports X509_V_OK
    // when no certificate came, so the test for a missing peer has to stay first.
    long verify = api_.SSL_get_verify_result(ssl_);
    if (peer) api_.X509_free(peer);
    if (!peer) throw ECertificateError(L"The server sent no certificate.");
    if (verify != X509_V_OK)
        throw ECertificateError(L"The server's certificate was refused: " + Widen(api_.X509_verify_cert_error_string(verify)));
}

TlsChannel::~TlsChannel() {
    if (!ssl_) return;
    api_.SSL_shutdown(ssl_);
    api_.SSL_free(ssl_);
}

std::wstring TlsChannel::ErrorText(const wchar_t* what, int rc) const {
    // Must be read before LastError, which removes the queue entry this answer depends on.
    int error = api_.SSL_get_error(ssl_, rc);
    std::wstring detail = LastError(api_);
    if (detail.empty() && error == SSL_ERROR_SYSCALL) {
        int wsa = WSAGetLastError();
        if (wsa == WSAETIMEDOUT) return L"Read timed out.";
        detail = wsa ? L"Windows Sockets error " + std::to_wstring(wsa) : L"connection closed";
    }
    return std::wstring(what) + L" (" + std::to_wstring(error) + L"): " + detail;
}

void TlsChannel::Send(std::string_view data) {
    while (!data.empty()) {
        // The cap keeps the length within int; if each write takes all it is offered, 40000 bytes
        // go out as 16384, 16384 and 7232.
        int n = api_.SSL_write(ssl_, data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 0x4000)));
        if (n <= 0) throw ESmtpError(ErrorText(L"TLS write failed", n));
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::size_t TlsChannel::Recv(char* buffer, std::size_t size) {
    NonBlockingScope nonBlocking(socket_);
    for (;;) {
        int n = api_.SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(size, 0x4000)));
        if (n > 0) return static_cast<std::size_t>(n);
        int error = api_.SSL_get_error(ssl_, n);
        // Also a record without application data: wait for more.
        if (error == SSL_ERROR_WANT_READ && socket_.WaitReadable()) continue;
        if (error == SSL_ERROR_WANT_WRITE && socket_.WaitWritable()) continue;
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) throw ESmtpError(L"Read timed out.");
        // The peer's close notice is an orderly end, reported as 0.
        if (error == SSL_ERROR_ZERO_RETURN) return 0;
        if (error == SSL_ERROR_SYSCALL && WSAGetLastError() == 0) return 0;
        throw ESmtpError(ErrorText(L"TLS read failed", n));
    }
}

std::wstring TlsChannel::Description() const {
    const char* version = api_.SSL_get_version(ssl_);
    const SSL_CIPHER* cipher = api_.SSL_get_current_cipher(ssl_);
    return Widen(version) + L" " + Widen(cipher ? api_.SSL_CIPHER_get_name(cipher) : "");
}

}  // namespace smtp
