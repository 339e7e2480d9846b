/*
 * Reads a small archive with three entries, then damages copies of it and checks that the reader
 * answers with EZipReadError. The helpers find and patch fields in the raw bytes by their place in
 * the ZIP format: from the end record to the central directory, and from there to an entry's local
 * header. One test makes chosen changes with a known outcome; the other goes through the file byte
 * by byte and asks just that nothing but data or that error comes out.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/zip/ZipReader.h"
#include "tests/support/TestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// zipreader.zip is written by fixtures/make_zip_fixture.py with Python's zip writer.
Bytes Fixture() {
    std::string raw = test::ReadFileBytes(test::SourceDir() + L"\\tests\\platform\\runtime\\fixtures\\zipreader.zip");
    return Bytes(raw.begin(), raw.end());
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Little-endian, and p + 3 must lie inside b. The top byte is made unsigned before the shift,
// because FF shifted by 24 does not fit a signed int.
std::uint32_t U32(const Bytes& b, std::size_t p) {
    return b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | (static_cast<std::uint32_t>(b[p + 3]) << 24);
}
void PutU16(Bytes& b, std::size_t p, std::uint16_t v) {
    b[p] = static_cast<std::uint8_t>(v);
    b[p + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(Bytes& b, std::size_t p, std::uint32_t v) {
    PutU16(b, p, static_cast<std::uint16_t>(v));
    PutU16(b, p + 2, static_cast<std::uint16_t>(v >> 16));
}
// Searches backwards from the last place where the 22 fixed bytes of the record fit: with 100
// bytes the first p tested is 78. The buffer must hold at least 22 bytes, and 0 means not found.
std::size_t EndRecord(const Bytes& b) {
    for (std::size_t p = b.size() - 22 + 1; p-- > 0;)
        if (U32(b, p) == 0x06054b50) return p;
    return 0;
}
// Offset of the central directory header of entry `index`.
std::size_t Central(const Bytes& b, int index) {
    // Offset 16 of the end record says where the directory starts. Each header has 46 fixed bytes,
    // then the name, extra field and comment whose lengths stand at 28, 30 and 32. A ten-byte name
    // with neither of the others makes 56 bytes.
    std::size_t p = U32(b, EndRecord(b) + 16);
    for (int i = 0; i < index; ++i)
        p += 46 + (b[p + 28] | b[p + 29] << 8) + (b[p + 30] | b[p + 31] << 8) + (b[p + 32] | b[p + 33] << 8);
    return p;
}

TEST(ZipReader, ReadsStoredDeflatedAndUtf8NamedEntriesWrittenByPython) {
    rtl::ZipReader zip(Fixture());
    ASSERT_EQ(zip.Entries().size(), 3u);
    EXPECT_EQ(zip.Entries()[0].name, L"stored.txt");
    EXPECT_EQ(zip.Entries()[1].method, 8);
    EXPECT_EQ(zip.IndexOf(L"Gr\u00f6\u00dfe.txt"), 2);
    // Names must match in case as well.
    EXPECT_EQ(zip.IndexOf(L"STORED.TXT"), -1);
    EXPECT_EQ(zip.IndexOf(L"missing.svg"), -1);

    EXPECT_EQ(Text(zip.Extract(0)), "hello stored\n");
    std::string svg = Text(zip.Extract(1));
    EXPECT_EQ(svg.size(), 2347u);
    // The last seven characters are the closing tag and its line end, so the text was unpacked to
    // its end.
    EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
    EXPECT_EQ(Text(zip.Extract(2)), "umlaut");
    EXPECT_THROW(zip.Extract(3), rtl::EZipReadError);
    EXPECT_THROW(zip.Extract(1, 2346), rtl::EZipReadError);  // above the caller's cap
}

// One change to a fresh copy of the archive, with the index of the entry that must fail because of
// it.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    int brokenEntry;  // -1: the archive itself no longer opens
};

TEST(ZipReader, RejectsDamagedArchivesAndEntriesWithAnError) {
    // In the end record, 10 is the entry count, 12 the directory size and 16 its offset. In a
    // central header, 8 holds the flags, 10 the method, 16 the checksum, 20 the packed size, 24
    // the full size and 42 the offset of the local header. Stated sizes of 100 and 5000 both clash
    // with the real 2347, and 12 clashes with the 13 bytes of "hello stored\n".
    const Damage cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, -1},
        {"not a zip", [](Bytes& b) { b.assign(100, 'x'); }, -1},
        {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, -1},
        {"last comment byte missing", [](Bytes& b) { b.pop_back(); }, -1},
        {"directory beyond the end", [](Bytes& b) { PutU32(b, EndRecord(b) + 16, 0x7FFFFFF0); }, -1},
        {"directory size beyond the end", [](Bytes& b) { PutU32(b, EndRecord(b) + 12, 0xFFFFFFF0); }, -1},
        {"more entries than stored", [](Bytes& b) { PutU16(b, EndRecord(b) + 10, 4); }, -1},
        {"name longer than the directory", [](Bytes& b) { PutU16(b, Central(b, 0) + 28, 0xFFFF); }, -1},
        {"local header beyond the end", [](Bytes& b) { PutU32(b, Central(b, 1) + 42, 0xFFFFFF00); }, 1},
        {"local header signature", [](Bytes& b) { b[U32(b, Central(b, 1) + 42)] ^= 0xFF; }, 1},
        {"local extra field beyond the end", [](Bytes& b) { PutU16(b, U32(b, Central(b, 2) + 42) + 28, 0xFFFF); }, 2},
        {"packed size beyond the end", [](Bytes& b) { PutU32(b, Central(b, 1) + 20, 0xFFFFFFF0); }, 1},
        {"stated size too small", [](Bytes& b) { PutU32(b, Central(b, 1) + 24, 100); }, 1},
        {"stated size too large", [](Bytes& b) { PutU32(b, Central(b, 1) + 24, 5000); }, 1},
        {"stated size above the cap", [](Bytes& b) { PutU32(b, Central(b, 1) + 24, 0xFFFFFFFF); }, 1},
        {"stored sizes differ", [](Bytes& b) { PutU32(b, Central(b, 0) + 24, 12); }, 0},
        {"checksum", [](Bytes& b) { b[Central(b, 0) + 16] ^= 1; }, 0},
        {"deflate stream", [](Bytes& b) { b[U32(b, Central(b, 1) + 42) + 30 + 12 + 40] ^= 0x55; }, 1},
        {"unknown method", [](Bytes& b) { PutU16(b, Central(b, 1) + 10, 12); }, 1},
        {"encrypted", [](Bytes& b) { b[Central(b, 2) + 8] |= 1; }, 2},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        Bytes bytes = Fixture();
        d.apply(bytes);
        if (d.brokenEntry < 0) {
            EXPECT_THROW(rtl::ZipReader{bytes}, rtl::EZipReadError);
            continue;
        }
        rtl::ZipReader zip(bytes);
        // Damage to one entry must neither stop the archive from opening nor spoil its neighbours.
        for (int i = 0; i < 3; ++i) {
            if (i == d.brokenEntry)
                EXPECT_THROW(zip.Extract(i), rtl::EZipReadError);
            else
                EXPECT_NO_THROW(zip.Extract(i));  // the other entries stay readable
        }
    }
}

// Every single damaged byte and every truncation ends in data or an error, never a crash.
TEST(ZipReader, SurvivesEveryFlippedByteAndEveryTruncation) {
    const Bytes good = Fixture();
    // Swallows EZipReadError alone, so another exception type would fail the test. The inner catch
    // lets the loop go on to the next entry after one has failed.
    auto tryAll = [](const Bytes& bytes) {
        try {
            rtl::ZipReader zip(bytes);
            for (std::size_t i = 0; i < zip.Entries().size(); ++i) {
                try {
                    zip.Extract(i);
                } catch (const rtl::EZipReadError&) {
                }
            }
        } catch (const rtl::EZipReadError&) {
        }
    };
    for (std::size_t p = 0; p < good.size(); ++p) {
        Bytes bytes = good;
        // Flipping all eight bits changes the byte whatever its value was.
        bytes[p] ^= 0xFF;
        tryAll(bytes);
        // Keeps the first p bytes, so the lengths run from 0 to one short of the whole file.
        tryAll(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(p)));
    }
}

}  // namespace
