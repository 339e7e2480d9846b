// The only unit that receives the key settings (compile definitions set by CMakeLists.txt).
#include "suite/fileengine/crypto/SettingKey.h"

#include <windows.h>

#include "platform/i18n/Translate.h"
#include "suite/fileengine/crypto/SettingsCipher.h"

#if !defined(SUITE_SETTING_KEY_HEX) || !defined(SUITE_SETTING_KEY_XOR)
#error "SUITE_SETTING_KEY_HEX and SUITE_SETTING_KEY_XOR come from the build settings"
#endif

std::string_view SettingKeyConstant() {
#ifdef SUITE_TEST_SEAMS
    // Tests see what a build configured without a key does.
    if (GetEnvironmentVariableW(L"SUITE_TEST_NO_SETTING_KEY", nullptr, 0) > 0) return {};
#endif
    return SUITE_SETTING_KEY_HEX;
}

std::uint8_t SettingKeyXor() { return static_cast<std::uint8_t>(SUITE_SETTING_KEY_XOR); }

// Folds in the build's XOR byte, so that callers holding only a constant get the same key form as
// SuiteSettingKey.
std::string MakeSettingKey(std::string_view HexKey) { return MakeSettingKey(HexKey, SettingKeyXor()); }

std::wstring SettingKeyConstantProblem(std::string_view hexKey) {
    // An empty constant passes all the checks: nothing in it is a wrong digit, its size is even,
    // and MakeSettingKey returns "" for it.
    if (hexKey.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos)
        return _(L"The key constant for stored passwords contains characters that are not hexadecimal digits.");
    // MakeSettingKey would silently drop a last unpaired digit, so the odd count has to be caught
    // here.
    if (hexKey.size() % 2 != 0)
        return _(L"The key constant for stored passwords has an odd number of digits.");
    try {
        // A trial build whose key is discarded. Four digits make one value and the first value is
        // the length, so 12 digits hold at most two characters.
        MakeSettingKey(hexKey, SettingKeyXor());
    } catch (const rtl::EConvertError&) {
        return _(L"The key constant for stored passwords gives a key longer than the characters it holds.");
    }
    return {};
}

std::string SuiteSettingKey() {
    // Checking first turns a bad constant into ESettingKeyError with a translated reason. Callers
    // must still test for "".
    std::wstring problem = SettingKeyConstantProblem(SettingKeyConstant());
    if (!problem.empty()) throw ESettingKeyError(problem);
    return MakeSettingKey(SettingKeyConstant(), SettingKeyXor());
}
