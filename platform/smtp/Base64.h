#pragma once
// Base64 (RFC 4648) for SASL exchanges and MIME parts.
#include <string>
#include <string_view>

namespace smtp {

std::string Base64Encode(std::string_view data);
// False for a character outside the alphabet or a bad length; blanks and line breaks are skipped.
bool Base64Decode(std::string_view text, std::string& data);

}  // namespace smtp
