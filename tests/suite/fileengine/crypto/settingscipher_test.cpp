// Stored passwords: the text forms, the key from its constant, and the checks of the suite's
// write and read paths. Python checks the keyed texts independently (settings_cipher_interop.py).
#include <windows.h>

#include <gtest/gtest.h>

#include "suite/fileengine/crypto/SettingKey.h"
#include "suite/fileengine/crypto/SettingPasswords.h"
#include "suite/fileengine/crypto/SettingsCipher.h"

namespace {

const std::string kKey = "SuiteTest01";

TEST(SettingsCipher, UnencryptedRecordVectors) {
    EXPECT_EQ(EncryptSettingString("", "abc", 4, false), ",[k.l");
    EXPECT_EQ(EncryptSettingString("", "abc", 4, true), "24616263");
    EXPECT_EQ(DecryptSettingString("", ",[k.l", false), "abc");
    EXPECT_EQ(DecryptSettingString("", "24616263", true), "abc");
    // A complete group of zero bytes is written as "z" and read back.
    std::string zeros("xyz\0\0\0\0", 7);
    std::string text = EncryptSettingString("", zeros, 8, false);
    EXPECT_EQ(text.back(), 'z');
    EXPECT_EQ(text.size(), 6u);
    EXPECT_EQ(DecryptSettingString("", text, false), zeros);
}

TEST(SettingsCipher, HexReaderTakesBadPairsAsZero) {
    struct Case { const char* text; std::string expected; };
    const Case cases[] = {
        {"2461G163", std::string("a\0c", 3)},  // "G1" is not hexadecimal
        {"246162636", "abc"},                  // the odd last character is a byte of its own
        {"24616263", "abc"},
        {"24616a6B", "aj" "k"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecryptSettingString("", c.text, true), c.expected) << c.text;
}

TEST(SettingsCipher, KeyedRoundTripsCutAtThePadLength) {
    struct Case { std::size_t length; std::size_t kept; };
    for (Case c : {Case{1, 1}, Case{63, 63}, Case{64, 64}, Case{70, 64}}) {
        std::string password;
        for (std::size_t i = 0; i < c.length; ++i) password += static_cast<char>(0x21 + (i * 7) % 0xDE);
        std::string first = EncryptSettingString(kKey, password, 64, false);
        std::string second = EncryptSettingString(kKey, password, 64, false);
        EXPECT_NE(first, second);  // new salt, new padding
        EXPECT_EQ(DecryptSettingString(kKey, first, false), password.substr(0, c.kept));
        EXPECT_EQ(DecryptSettingString(kKey, second, false), password.substr(0, c.kept));
        std::string hex = EncryptSettingString(kKey, password, 64, true);
        EXPECT_EQ(DecryptSettingString(kKey, hex, true), password.substr(0, c.kept));
    }
    EXPECT_EQ(EncryptSettingString(kKey, "", 64, false), "");
    EXPECT_EQ(DecryptSettingString(kKey, "", false), "");
}

// Every failure of the bare function is "", like an empty password; the Ex form tells them apart.
TEST(SettingsCipher, FailuresAreToldApartFromAnEmptyPassword) {
    std::string stored = EncryptSettingString(kKey, "secret", 64, false);
    std::string password = "unchanged";
    EXPECT_EQ(DecryptSettingString("another key", stored, false), "");
    EXPECT_FALSE(DecryptSettingStringEx("another key", stored, false, password));
    EXPECT_EQ(password, "");
    std::string damaged = stored;
    damaged[20] = damaged[20] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(DecryptSettingStringEx(kKey, damaged, false, password));
    EXPECT_TRUE(DecryptSettingStringEx(kKey, "", false, password));
    EXPECT_TRUE(DecryptSettingStringEx(kKey, stored, false, password));
    EXPECT_EQ(password, "secret");
}

// A record that promises more than it holds gives only what is there, never bytes beyond it.
TEST(SettingsCipher, ShortRecordsGiveOnlyTheBytesPresent) {
    struct Case { const char* hex; std::string expected; };
    const Case cases[] = {{"40616263", "abc"}, {"05", ""}, {"0509", ""}, {"01FF41", "A"}};
    for (const Case& c : cases) {
        std::string password;
        EXPECT_EQ(DecryptSettingString("", c.hex, true), c.expected) << c.hex;
        EXPECT_FALSE(DecryptSettingStringEx("", c.hex, true, password)) << c.hex;
    }
    std::string password;
    EXPECT_FALSE(DecryptSettingStringEx("", "!", false, password));  // decodes to no byte at all
}

TEST(SettingKey, ConstantsAreCheckedBeforeUse) {
    EXPECT_EQ(MakeSettingKey("", 0x5A), "");
    EXPECT_THROW(MakeSettingKey("0G", 0), rtl::EConvertError);
    EXPECT_THROW(MakeSettingKey("0C00", 0), rtl::EConvertError);  // length 12, no characters
    EXPECT_EQ(MakeSettingKey("010060106", 0), "a");                // the odd last digit is ignored

    EXPECT_NE(SettingKeyConstantProblem("0x1234"), L"");
    EXPECT_NE(SettingKeyConstantProblem("01001"), L"");
    EXPECT_NE(SettingKeyConstantProblem("0C00"), L"");
    EXPECT_EQ(SettingKeyConstantProblem(SettingKeyConstant()), L"");

    // The test build's settings give its test key.
    EXPECT_EQ(SuiteSettingKey(), MakeSettingKey(SettingKeyConstant(), SettingKeyXor()));
    EXPECT_EQ(SuiteSettingKey(), kKey);
}

class SettingPasswords : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 1252u) << "tests run with LANG=en_US.UTF-8"; }
};

