#pragma once
// The key of the suite's stored passwords. Its constant (hexadecimal digits) and XOR byte are
// build settings (SUITE_SETTING_KEY_HEX, SUITE_SETTING_KEY_XOR) and are never written into the
// source tree; they must give the key the outside backup program uses.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/Exceptions.h"

// The build's key settings are missing or invalid.
class ESettingKeyError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// The configured constant; in test builds "" while SUITE_TEST_NO_SETTING_KEY is set, as in a
// build without a key.
std::string_view SettingKeyConstant();
std::uint8_t SettingKeyXor();
// The key from a constant of hexadecimal digits with the XOR byte the suite is built with
// (MakeSettingKey of SettingsCipher.h).
std::string MakeSettingKey(std::string_view HexKey);

// Checks a constant: hexadecimal digits, an even number of them, and a key length within the
// values it holds. Returns "" when it is sound, else the reason.
std::wstring SettingKeyConstantProblem(std::string_view hexKey);

// The key built from the build settings: "" when no constant is configured; raises
// ESettingKeyError when the constant is invalid.
std::string SuiteSettingKey();
