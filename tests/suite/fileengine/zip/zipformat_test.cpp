// The zip format's pieces: entry names (OEM table, UTF-8, safe relative names), segment names,
// the zip64 decisions of central headers and end records, encrypted names, and writes that
// store less than given.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/runtime/text/Unicode.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/zip/ZipFormat.h"
#include "tests/suite/fileengine/StreamDoubles.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the zip format helpers in memory: each test gives a helper literal input and compares the
// result with names, sizes or header bytes worked out by hand. The header tests pick single fields
// out of the returned buffer at fixed offsets, using little-endian readers that build 64-bit
// values from two 32-bit ones. These readers take the offset as given, so the buffer must reach
// that far. The fixture entry has a one-byte name, and the offsets and directory sizes in the
// header tests depend on that.
std::uint32_t U32(const TByteBuffer& b, std::size_t at) {
    // The top byte is made unsigned before its shift, since 0x80 or more shifted by 24 as an int
    // would reach the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const TByteBuffer& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
// The low half is stored first; the high half is widened before the shift, because shifting a
// 32-bit value by 32 is undefined.
std::uint64_t U64(const TByteBuffer& b, std::size_t at) { return U32(b, at) | std::uint64_t{U32(b, at + 4)} << 32; }

// The return value tells whether the name was stored as UTF-8. The choice is made for the whole
// name: a single character without an OEM entry turns all of it to UTF-8. The name with 42 81 63
// is spelled in hex because a plain "c" after \x81 would be read as another hex digit.
TEST(ZipNames, StoredFormOfNames) {
    struct Case {
        std::wstring name;
        std::string stored;
        bool utf8;
    } cases[] = {
        {L"plain.txt", "plain.txt", false},
        {L"sub\\file.txt", "sub\\file.txt", false},
        {L"B\u00fccher.txt", "\x42\x81\x63\x68\x65\x72\x2E\x74\x78\x74", false},
        {L"M\u00fcller \u00a7\u00b6.txt", "M\x81ller \x15\x14.txt", false},  // the table's own A7 and B6
        {L"\u00c1rvore.txt", "\xC3\x81rvore.txt", true},                    // C1 has no OEM entry
        {L"caf\u00e1.txt", "caf\xC3\xA1.txt", true},                         // neither has E1
        {L"\u00a0nbsp", "\xC2\xA0nbsp", true},
        {L"\u0416.log", "\xD0\x96.log", true},
        {L"\u20ac.txt", "\xE2\x82\xAC.txt", true},  // in Windows-1252 but not Latin-1
    };
    for (const auto& c : cases) {
        std::string stored;
        EXPECT_EQ(ConvertEntryName(c.name, stored), c.utf8) << test::Narrow(c.name);
        EXPECT_EQ(stored, c.stored) << test::Narrow(c.name);
    }
}

TEST(ZipNames, OemTableIsCodePage437ApartFromItsDocumentedDifferences) {
    // Where the table has an entry it is code page 437's byte for the same character, except
    // A7 and B6; A0, AA, B7, BA and E1 have none although code page 437 has them.
    for (int c = 0x80; c < 0x100; ++c) {
        // The same number serves as a wide character here and as a single byte below, so both
        // helpers are asked about the same code.
        std::wstring ch(1, static_cast<wchar_t>(c));
        std::string cp437;
        bool in437 = rtl::WideToCodePageExact(ch, 437, cp437);
        std::string ours = ConvertAnsiToOem(std::string(1, static_cast<char>(c)));
        // These two must be picked out before the general branch, which would hold them to code
        // page 437's answer.
        if (c == 0xA7 || c == 0xB6) {
            EXPECT_EQ(static_cast<std::uint8_t>(ours[0]), c == 0xA7 ? 0x15 : 0x14);
        } else if (c == 0xA0 || c == 0xAA || c == 0xB7 || c == 0xBA || c == 0xE1) {
            EXPECT_FALSE(CanConvertToOem(ch)) << c;
            EXPECT_EQ(ours, " ") << c;
        } else if (CanConvertToOem(ch)) {
            EXPECT_TRUE(in437) << c;
            EXPECT_EQ(ours, cp437) << c;
        } else {
            // A character without an entry becomes a space, so the conversion loses it;
            // CanConvertToOem is what tells the two outcomes apart.
            EXPECT_EQ(ours, " ") << c;
        }
    }
    // The first code beyond one byte: a lookup by the low byte alone would take it for character
    // 0.
    EXPECT_FALSE(CanConvertToOem(L"\u0100"));
    EXPECT_TRUE(CanConvertToOem(L"ascii only ~"));
}

// Drives, roots, server and share, "." and ".." are dropped and slashes become backslashes. A ".."
// is removed, not resolved: a\..\..\b.txt gives a\b.txt and keeps the "a". The result can be
// empty, as for "..".
TEST(ZipNames, SafeNamesNeverLeaveTheTargetFolder) {
    struct Case {
        std::wstring given, stored;
    } cases[] = {
        {L"file.txt", L"file.txt"},
        {L"sub\\deeper\\file.txt", L"sub\\deeper\\file.txt"},
        {L"..\\..\\evil.txt", L"evil.txt"},
        {L"a\\..\\..\\b.txt", L"a\\b.txt"},
        {L"C:\\abs\\x.txt", L"abs\\x.txt"},
        {L"C:rel.txt", L"rel.txt"},
        {L"\\lead.txt", L"lead.txt"},
        {L"/unix/style", L"unix\\style"},
        {L"\\\\server\\share\\u.txt", L"u.txt"},
        {L"\\\\?\\C:\\long\\x.txt", L"long\\x.txt"},
        {L"\\\\?\\UNC\\server\\share\\y.txt", L"y.txt"},
        {L".\\dot\\.\\x", L"dot\\x"},
        {L"..", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeEntryName(c.given), c.stored) << test::Narrow(c.given);
}

// The base ends in a backslash and is compared without regard to case. A path outside it climbs
// with "..", and one on another drive comes back whole.
TEST(ZipNames, RelativePaths) {
    EXPECT_EQ(RelativeEntryPath(L"C:\\base\\", L"C:\\base\\sub\\f.txt"), L"sub\\f.txt");
    EXPECT_EQ(RelativeEntryPath(L"C:\\Base\\", L"c:\\base\\f.txt"), L"f.txt");
    EXPECT_EQ(RelativeEntryPath(L"C:\\base\\inner\\", L"C:\\base\\other\\f.txt"), L"..\\other\\f.txt");
    EXPECT_EQ(RelativeEntryPath(L"C:\\base\\", L"D:\\f.txt"), L"D:\\f.txt");
    EXPECT_EQ(RelativeEntryPath(L"C:\\base\\", L"C:\\base"), L"..\\base");
}

TEST(ZipNames, SegmentNames) {
    EXPECT_EQ(GetZipSegmentName(L"C:\\out\\set.zip", 0), L"C:\\out\\set.z01");
    EXPECT_EQ(GetZipSegmentName(L"C:\\out\\set.zip", 9), L"C:\\out\\set.z10");
    EXPECT_EQ(GetZipSegmentName(L"C:\\out\\set.zip", 99), L"C:\\out\\set.z100");
    EXPECT_EQ(GetZipSegmentName(L"C:\\out.d\\set", 1), L"C:\\out.d\\set.z02");
    std::wstring deep = L"C:\\" + std::wstring(260, L'd') + L"\\set.zip";
    EXPECT_EQ(GetZipSegmentName(deep, 0), L"\\\\?\\C:\\" + std::wstring(260, L'd') + L"\\set.z01");
}

TPkHeader Entry(std::int64_t offset, std::int64_t csize, std::int64_t usize) {
    return TPkHeader::Record({.FName = "f",
                              .EBuffer = {},
                              .TimeStamp = 0x12345678,
                              .CRC = 0xCAFEBABE,
                              .PkVersion = 20,
                              .Attr = 0x20,
                              .Offset = offset,
                              .CSize = csize,
                              .USize = usize});
}

// A value moves to the zip64 field from 0xFFFFFFFF on, because that number is itself the mark for
// "look there"; 0xFFFFFFFE still fits. The field's order is uncompressed size, compressed size,
// offset, with the fitting ones left out.
TEST(ZipHeaders, CentralZip64FieldHoldsOnlyTheValuesThatDoNotFit) {
    struct Case {
        std::int64_t offset, csize, usize;
        std::vector<std::uint64_t> field;  // empty: no zip64 field
    } cases[] = {
        {0, 0xFF000001, 0xFF000001, {}},
        {0, 0xFFFFFFFE, 0xFFFFFFFE, {}},
        {0, 0xFFFFFFFF, 0x100000000, {0x100000000, 0xFFFFFFFF}},
        {0, 100, 0x1FFFFFFFF, {0x1FFFFFFFF}},
        {0x100000000, 100, 200, {0x100000000}},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}},
    };
    for (const auto& c : cases) {
        TPkHeader e = Entry(c.offset, c.csize, c.usize);
        TByteBuffer b = CentralHeaderBytes(e, {});
        EXPECT_EQ(e.Zip64, !c.field.empty());
        auto low = [](std::int64_t v) { return v >= 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v); };
        EXPECT_EQ(U32(b, 20), low(c.csize));
        EXPECT_EQ(U32(b, 24), low(c.usize));
        EXPECT_EQ(U32(b, 42), low(c.offset));
        std::uint16_t extraLength = U16(b, 30);
        // Four bytes of id and length, then eight for each value: three values make 28. It is an
        // assertion because the loop below reads that far.
        ASSERT_EQ(extraLength, c.field.empty() ? 0 : 4 + 8 * c.field.size());
        // The fixed header is 46 bytes and the name one, so the extra field starts at 47 and its
        // first value at 51.
        for (std::size_t i = 0; i < c.field.size(); ++i) EXPECT_EQ(U64(b, 47 + 4 + 8 * i), c.field[i]);
    }
}

