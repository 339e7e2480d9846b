// The helpers' own start-up pieces: the older language choice and the user's SID as text.
#include <windows.h>
// After windows.h, whose declarations it needs.
#include <sddl.h>

#include <gtest/gtest.h>

#include "programs/helpers/shared/HelperLanguage.h"
#include "programs/helpers/shared/UserSid.h"
#include "tests/support/TestSupport.h"

namespace {

// The rows 0x00 and 0x3FF are the two ends of the ten-bit range that a primary language identifier
// has. Both give "en", as do 0x0D and 0x28 inside the range, so a number without a code of its own
// still yields a usable language.
TEST(HelperLanguage, PrimaryLanguageTable) {
    const struct {
        unsigned primary;
        const wchar_t* code;
    } cases[] = {{0x01, L"ar"}, {0x07, L"de"}, {0x09, L"en"}, {0x0C, L"fr"}, {0x0D, L"en"}, {0x0E, L"hu"},
                 {0x1A, L"hr"}, {0x27, L"lt"}, {0x28, L"en"}, {0x29, L"fa"}, {0x3F, L"kk"}, {0x40, L"ky"},
                 {0x56, L"gl"}, {0x61, L"ne"}, {0x92, L"ku"}, {0x00, L"en"}, {0x3FF, L"en"}};
    for (const auto& c : cases) EXPECT_EQ(LanguageCodeOfPrimary(c.primary), c.code) << std::hex << c.primary;
}

// Only the first two characters count, and they come back in lower case: "DE-at" gives "de". Both
// must be ASCII letters, so "d." fails on its second character and the two umlauts fail although
// they are letters.
TEST(HelperLanguage, OnlyTwoAsciiLettersMakeACode) {
    const struct {
        const wchar_t* value;
        const wchar_t* code;
    } cases[] = {{L"de", L"de"}, {L"deu", L"de"}, {L"DE-at", L"de"}, {L"..", L""},          {L"\\x", L""},
                 {L"d", L""},    {L"", L""},      {L"d.", L""},      {L"\u00e4\u00f6", L""}};
    for (const auto& c : cases)
        EXPECT_EQ(TwoLetterCode(c.value), c.code) << testing::PrintToString(std::wstring(c.value));
}

TEST(HelperLanguage, OptionThenConfigurationThenInterfaceLanguage) {
    const LANGID german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    const LANGID french = MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH);
    EXPECT_EQ(SelectHelperLanguage(L"nl", L"fr", german, 0), L"nl");
    EXPECT_EQ(SelectHelperLanguage(L"..", L"fr", german, 0), L"fr");
    EXPECT_EQ(SelectHelperLanguage(L"", L"\\x", german, 0), L"de");
    // A zero identifier counts as absent, so the fourth argument decides here.
    EXPECT_EQ(SelectHelperLanguage(L"", L"", 0, french), L"fr");
    EXPECT_EQ(SelectHelperLanguage(L"", L"", MAKELANGID(0x0D, SUBLANG_DEFAULT), 0), L"en");
}

TEST(HelperLanguage, TheLangOptionIsReadByAbbreviation) {
    EXPECT_EQ(LanguageOption({L"/lang:de"}), L"de");
    EXPECT_EQ(LanguageOption({L"-LA:fr", L"other"}), L"fr");
    // Without a leading "/" or "-" the text is no option, even though the rest of it matches.
    EXPECT_EQ(LanguageOption({L"lang:de", L"/quiet"}), L"");
}

TEST(HelperIconDesign, OptionThenTheConfigurationFileItself) {
    test::TempDir dir;
    const std::wstring cfg = dir.File(L"Corvex.cfg");
    EXPECT_EQ(ReadHelperIconDesign({}, cfg), 0);
    test::WriteFileBytes(cfg, "[Config]\r\nIconStyle=1\r\n");
    EXPECT_EQ(ReadHelperIconDesign({}, cfg), 1);
    EXPECT_EQ(ReadHelperIconDesign({L"/design:none"}, cfg), 0);
    // The file is missing, which alone would give 0, so the 1 can only come from the abbreviated
    // option.
    EXPECT_EQ(ReadHelperIconDesign({L"/d:plain"}, dir.File(L"missing.cfg")), 1);
}

TEST(UserSid, MatchesTheSystemsOwnText) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE buffer[1024]{};
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    CloseHandle(token);
    wchar_t* text = nullptr;
    // User.Sid points into the buffer itself, so the buffer must still exist here; the token was
    // needed only for the query.
    ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text));
    EXPECT_EQ(GetUserSidString(), text);
    // ConvertSidToStringSidW allocates the text, and the caller has to release it with LocalFree
    // after the comparison.
    LocalFree(text);
}

}  // namespace
