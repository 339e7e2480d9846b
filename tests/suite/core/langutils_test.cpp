// Language codes and identifiers from Windows' locale tables, and the expansion of environment
// variables in option values.
#include <windows.h>

#include <gtest/gtest.h>

#include "suite/core/startup/LangUtils.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(LangUtils, CodesAndIdentifiers) {
    EXPECT_EQ(GetLanguageCode(0x0C07), L"de-AT");
    EXPECT_EQ(GetLanguageCode(0x0409), L"en-US");
    EXPECT_EQ(GetLanguageCode(0x7FFF), L"");
    EXPECT_EQ(GetLangIdFromCode(L"de-AT"), 0x0C07);
    EXPECT_EQ(GetLangIdFromCode(L"fr"), 0x040C);
    EXPECT_EQ(GetLangIdFromCode(L"xx-YY"), 0);
    EXPECT_EQ(GetLangIdFromCode(L""), 0);
    EXPECT_FALSE(GetUserUILanguageCode().empty());
}

TEST(LangUtils, TableLookupByLeadingLanguage) {
    struct Case {
        const wchar_t* text;
        std::uint16_t id;
    } cases[] = {
        {L"de-AT", 0x0407}, {L"DE", 0x0407}, {L"es", 0x0C0A}, {L"ga", 0x083C},
        {L"zh-TW", 0x0804}, {L"pt-BR", 0x0416}, {L"x", 0},     {L"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LangIdFromTable(c.text), c.id) << test::Narrow(c.text);
}

TEST(LangUtils, EnvironmentVariablesInText) {
    SetEnvironmentVariableW(L"SUITE_LANG_TEST", L"C:\\Data");
    SetEnvironmentVariableW(L"SUITE_LANG_UNSET", nullptr);
    struct Case {
        const wchar_t *text, *expected;
    } cases[] = {
        {L"%SUITE_LANG_TEST%\\X\\", L"C:\\Data\\X\\"},
        {L"%suite_lang_test%+%SUITE_LANG_TEST%", L"C:\\Data+C:\\Data"},
        {L"D:\\50%\\", L"D:\\50%\\"},              // an unpaired percent sign ends the scan and stays
        {L"a%%b", L"ab"},                        // two adjacent percent signs are removed
        {L"[%SUITE_LANG_UNSET%]", L"[]"},        // an unknown name disappears
        {L"no variables", L"no variables"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandEnvVars(c.text), c.expected) << test::Narrow(c.text);
}

}  // namespace
