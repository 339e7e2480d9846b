/*
 * Chooses which login mechanisms to try and computes the client's answers as raw bytes; base64 is
 * left to the caller. SaslOrder turns the names a server announced into a list of mechanisms, and
 * SaslAnswer then gives one answer per step, using HmacHex for the two CRAM mechanisms. Apart from
 * the one-time set-up of libgcrypt no state is kept between calls, so the caller has to count the
 * steps.
 */
#include "platform/smtp/Sasl.h"

#include <gcrypt.h>

#include <algorithm>
#include <mutex>

#include "platform/smtp/SmtpError.h"

namespace smtp {
namespace {

// If the version check throws, the once flag stays unset and the next call tries again.
void EnsureGcrypt() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Another part of the program may have set the library up already; this only checks.
        if (!gcry_check_version(GCRYPT_VERSION)) throw ESmtpError(L"The cryptography library is too old");
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

const char* SaslName(SaslMechanism mechanism) {
    switch (mechanism) {
        case SaslMechanism::Login: return "LOGIN";
        case SaslMechanism::Plain: return "PLAIN";
        case SaslMechanism::CramMd5: return "CRAM-MD5";
        case SaslMechanism::CramSha1: return "CRAM-SHA1";
    }
    return "";
}

std::vector<SaslMechanism> SaslOrder(const std::vector<std::string>& announced, bool secretOnly) {
    std::vector<SaslMechanism> order;
    // The order of this list is the preference; the server's own order has no effect. Announced
    // "login CRAM-MD5" gives CramMd5, Login.
    for (SaslMechanism m : {SaslMechanism::CramSha1, SaslMechanism::CramMd5, SaslMechanism::Plain, SaslMechanism::Login}) {
        if (secretOnly && (m == SaslMechanism::Plain || m == SaslMechanism::Login)) continue;
        for (const std::string& name : announced) {
            if (SameName(name, SaslName(m))) {
                order.push_back(m);
                // A name announced twice still adds its mechanism once.
                break;
            }
        }
    }
    return order;
}

std::string HmacHex(SaslMechanism mechanism, std::string_view key, std::string_view data) {
    EnsureGcrypt();
    const int algo = mechanism == SaslMechanism::CramSha1 ? GCRY_MD_SHA1 : GCRY_MD_MD5;
    // With the HMAC flag libgcrypt takes the first buffer as the key and the rest as data. Zeroing
    // also sets the offsets to 0.
    gcry_buffer_t iov[2] = {};
    iov[0].size = iov[0].len = key.size();
    iov[0].data = const_cast<char*>(key.data());
    iov[1].size = iov[1].len = data.size();
    iov[1].data = const_cast<char*>(data.data());
    // Room for SHA-1, the longer of the two. MD5 fills 16 bytes, and the loop below asks for the
    // real length: 40 or 32 digits.
    unsigned char digest[20];
    if (gcry_md_hash_buffers(algo, GCRY_MD_FLAG_HMAC, digest, iov, 2) != 0)
        throw ESmtpError(L"The SASL digest could not be computed");
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < gcry_md_get_algo_dlen(algo); ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::string SaslAnswer(SaslMechanism mechanism, int step, std::string_view challenge, std::string_view user,
                       std::string_view password) {
    switch (mechanism) {
        case SaslMechanism::Login: return std::string(step == 0 ? user : password);
        case SaslMechanism::Plain: {
            std::string blob;
            // The part before the first NUL, the authorization identity, is left empty. "ann" with
            // "pw" gives 7 bytes: NUL, ann, NUL, pw.
            blob += '\0';
            blob += user;
            blob += '\0';
            blob += password;
            return blob;
        }
        case SaslMechanism::CramMd5:
        case SaslMechanism::CramSha1: return std::string(user) + ' ' + HmacHex(mechanism, password, challenge);
    }
    return {};
}

}  // namespace smtp
