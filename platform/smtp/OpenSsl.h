#pragma once
// OpenSSL 3 ("libcrypto-3-x64.dll", "libssl-3-x64.dll"), loaded at run time only when a secure
// connection is wanted: the functions the mail client calls, looked up once.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <string>
#include <vector>

namespace smtp {

struct OpenSslApi {
#define SMTP_SSL_FN(name) decltype(&::name) name = nullptr;
    // libssl
    SMTP_SSL_FN(OPENSSL_init_ssl)
    SMTP_SSL_FN(TLS_client_method)
    SMTP_SSL_FN(SSL_CTX_new)
    SMTP_SSL_FN(SSL_CTX_free)
    SMTP_SSL_FN(SSL_CTX_ctrl)
    SMTP_SSL_FN(SSL_CTX_get_cert_store)
    SMTP_SSL_FN(SSL_CTX_load_verify_locations)
    SMTP_SSL_FN(SSL_CTX_use_certificate_chain_file)
    SMTP_SSL_FN(SSL_CTX_use_PrivateKey_file)
    SMTP_SSL_FN(SSL_CTX_check_private_key)
    SMTP_SSL_FN(SSL_CTX_set_default_passwd_cb)
    SMTP_SSL_FN(SSL_CTX_set_default_passwd_cb_userdata)
    SMTP_SSL_FN(SSL_new)
    SMTP_SSL_FN(SSL_free)
    SMTP_SSL_FN(SSL_set_fd)
    SMTP_SSL_FN(SSL_ctrl)
    SMTP_SSL_FN(SSL_set_verify)
    SMTP_SSL_FN(SSL_set1_host)
    SMTP_SSL_FN(SSL_get0_param)
    SMTP_SSL_FN(SSL_connect)
    SMTP_SSL_FN(SSL_read)
    SMTP_SSL_FN(SSL_write)
    SMTP_SSL_FN(SSL_pending)
    SMTP_SSL_FN(SSL_shutdown)
    SMTP_SSL_FN(SSL_get_error)
    SMTP_SSL_FN(SSL_get_verify_result)
    SMTP_SSL_FN(SSL_get1_peer_certificate)
    SMTP_SSL_FN(SSL_get_version)
    SMTP_SSL_FN(SSL_get_current_cipher)
    SMTP_SSL_FN(SSL_CIPHER_get_name)
    // libcrypto
    SMTP_SSL_FN(d2i_X509)
    SMTP_SSL_FN(X509_free)
    SMTP_SSL_FN(X509_STORE_add_cert)
    SMTP_SSL_FN(X509_VERIFY_PARAM_set1_ip_asc)
    SMTP_SSL_FN(X509_verify_cert_error_string)
    SMTP_SSL_FN(ERR_get_error)
    SMTP_SSL_FN(ERR_clear_error)
    SMTP_SSL_FN(ERR_error_string_n)
#undef SMTP_SSL_FN
};

// The library loaded from `folder` (with a trailing backslash) or, when that fails, from the
// system's search path; nullptr when it cannot be loaded or a function is missing. `missing`
// receives the names of the functions that failed to load. The library stays loaded for the
// life of the program; later calls give the same result.
const OpenSslApi* LoadOpenSsl(const std::wstring& folder, std::vector<std::string>& missing);

// The DLL names, for the build step that copies them beside the programs.
inline constexpr const wchar_t* kLibCryptoName = L"libcrypto-3-x64.dll";
inline constexpr const wchar_t* kLibSslName = L"libssl-3-x64.dll";

}  // namespace smtp
