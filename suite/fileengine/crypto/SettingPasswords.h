#pragma once
// Passwords as the suite's programs store them in task and settings files: converted to the
// system's ANSI code page, enciphered with the build's key, pad length 64, Ascii85 text.
#include <string>
#include <string_view>

#include "platform/runtime/Exceptions.h"

constexpr int kSettingPadLength = 64;

class ESettingPasswordError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Why a password cannot be stored unchanged (longer than 64 characters, or characters the ANSI
// code page lacks); "" when it can. Dialogs call this before they accept a password.
std::wstring SettingPasswordProblem(std::wstring_view password);

// The stored text ("" for an empty password). Raises ESettingPasswordError with the reason
// from SettingPasswordProblem, and ESettingKeyError when the build has no valid key, rather
// than storing a password that would not come back or would stand in the clear.
std::wstring EncryptSettingPassword(std::wstring_view password);
// The same under a given key (from MakeSettingKey).
std::wstring EncryptSettingPassword(std::wstring_view password, std::string_view key);

// False when a non-empty stored text cannot be read back (wrong key, damaged text, no key):
// callers then warn and leave the stored text as it is. An empty text is an empty password.
bool DecryptSettingPassword(std::wstring_view stored, std::wstring& password);