// IsDir follows from both sizes being 0. A deflated empty file has two bytes of data and so is not
// mistaken for a folder.
TEST(ZipHeaders, EmptyStoredFileAndDirectoryLookAlike) {
    EXPECT_TRUE(Entry(0, 0, 0).IsDir);
    EXPECT_FALSE(Entry(0, 2, 0).IsDir);
}

TEST(ZipHeaders, EndRecordsSwitchToZip64AboveFFFFEntries) {
    for (std::uint64_t count : {65535ull, 65536ull}) {
        TZipEndRecords r;
        r.EntriesOnDisk = r.TotalEntries = count;
        // Each entry takes 46 + 1 bytes in the directory and 30 + 1 before it. Even for 65536
        // entries both totals fit in 32 bits, so the count alone causes the switch.
        r.DirSize = 47 * count;
        r.DirOffset = 31 * count;
        r.EndPosition = r.DirOffset + r.DirSize;
        TByteBuffer b = EndRecordBytes(r);
        if (count == 65535) {
            ASSERT_EQ(b.size(), 22u);
            EXPECT_EQ(U16(b, 10), 0xFFFF);
            EXPECT_EQ(U32(b, 16), r.DirOffset);
        } else {
            // The zip64 end record comes first, its locator at 56 and the old end record at 76.
            ASSERT_EQ(b.size(), 56u + 20 + 22);
            EXPECT_EQ(U32(b, 0), kZip64EndSig);
            EXPECT_EQ(U64(b, 32), count);
            EXPECT_EQ(U32(b, 56), kZip64LocatorSig);
            EXPECT_EQ(U64(b, 56 + 8), r.EndPosition);
            EXPECT_EQ(U32(b, 56 + 16), 1u);
            EXPECT_EQ(U16(b, 76 + 4), 0xFFFF);
            EXPECT_EQ(U16(b, 76 + 10), 0xFFFF);
            // The offset is masked although it would fit: 31 * 65536 is only 2031616.
            EXPECT_EQ(U32(b, 76 + 16), 0xFFFFFFFFu);
        }
    }
}