TEST_F(SettingPasswords, RoundTripCodePageCharacters) {
    for (std::wstring password : {std::wstring(L"Gr\u00fc\u00dfe \u20acuro"), std::wstring(64, L'\u00e9'), std::wstring(L"x")}) {
        std::wstring stored = EncryptSettingPassword(password);
        ASSERT_FALSE(stored.empty());
        EXPECT_TRUE(stored.find_first_not_of(L"!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuz") ==
                    std::wstring::npos);
        std::wstring back;
        EXPECT_TRUE(DecryptSettingPassword(stored, back));
        EXPECT_EQ(back, password);
    }
    std::wstring back = L"x";
    EXPECT_EQ(EncryptSettingPassword(L""), L"");
    EXPECT_TRUE(DecryptSettingPassword(L"", back));
    EXPECT_EQ(back, L"");
}

// Passwords that would not come back unchanged are refused with a reason instead of being cut
// or turned into "?".
TEST_F(SettingPasswords, RefusesWhatCannotBeStoredUnchanged) {
    const std::wstring refused[] = {L"\u041f\u0430\u0440\u043e\u043b\u044c", L"\u5bc6\u7801", L"ok\U0001F600",
                                    std::wstring(65, L'a')};
    for (const std::wstring& password : refused) {
        EXPECT_NE(SettingPasswordProblem(password), L"");
        EXPECT_THROW(EncryptSettingPassword(password), ESettingPasswordError);
    }
    EXPECT_EQ(SettingPasswordProblem(std::wstring(64, L'a')), L"");
}

TEST_F(SettingPasswords, WithoutAKeyNothingIsStoredInTheClear) {
    EXPECT_THROW(EncryptSettingPassword(L"secret", ""), ESettingKeyError);
    EXPECT_EQ(EncryptSettingPassword(L"", ""), L"");
}

TEST_F(SettingPasswords, UnreadableTextsAreReportedNotEmptied) {
    std::wstring stored = EncryptSettingPassword(L"secret");
    std::wstring password;
    std::wstring damaged = stored;
    damaged[30] = damaged[30] == L'A' ? L'B' : L'A';
    EXPECT_FALSE(DecryptSettingPassword(damaged, password));
    EXPECT_FALSE(DecryptSettingPassword(L"\u00e4bc", password));
    std::string foreign = EncryptSettingString("another key", "secret", 64, false);
    EXPECT_FALSE(DecryptSettingPassword(std::wstring(foreign.begin(), foreign.end()), password));
}

}  // namespace
