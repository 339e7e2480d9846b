// Translation through the .mo catalogs that msgfmt compiles from resources/locale.
#include <gtest/gtest.h>

#include "platform/i18n/MoCatalog.h"
#include "platform/i18n/Translate.h"
#include "tests/support/TestSupport.h"

namespace {

// Locale folder, text domain and language belong to the i18n module and not to an object, so they
// outlast a test. The fixture sets folder and domain before each test and clears the language
// after it.
class Translation : public testing::Test {
protected:
    void SetUp() override {
        i18n::SetLocaleFolder(test::BinaryDir() + L"\\bin\\locale");
        i18n::TextDomain(L"default");
    }
    void TearDown() override { i18n::UseLanguage(L""); }
};

// With no language the text asked for is its own translation, through _() and through a named
// domain alike.
TEST_F(Translation, WithoutALanguageTextsPassThrough) {
    i18n::UseLanguage(L"");
    EXPECT_EQ(_(L"Task not found"), L"Task not found");
    EXPECT_EQ(i18n::DGettext(L"Units", L"not available"), L"not available");
}

// Each code is tried from the most specific catalog to the general one. For de-AT, "January" is
// found in the Austrian catalog as "Jänner", while "Task not found" is missing there and comes
// from de. de-CH gets both texts from de. fr, and the code that holds a path, leave the English
// text.
TEST_F(Translation, LanguageCodesAndTheirFallback) {
    struct Case {
        const wchar_t* code;
        const wchar_t* january;    // in the default domain, with an Austrian form
        const wchar_t* notFound;  // in the default domain of de only
    } cases[] = {
        {L"de", L"Januar", L"Aufgabe nicht gefunden"},
        {L"de-AT", L"Jänner", L"Aufgabe nicht gefunden"},
        {L"de_AT", L"Jänner", L"Aufgabe nicht gefunden"},
        {L"de-CH", L"Januar", L"Aufgabe nicht gefunden"},
        {L"fr", L"January", L"Task not found"},
        {L"..\\..\\de", L"January", L"Task not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.code));
        i18n::UseLanguage(c.code);
        EXPECT_EQ(_(L"January"), c.january);
        // The Austrian catalog holds only what differs; the rest comes from the German one.
        EXPECT_EQ(i18n::DGettext(L"default", L"Task not found"), c.notFound);
    }
}

// A language code becomes part of a folder path, so separators, dots, colons and blanks must be
// refused. The empty code is malformed too, although UseLanguage takes it to mean no language.
TEST_F(Translation, MalformedLanguageCodesAreNotUsed) {
    for (const wchar_t* code : {L"..\\..\\x", L"de/..", L"de AT", L"C:de", L""})
        EXPECT_FALSE(i18n::IsValidLanguageCode(code)) << test::Narrow(code);
    for (const wchar_t* code : {L"de", L"de-AT", L"zh_Hans_CN", L"x1"})
        EXPECT_TRUE(i18n::IsValidLanguageCode(code)) << test::Narrow(code);
    // The length limit from both sides: 85 characters pass, 86 do not.
    EXPECT_TRUE(i18n::IsValidLanguageCode(std::wstring(85, L'a')));
    EXPECT_FALSE(i18n::IsValidLanguageCode(std::wstring(86, L'a')));
    i18n::UseLanguage(L"../de");
    EXPECT_EQ(i18n::CurrentLanguage(), L"");
}

TEST_F(Translation, DomainsAreSearchedInOrder) {
    i18n::UseLanguage(L"de-AT");
    // "not available" lives in "Units" only: _() finds it once the domain is listed.
    EXPECT_EQ(_(L"not available"), L"not available");
    i18n::AddDomainForResourceString(L"Units");
    // Differs from the first only in case, so it counts as a duplicate: the list keeps one entry
    // in the first spelling. The default domain is not part of the list, although it is searched.
    i18n::AddDomainForResourceString(L"units");
    EXPECT_EQ(i18n::SearchedDomains(), std::vector<std::wstring>{L"Units"});
    EXPECT_EQ(_(L"not available"), L"nicht verfügbar");
    // The %s comes back untouched; filling it in is left to the caller.
    EXPECT_EQ(i18n::DGettext(L"Units", L"Volume %s not found!"), L"Datenträger %s nicht gefunden!");
    // The default domain still comes first.
    EXPECT_EQ(_(L"January"), L"Jänner");
    // A named domain is asked alone.
    EXPECT_EQ(i18n::DGettext(L"Units", L"January"), L"January");
    EXPECT_EQ(_(L"No such text"), L"No such text");
}

// A class rule covers the class and each of its properties; a property rule covers that one
// property of that one class. Names compare without regard to case.
TEST_F(Translation, IgnoreRulesForTheFormLayer) {
    i18n::AddIgnoreClass(L"TFont");
    i18n::AddIgnoreProperty(L"TSVGIconImage", L"SVGText");
    EXPECT_TRUE(i18n::IsIgnored(L"TFont"));
    EXPECT_TRUE(i18n::IsIgnored(L"tfont", L"Name"));
    EXPECT_TRUE(i18n::IsIgnored(L"TSVGIconImage", L"svgtext"));
    EXPECT_FALSE(i18n::IsIgnored(L"TSVGIconImage", L"Hint"));
    EXPECT_FALSE(i18n::IsIgnored(L"TButton", L"Caption"));
}

TEST(MoCatalog, BothByteOrdersReadTheSameTexts) {
    for (const wchar_t* folder : {L"\\bin\\locale", L"\\tests\\locale-big-endian"}) {
        SCOPED_TRACE(test::Narrow(folder));
        i18n::MoCatalog catalog;
        ASSERT_TRUE(catalog.LoadFromFile(test::BinaryDir() + folder + L"\\de\\LC_MESSAGES\\Units.mo"));
        const std::wstring* text = catalog.Find(L"not available");
        // An ASSERT, since the next check dereferences the pointer.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(*text, L"nicht verfügbar");
        EXPECT_EQ(catalog.Find(L""), nullptr);  // the header is no translation
    }
}

// A refused load must return false and also leave the catalog empty, with no entries kept from the
// part that could be read.
TEST(MoCatalog, BrokenCatalogsAreRejected) {
    test::TempDir dir;
    std::string good = test::ReadFileBytes(test::BinaryDir() + L"\\bin\\locale\\de\\LC_MESSAGES\\Units.mo");
    std::string truncated = good.substr(0, good.size() / 2);
    std::string badOffsets = good;
    // Bytes 12 to 15 follow magic, revision and count and hold the offset of the originals table.
    // The file is little-endian, so these two bytes are the low half and the offset becomes at
    // least 65535.
    badOffsets[12] = '\xFF';  // the table of originals points past the end
    badOffsets[13] = '\xFF';
    for (const std::string& bytes : {std::string("not a catalog"), truncated, badOffsets, std::string()}) {
        i18n::MoCatalog catalog;
        EXPECT_FALSE(catalog.LoadFromBytes(bytes));
        EXPECT_TRUE(catalog.Empty());
    }
    i18n::MoCatalog missing;
    // A missing file is reported by the return value, not by an exception.
    EXPECT_FALSE(missing.LoadFromFile(dir.File(L"none.mo")));
}

}  // namespace
