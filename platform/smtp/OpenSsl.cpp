/*
 * Loads the two DLLs as a pair and fills a table of function pointers, which callers use in place
 * of linking to the library. The first call to LoadOpenSsl does the work, and its outcome, good or
 * bad, is kept in a static record for later calls. The table is handed out only when every lookup
 * succeeded and the library initialised.
 */
#include "platform/smtp/OpenSsl.h"

#include <windows.h>

#include <mutex>

namespace smtp {
namespace {

struct Loaded {
    bool tried = false;
    bool ok = false;
    OpenSslApi api;
    std::vector<std::string> missing;
};

template <typename Fn>
void Resolve(HMODULE module, const char* name, Fn& fn, std::vector<std::string>& missing) {
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(module ? GetProcAddress(module, name) : nullptr));
    // The lookup goes on after a failure, so the caller gets the full list of absent functions.
    if (!fn) missing.emplace_back(name);
}

// libssl imports libcrypto by name: loading libcrypto first from the same folder makes that
// import bind to this copy.
bool LoadPair(const std::wstring& folder, HMODULE& crypto, HMODULE& ssl) {
    crypto = LoadLibraryW((folder + kLibCryptoName).c_str());
    ssl = crypto ? LoadLibraryW((folder + kLibSslName).c_str()) : nullptr;
    if (ssl) return true;
    // Releases the half-loaded pair so that the next attempt does not start with this libcrypto
    // still loaded.
    if (crypto) FreeLibrary(crypto);
    crypto = nullptr;
    return false;
}

void Load(Loaded& l, const std::wstring& folder) {
    HMODULE crypto = nullptr, ssl = nullptr;
    // An empty folder skips the first attempt, which would be the same as the second.
    if (!(!folder.empty() && LoadPair(folder, crypto, ssl)) && !LoadPair(L"", crypto, ssl)) {
        // No lookup has run yet; this name keeps the list from being empty when the DLLs
        // themselves fail to load.
        l.missing.emplace_back("OPENSSL_init_ssl");
        return;
    }
    OpenSslApi& a = l.api;
    auto& m = l.missing;
#define SSL_FN(name) Resolve(ssl, #name, a.name, m);
#define CRYPTO_FN(name) Resolve(crypto, #name, a.name, m);
    SSL_FN(OPENSSL_init_ssl) SSL_FN(TLS_client_method) SSL_FN(SSL_CTX_new) SSL_FN(SSL_CTX_free)
    SSL_FN(SSL_CTX_ctrl) SSL_FN(SSL_CTX_get_cert_store) SSL_FN(SSL_CTX_load_verify_locations)
    SSL_FN(SSL_CTX_use_certificate_chain_file) SSL_FN(SSL_CTX_use_PrivateKey_file)
    SSL_FN(SSL_CTX_check_private_key) SSL_FN(SSL_CTX_set_default_passwd_cb)
    SSL_FN(SSL_CTX_set_default_passwd_cb_userdata) SSL_FN(SSL_new) SSL_FN(SSL_free) SSL_FN(SSL_set_fd)
    SSL_FN(SSL_ctrl) SSL_FN(SSL_set_verify) SSL_FN(SSL_set1_host) SSL_FN(SSL_get0_param) SSL_FN(SSL_connect)
    SSL_FN(SSL_read) SSL_FN(SSL_write) SSL_FN(SSL_pending) SSL_FN(SSL_shutdown) SSL_FN(SSL_get_error)
    SSL_FN(SSL_get_verify_result) SSL_FN(SSL_get1_peer_certificate) SSL_FN(SSL_get_version)
    SSL_FN(SSL_get_current_cipher) SSL_FN(SSL_CIPHER_get_name)
    CRYPTO_FN(d2i_X509) CRYPTO_FN(X509_free) CRYPTO_FN(X509_STORE_add_cert)
    CRYPTO_FN(X509_VERIFY_PARAM_set1_ip_asc) CRYPTO_FN(X509_verify_cert_error_string)
    CRYPTO_FN(ERR_get_error) CRYPTO_FN(ERR_clear_error) CRYPTO_FN(ERR_error_string_n)
#undef SSL_FN
#undef CRYPTO_FN
    l.ok = m.empty() && a.OPENSSL_init_ssl(0, nullptr) == 1;
}

}  // namespace

const OpenSslApi* LoadOpenSsl(const std::wstring& folder, std::vector<std::string>& missing) {
    static std::mutex mutex;
    static Loaded loaded;
    std::lock_guard<std::mutex> lock(mutex);
    if (!loaded.tried) {
        // Set before loading, so a failure is not retried and a different `folder` in a later call
        // has no effect.
        loaded.tried = true;
        Load(loaded, folder);
    }
    // The list can be empty even when nullptr is returned: all functions were found but
    // initialisation failed.
    missing = loaded.missing;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace smtp
