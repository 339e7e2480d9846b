// The catalogue reader against hand-built .mo bytes: texts that entries share, and entries
// that overlap, which no catalogue compiler writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/i18n/MoCatalog.h"

namespace {

void PutWord(std::string& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// `count` entries; entry i has the original (length(i), `at`) and the translation
// (length(i), `at`) as well, all over one text of `text.size()` bytes at the end.
template <class Length>
std::string Catalogue(std::uint32_t count, const std::string& text, Length length) {
    const std::uint32_t originals = 28, translations = originals + 8 * count, at = translations + 8 * count;
    std::string bytes;
    for (std::uint32_t word : {0x950412DEu, 0u, count, originals, translations, 0u, 0u}) PutWord(bytes, word);
    for (int table = 0; table < 2; ++table) {
        for (std::uint32_t i = 0; i < count; ++i) {
            PutWord(bytes, length(i));
            PutWord(bytes, at);
        }
    }
    return bytes + text;
}

TEST(MoCatalog, SharedTextIsReadOnce) {
    // Thousands of entries naming one long text: read as often as named, this took seconds.
    const std::string text(100000, 'x');
    i18n::MoCatalog catalog;
    ASSERT_TRUE(catalog.LoadFromBytes(Catalogue(20000, text, [&](std::uint32_t) { return 100000u; })));
    const std::wstring* found = catalog.Find(std::wstring(100000, L'x'));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->size(), 100000u);
}

TEST(MoCatalog, OverlappingEntriesAreMalformed) {
    const std::string text(100000, 'y');
    i18n::MoCatalog catalog;
    EXPECT_FALSE(catalog.LoadFromBytes(Catalogue(20000, text, [](std::uint32_t i) { return 100000u - i; })));
    EXPECT_TRUE(catalog.Empty());
    // A few overlapping entries within the file's size still read.
    ASSERT_TRUE(catalog.LoadFromBytes(Catalogue(3, "abcdefgh", [](std::uint32_t i) { return 8u - i; })));
    ASSERT_NE(catalog.Find(L"abcdef"), nullptr);
    EXPECT_EQ(*catalog.Find(L"abcdef"), L"abcdef");
}

}  // namespace
