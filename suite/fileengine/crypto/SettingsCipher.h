#pragma once
// The text form of passwords in task and settings files, which the outside backup program reads
// too: a length-prefixed, padded record, encrypted in the AES stream format under a key built
// from a stored constant, written as Ascii85 (or hexadecimal) text. All strings here are bytes
// in the system code page.
#include <cstdint>
#include <string>
#include <string_view>

// The key from a constant of hexadecimal digits and an XOR byte: pairs of bytes are folded
// into values, value 0 is the key's length, the following values its characters. An empty
// constant gives an empty key. Raises rtl::EConvertError for a pair that is not hexadecimal or
// a length larger than the values the constant holds.
std::string MakeSettingKey(std::string_view HexKey, std::uint8_t XorValue);

// Text is cut to PadLength characters and padded with random characters to PadLength - 1.
// With an empty Key the record is only encoded, not encrypted. An empty Text gives "".
// Raises crypto::ECryptoError when the system cannot supply random bytes.
std::string EncryptSettingString(std::string_view Key, std::string_view Text, int PadLength, bool HexOutput);

// The password, or "" for any failure (wrong key, damaged text) as well as for "".
std::string DecryptSettingString(std::string_view Key, std::string_view Text, bool HexInput);
// The same, telling failure apart from an empty password: false when the text does not
// decrypt or its record is shorter than its length prefix (Password then holds what is there).
bool DecryptSettingStringEx(std::string_view Key, std::string_view Text, bool HexInput, std::string& Password);
