/*
 * Converts passwords between the text a user types and the text kept in settings. Storing checks
 * the password, converts it to the ANSI code page, has EncryptSettingString pad and encipher it,
 * and widens the result; reading runs the same path backwards. Storing reports trouble by
 * exceptions, while reading returns false.
 */
#include "suite/fileengine/crypto/SettingPasswords.h"

#include <windows.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/text/Unicode.h"
#include "suite/fileengine/crypto/CryptoPrimitives.h"
#include "suite/fileengine/crypto/SettingKey.h"
#include "suite/fileengine/crypto/SettingsCipher.h"

namespace {

// Stored texts are Ascii85 or hexadecimal: plain ASCII either way.
std::wstring WidenAscii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The result may be used only when ok is true: masking turns U+0141 into "A" (0x41).
std::string NarrowAscii(std::wstring_view text, bool& ok) {
    std::string out;
    ok = true;
    for (wchar_t c : text) {
        if (c > 0x7F) ok = false;
        out += static_cast<char>(c & 0x7F);
    }
    return out;
}

}  // namespace

std::wstring SettingPasswordProblem(std::wstring_view password) {
    std::string ansi;
    if (!rtl::WideToCodePageExact(password, CP_ACP, ansi))
        return _(L"The password contains characters that cannot be stored in this system's code page.");
    // The limit counts bytes after conversion, since EncryptSettingString cuts there: 33
    // double-byte characters make 66 bytes and are refused.
    bool tooLong = ansi.size() > static_cast<std::size_t>(kSettingPadLength);
    crypto::Wipe(ansi.data(), ansi.size());
    if (tooLong) return _(L"The password is too long: at most 64 characters can be stored.");
    return {};
}

std::wstring EncryptSettingPassword(std::wstring_view password) {
    // Tested before the key is fetched, so an empty password can be saved in a build without a
    // key.
    if (password.empty()) return {};
    std::string key = SuiteSettingKey();
    std::wstring stored = EncryptSettingPassword(password, key);
    crypto::Wipe(key.data(), key.size());
    return stored;
}

std::wstring EncryptSettingPassword(std::wstring_view password, std::string_view key) {
    if (password.empty()) return {};
    std::wstring problem = SettingPasswordProblem(password);
    if (!problem.empty()) throw ESettingPasswordError(problem);
    if (key.empty())
        throw ESettingKeyError(_(L"No key for stored passwords is configured in this build; the password was not saved."));
    std::string ansi = rtl::WideToCodePage(password, CP_ACP);
    std::string stored = EncryptSettingString(key, ansi, kSettingPadLength, false);
    crypto::Wipe(ansi.data(), ansi.size());
    return WidenAscii(stored);
}

bool DecryptSettingPassword(std::wstring_view stored, std::wstring& password) {
    password.clear();
    if (stored.empty()) return true;
    bool ascii;
    std::string text = NarrowAscii(stored, ascii);
    if (!ascii) return false;
    try {
        std::string key = SuiteSettingKey();
        // With an empty key DecryptSettingStringEx would skip decryption and read the enciphered
        // bytes as a plain record.
        if (key.empty()) return false;
        std::string ansi;
        bool ok = DecryptSettingStringEx(key, text, false, ansi);
        crypto::Wipe(key.data(), key.size());
        // A truncated record leaves its partial text in ansi only; password stays empty.
        if (ok) password = rtl::CodePageToWide(ansi, CP_ACP);
        crypto::Wipe(ansi.data(), ansi.size());
        return ok;
    } catch (const rtl::Exception&) {
        // An invalid key constant also ends here, as ESettingKeyError.
        return false;
    }
}
