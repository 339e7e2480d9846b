// How the viewer reads and writes back text files: UTF-16 and UTF-8 with byte-order marks,
// UTF-8 without one, ANSI, well-formed UTF-8 by table, a chosen code page, a code page Windows
// cannot decode in, locked, missing and over-large files; and finding text in it.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/Handles.h"
#include "suite/controls/viewer/TextFileCodec.h"
#include "suite/controls/viewer/TextSearch.h"
#include "tests/support/TestSupport.h"

namespace {

const std::wstring kText = L"Gr\u00FC\u00DFe \u20AC 5\r\nzweite Zeile\r\n";

TEST(TextFileCodec, WellFormedUtf8Table) {
    const struct {
        const char* bytes;
        bool ok;
    } cases[] = {
        {"plain", true},         {"\xC3\xBC", true},           {"\xE2\x82\xAC", true},     {"\xF0\x9F\x98\x80", true},
        {"\xC1\xBF", false},     {"\xC0\x80", false},          {"\xE0\x80\x80", false},    {"\xED\xA0\x80", true},
        {"\xF0\x80\x80\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xF5\x80\x80\x80", false}, {"\xC3", false},
        {"\xE2\x82", false},     {"\x80", false},              {"\xFC\x80", false},        {"a\xC3\xBC\xE2\x82\xAC", true},
    };
    // C1 BF is overlong: it would give 0x7F, which fits in one byte. F4 90 80 80 would give
    // 0x110000, one past the last code point. ED A0 80 is the surrogate U+D800 and is expected to
    // pass, unlike in strict UTF-8.
    for (const auto& c : cases) EXPECT_EQ(IsWellFormedUtf8(c.bytes), c.ok) << c.bytes;
}

TEST(TextFileCodec, DetectionTable) {
    const struct {
        // A hex escape takes in every hex digit after it, so an a or e that follows one has to
        // start a new literal.
        std::string bytes;
        unsigned codePage;
        bool bom;
    } cases[] = {
        {std::string("\xFF\xFE", 2) + "a", kCodePageUtf16, true},
        {"\xEF\xBB\xBFx", kCodePageUtf8, true},
        {"Gr\xC3\xBC\xC3\x9F" "e", kCodePageUtf8, false},
        {"only ascii", GetACP(), false},
        {"Gr\xFC\xDF" "e", GetACP(), false},
        {"", GetACP(), false},
    };
    for (const auto& c : cases) {
        // A mark decides by itself, even with a single odd byte after FF FE. Without one, plain
        // ASCII and empty input count as ANSI, as does FC DF, which is no valid UTF-8 sequence.
        const TTextEncodingUsed used = DetectTextEncoding(c.bytes);
        EXPECT_EQ(used.codePage, c.codePage) << c.bytes;
        EXPECT_EQ(used.bom, c.bom) << c.bytes;
    }
}

TEST(TextFileCodec, LogsInEachEncodingLoadAndGoBackUnchanged) {
    test::TempDir dir;
    const struct {
        const char* name;
        TTextEncodingUsed encoding;
        std::wstring text;
    } cases[] = {
        {"utf16.log", {kCodePageUtf16, true}, kText},
        {"utf8bom.log", {kCodePageUtf8, true}, kText},
        {"utf8.log", {kCodePageUtf8, false}, kText},
        {"ansi.log", {1252, false}, L"Gr\u00FC\u00DFe\r\n"},
    };
    // Detection reports GetACP() for ansi.log, so the 1252 expected there holds only on a system
    // with that code page.
    ASSERT_EQ(GetACP(), 1252u) << "tests run with LANG=en_US.UTF-8";
    for (const auto& c : cases) {
        const std::wstring file = dir.File(test::Widen(c.name));
        // The same encoder makes the file and the bytes compared at the end, so a mistake it
        // shares with the decoder would pass the loop. The raw bytes checked after the loop pin
        // UTF-16 down.
        const std::string bytes = EncodeTextBytes(c.text, c.encoding);
        test::WriteFileBytes(file, bytes);
        // Code page 0 leaves the choice to detection, so the encoding compared below was found in
        // the bytes.
        const TLoadedText loaded = LoadTextFile(file, 0);
        ASSERT_EQ(loaded.status, TTextLoadStatus::Loaded) << c.name;
        EXPECT_EQ(loaded.text, c.text) << c.name;
        EXPECT_EQ(loaded.encoding.codePage, c.encoding.codePage) << c.name;
        EXPECT_EQ(loaded.encoding.bom, c.encoding.bom) << c.name;
        EXPECT_EQ(EncodeTextBytes(loaded.text, loaded.encoding), bytes) << c.name;
    }
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"utf16.log")).substr(0, 4), std::string("\xFF\xFEG\0", 4));
}