TEST(ZipHeaders, ShortWriteRaisesInsteadOfReturningQuietly) {
    test::FaultyStream full;
    full.capacity = 10;
    EXPECT_THROW(WriteAll(full, TByteBuffer(30, 1)), EZipShortWrite);
    // What was stored before the failure stays; nothing is taken back.
    EXPECT_EQ(full.Size(), 10);
    rtl::MemoryStream fine;
    WriteAll(fine, TByteBuffer(30, 1));
    EXPECT_EQ(fine.Size(), 30);
}

TEST(ZipNames, EncryptedNameDataDecryptToLengthNameAndPadding) {
    TEncryption cipher("name key", 2, 0);
    for (std::string name : {std::string("short.txt"), std::string(40, 'L')}) {
        TByteBuffer extra;
        ASSERT_TRUE(EncryptEntryName(cipher, name, extra));
        rtl::MemoryStream source(extra), plain;
        ASSERT_EQ(cipher.DecryptStreamEx(source, &plain, source.Size(), false), orOk);
        const auto& p = plain.Data();
        // Two bytes of length, the name, then padding up to 33 bytes: "short.txt" fills 11 and
        // gets 22 of padding, while 40 letters make 42 and get none.
        ASSERT_EQ(p.size(), std::max<std::size_t>(33, name.size() + 2));
        EXPECT_EQ(U16(p, 0), name.size());
        EXPECT_EQ(std::string(p.begin() + 2, p.begin() + 2 + static_cast<std::ptrdiff_t>(name.size())), name);
        for (std::size_t i = name.size() + 2; i < p.size(); ++i) EXPECT_TRUE(p[i] >= 33 && p[i] < 97) << int(p[i]);
    }
    TByteBuffer none;
    // An empty name is refused and the buffer is left as it was.
    EXPECT_FALSE(EncryptEntryName(cipher, "", none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
