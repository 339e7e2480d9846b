#pragma once
// The SASL mechanisms of the mail client (RFC 4954 exchanges): the client's answers, computed
// from the login name, the password and the server's challenges.
#include <string>
#include <string_view>
#include <vector>

namespace smtp {

enum class SaslMechanism { Login, Plain, CramMd5, CramSha1 };

// "LOGIN", "PLAIN", "CRAM-MD5", "CRAM-SHA1".
const char* SaslName(SaslMechanism mechanism);

// The mechanisms to try among those the server announced (names from the EHLO AUTH line, any
// case), strongest first: CRAM-SHA1, CRAM-MD5, PLAIN, LOGIN. `secretOnly` keeps only the two
// that never send the password itself.
std::vector<SaslMechanism> SaslOrder(const std::vector<std::string>& announced, bool secretOnly);

// The answer to one decoded challenge (raw bytes, not base64); `step` counts from 0. PLAIN
// answers step 0 (its initial response); LOGIN answers the user name, then the password.
std::string SaslAnswer(SaslMechanism mechanism, int step, std::string_view challenge, std::string_view user,
                       std::string_view password);

// HMAC (RFC 2104) of the CRAM mechanisms as lower-case hexadecimal digits.
std::string HmacHex(SaslMechanism mechanism, std::string_view key, std::string_view data);

}  // namespace smtp