TEST(TextFileCodec, AChosenCodePageSkipsItsMarkAndABadOneFallsBackToAnsi) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"log.txt");
    test::WriteFileBytes(file, "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e");
    TLoadedText loaded = LoadTextFile(file, 1252);
    EXPECT_EQ(loaded.status, TTextLoadStatus::Loaded);
    // In 1252 each byte is one character: the mark EF BB BF stays as three characters, and C3 9F
    // becomes U+00C3 U+0178. The UTF-8 load below drops the mark and reports it in bom.
    EXPECT_EQ(loaded.text, L"\u00EF\u00BB\u00BFGr\u00C3\u00BC\u00C3\u0178e");
    loaded = LoadTextFile(file, kCodePageUtf8);
    EXPECT_EQ(loaded.text, L"Gr\u00FC\u00DFe");
    EXPECT_TRUE(loaded.encoding.bom);
    loaded = LoadTextFile(file, 59999);  // no such code page
    // This status still comes with text, decoded as ANSI, so a caller must not take it for an
    // empty result.
    EXPECT_EQ(loaded.status, TTextLoadStatus::CodePageFailed);
    EXPECT_EQ(loaded.encoding.codePage, GetACP());
    EXPECT_EQ(loaded.text.substr(3), L"Gr\u00C3\u00BC\u00C3\u0178e");
}

TEST(TextFileCodec, CodePageNames) {
    EXPECT_EQ(CodePageDisplayName(1200), L"1200 (UTF-16)");
    EXPECT_FALSE(CodePageDisplayName(1252).empty());
    EXPECT_FALSE(CodePageDisplayName(65001).empty());
    EXPECT_EQ(CodePageDisplayName(59999), L"");
}

TEST(TextFileCodec, MissingLockedAndNotTextFiles) {
    test::TempDir dir;
    EXPECT_EQ(LoadTextFile(dir.File(L"missing.log"), 0).status, TTextLoadStatus::Failed);
    const std::wstring locked = dir.File(L"locked.log");
    test::WriteFileBytes(locked, "text");
    {
        // Share mode 0 denies any second open, even from this process. The block ends the handle's
        // life before the file is opened again below.
        w32::FileHandle holder(CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        const TLoadedText loaded = LoadTextFile(locked, 0);
        EXPECT_EQ(loaded.status, TTextLoadStatus::Failed);
        EXPECT_EQ(loaded.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    // A log another program still appends to can be read.
    {
        // The writer already holds write access, so the loader's own open has to allow
        // FILE_SHARE_WRITE; sharing only reads would fail here.
        w32::FileHandle writer(CreateFileW(locked.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(writer);
        EXPECT_EQ(LoadTextFile(locked, 0).text, L"text");
    }
    // Binary data is shown, not refused.
    const std::wstring binary = dir.File(L"data.bin");
    test::WriteFileBytes(binary, std::string("\x00\x01\xFF\xFE\x80", 5));
    EXPECT_EQ(LoadTextFile(binary, 0).status, TTextLoadStatus::Loaded);
    // 2 GB and more is refused without reading (a sparse file).
    const std::wstring huge = dir.File(L"huge.log");
    {
        w32::FileHandle h(CreateFileW(huge.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(h);
        LARGE_INTEGER size{};
        size.QuadPart = 0x80000000LL;
        DWORD bytes = 0;
        // Marked sparse before it grows, so that no 2 GB of disk space is taken up. The result is
        // not checked, because the size is what the test needs.
        DeviceIoControl(h.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &bytes, nullptr);
        ASSERT_TRUE(SetFilePointerEx(h.Get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(h.Get()));
    }
    const TLoadedText loaded = LoadTextFile(huge, 0);
    EXPECT_EQ(loaded.status, TTextLoadStatus::Failed);
    EXPECT_EQ(loaded.error, static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
}

TEST(TextSearch, DirectionsCaseAndWholeWordsTable) {
    // The four hits start at 0, 11, 22 and 36, and the text is 41 characters long.
    const std::wstring text = L"Error one\r\nerror two\r\nErrors three\r\nERROR";
    const size_t npos = std::wstring::npos;
    const struct {
        const char* name;
        std::wstring what;
        size_t selStart, selEnd;
        // The flags are, in order, search down, match case and whole words. An empty initializer
        // behaves as down, without case, any part of a word.
        TTextSearch options;
        size_t found;
    } cases[] = {
        {"down from the start", L"error", 0, 0, {}, 0},
        {"down after a selection", L"error", 0, 5, {}, 11},
        {"down with case", L"error", 0, 5, {true, true, false}, 11},
        {"whole word skips Errors", L"error", 11, 16, {true, false, true}, 36},
        {"up from the end", L"error", 41, 41, {false, false, false}, 36},
        {"up ends at or before the selection", L"error", 36, 41, {false, false, false}, 22},
        {"up with case finds nothing above", L"ERROR", 36, 41, {false, true, false}, npos},
        {"up from the start", L"error", 0, 0, {false, false, false}, npos},
        {"nothing below the last", L"error", 36, 41, {}, npos},
        {"empty text to find", L"", 0, 0, {}, npos},
        {"umlauts without case", L"\u00DC", 0, 0, {}, npos},
    };
    // Down starts at selEnd: with 0 to 5 selected the next hit is 11. Up takes the last hit that
    // ends by selStart: from 36 that is 22, which ends at 27. Neither direction wraps around, and
    // the end of the text counts as a word boundary, as the hit at 36 shows.
    for (const auto& c : cases) EXPECT_EQ(FindInText(text, c.what, c.selStart, c.selEnd, c.options), c.found) << c.name;
    EXPECT_EQ(FindInText(L"gr\u00FCn", L"GR\u00DCN", 0, 0, {}), 0u);
    EXPECT_EQ(FindInText(L"", L"x", 0, 0, {}), npos);
    EXPECT_EQ(FindInText(L"a1x a", L"a", 1, 1, {true, false, true}), 4u);
}

}  // namespace
