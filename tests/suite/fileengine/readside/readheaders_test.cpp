// The header readers: gzip extra fields (sizes, AES mode, foreign and damaged subfields), the
// size check of files over 4 GiB, zip local headers (zip64 sizes, AES strength, OEM and UTF-8
// names), encrypted-copy headers (long, short, none, cut), and the single-file zip entry's
// fields at the size thresholds.
#include <gtest/gtest.h>

#include "suite/fileengine/readside/copy/DeviceCopyThread.h"
#include "suite/fileengine/readside/unpack/ReadHeaders.h"
#include "tests/suite/fileengine/StreamDoubles.h"
#include "tests/support/TestSupport.h"

namespace {

using test::FromHex;

// Feeds hand-built headers to the gzip, zip and encrypted-copy readers through memory streams, and
// checks both the parsed fields and where the stream is left, since the data is read from there.
// Gzip and Local assemble the header images from the few parts a case varies. The writing
// direction is covered by comparing the bytes or fields that CryptHeaderBytes, SingleFileZipEntry
// and CentralHeaderBytes produce. The tests share no state, so each table row stands alone.
rtl::MemoryStream Stream(const std::vector<std::uint8_t>& bytes) { return rtl::MemoryStream(bytes); }

// Puts out the fixed 10 bytes, then the extra field, then the tail. extraHex is used only when
// flag 0x04 is set. A name or header CRC announced by flags 0x08 and 0x02 has to be supplied at
// the front of tailHex.
std::vector<std::uint8_t> Gzip(std::uint8_t flags, const std::string& extraHex, const std::string& tailHex) {
    std::vector<std::uint8_t> b = FromHex("1f8b08");
    b.push_back(flags);
    for (std::uint8_t x : FromHex("78563412 00 00")) b.push_back(x);
    if (flags & 0x04) {
        std::vector<std::uint8_t> extra = FromHex(extraHex);
        // The length is stored low byte first and counts the whole extra block, subfield headers
        // included.
        b.push_back(static_cast<std::uint8_t>(extra.size()));
        b.push_back(static_cast<std::uint8_t>(extra.size() >> 8));
        b.insert(b.end(), extra.begin(), extra.end());
    }
    for (std::uint8_t x : FromHex(tailHex)) b.push_back(x);
    return b;
}

TEST(ReadGzipHeader, ExtraFields) {
    // Without a size subfield the packed size follows from the file length: in "no sizes" 20 bytes
    // less the 10-byte header and the 8-byte trailer leave 2.
    const std::string data = "0300" "11223344" "0a000000";  // data, CRC, size 10
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // The failing rows expect 8 for a wrong signature or an extra field that overruns its
        // block, and 4 for a stream that ends inside the fixed header.
        std::uint32_t result;
        // -1 without flag 0x20. With the flag it is the value of the two-byte NX subfield, or 0
        // when that subfield has another length.
        std::int32_t encMode;
        std::int64_t cSize, uSize;
        bool fromTrailer;
        // Offset of the first data byte. For "encrypted" it is 10 fixed bytes, 2 for the length,
        // 20 for the size subfield and 6 for NX, 38 in all.
        std::int64_t dataAt;
    } cases[] = {
        {"engine's", Gzip(0x04, "0100 1000 0200000000000000 0a00000000000000", data), 0, -1, 2, 10, false, 32},
        {"encrypted", Gzip(0x24, "0100 1000 0200000000000000 0a00000000000000 4e58 0200 0300", data), 0, 3, 2, 10,
         false, 38},
        {"no sizes", Gzip(0x00, "", data), 0, -1, 2, 10, true, 10},
        {"foreign subfield", Gzip(0x04, "4142 0300 ffffff", data), 0, -1, 2, 10, true, 19},
        {"size subfield of another length", Gzip(0x04, "0100 0400 01020304", data), 0, -1, 2, 10, true, 20},
        {"NX of another length", Gzip(0x24, "4e58 0400 03000000", data), 0, 0, 2, 10, true, 20},
        {"overrunning length", Gzip(0x04, "4142 0900 ffffff", data), 8, -1, 0, 0, false, 0},
        {"overrunning size field", Gzip(0x04, "0100 1000 0200000000000000", data), 8, -1, 0, 0, false, 0},
        {"name and header CRC", Gzip(0x0A, "", "612e74787400 abcd" + data), 0, -1, 2, 10, true, 18},
        {"not gzip", FromHex("504b0304 14000000 0000"), 8, -1, 0, 0, false, 0},
        {"cut", FromHex("1f8b08"), 4, -1, 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        auto s = Stream(c.bytes);
        TGzipHeaderInfo info;
        ASSERT_EQ(ReadGzipHeader(s, info), c.result) << c.name;
        // After a failure the remaining columns are only fillers, so nothing else is compared.
        if (c.result) continue;
        EXPECT_EQ(info.MTime, 0x12345678u) << c.name;
        EXPECT_EQ(info.EncMode, c.encMode) << c.name;
        EXPECT_EQ(info.CSize, c.cSize) << c.name;
        EXPECT_EQ(info.USize, c.uSize) << c.name;
        EXPECT_EQ(info.SizeFromTrailer, c.fromTrailer) << c.name;
        EXPECT_EQ(s.Position(), c.dataAt) << c.name;
    }
}

// A size taken from the trailer has only 32 bits, so 0x10 has to accept 0x100000010, which has the
// same low half. A size from the subfield is compared in full, and the second argument must still
// agree with its low half.
TEST(GzipSizeMatches, FilesOver4GiB) {
    TGzipHeaderInfo fromTrailer;
    fromTrailer.USize = 0x00000010;
    fromTrailer.SizeFromTrailer = true;
    EXPECT_TRUE(GzipSizeMatches(fromTrailer, 0x10, 0x100000010));
    EXPECT_FALSE(GzipSizeMatches(fromTrailer, 0x10, 0x100000011));
    TGzipHeaderInfo fromSubfield;
    fromSubfield.USize = 0x100000010;
    EXPECT_TRUE(GzipSizeMatches(fromSubfield, 0x10, 0x100000010));
    EXPECT_FALSE(GzipSizeMatches(fromSubfield, 0x10, 0x10));
    EXPECT_FALSE(GzipSizeMatches(fromSubfield, 0x11, 0x100000010));
}

// Builds a local header of 30 fixed bytes followed by name, extra block and one data byte. The
// packed size comes before the unpacked size here, the reverse of their order in the zip64 field.
std::vector<std::uint8_t> Local(std::uint16_t flag, std::uint32_t csize, std::uint32_t usize, const std::string& name,
                                const std::vector<std::uint8_t>& extra) {
    TByteBuffer b;
    PutU32(b, kLocalHeaderSig);
    PutU16(b, 45);
    PutU16(b, flag);
    // Method 99 is written in every row, yet "plain" expects KeyMode 0: the key mode has to come
    // from the AES extra field, not from the method.
    PutU16(b, 99);
    PutU32(b, 0x52341234);
    PutU32(b, 0xCAFEBABE);
    PutU32(b, csize);
    PutU32(b, usize);
    PutU16(b, static_cast<std::uint16_t>(name.size()));
    PutU16(b, static_cast<std::uint16_t>(extra.size()));
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), extra.begin(), extra.end());
    b.push_back(0xEE);  // first data byte
    return b;
}

TEST(ReadZipLocalHeader, Fields) {
    // Unpacked size 0x100000001 first, then packed size 0x200000002. A value is taken from here
    // only if its 32-bit header field is 0xFFFFFFFF, so the "aes" row keeps 9 and 9 although this
    // field is present.
    const auto zip64 = FromHex("0100 1000 0100000001000000 0200000002000000");
    // Field 0x9901 with 7 bytes: version 1, the letters AE, strength 3 and the real method 8. The
    // strength becomes KeyMode.
    const auto aes = FromHex("0199 0700 0100 4145 03 0800");
    std::vector<std::uint8_t> both = zip64;
    both.insert(both.end(), aes.begin(), aes.end());
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::wstring filename;
        std::int64_t cSize, uSize;
        std::uint8_t keyMode;
    } cases[] = {
        {"plain", Local(0, 5, 7, "dir/sub/file.txt", {}), L"dir\\sub\\file.txt", 5, 7, 0},
        {"zip64 both", Local(0, 0xFFFFFFFF, 0xFFFFFFFF, "a", zip64), L"a", 0x200000002, 0x100000001, 0},
        {"zip64 size only", Local(0, 5, 0xFFFFFFFF, "a", FromHex("0100 0800 0100000001000000")), L"a", 5,
         0x100000001, 0},
        {"aes", Local(1, 9, 9, "a", both), L"a", 9, 9, 3},
        {"oem", Local(0, 1, 1, "M\x81ller\xb3\xc4.txt", {}), L"M\u00fcller\u00a6\u00d7.txt", 1, 1, 0},
        {"utf-8", Local(0x800, 1, 1, "\xe6\x97\xa5.txt", {}), L"\u65e5.txt", 1, 1, 0},
        // A field that claims more than the extra block ends the walk.
        {"overrun", Local(0, 1, 1, "a", FromHex("0199 2000 0100")), L"a", 1, 1, 0},
    };
    for (const auto& c : cases) {
        auto s = Stream(c.bytes);
        TZipFileInfo info;
        ASSERT_TRUE(ReadZipLocalHeader(s, info)) << c.name;
        EXPECT_EQ(info.Filename, c.filename) << c.name;
        EXPECT_EQ(info.CSize, c.cSize) << c.name;
        EXPECT_EQ(info.USize, c.uSize) << c.name;
        EXPECT_EQ(info.KeyMode, c.keyMode) << c.name;
        EXPECT_EQ(info.Crc, 0xCAFEBABEu) << c.name;
        EXPECT_EQ(info.TimeStamp, 0x52341234u) << c.name;
        std::uint8_t next = 0;
        // Reading the marker byte proves that the reader consumed name and extra block exactly,
        // even when a field inside the block was cut short.
        s.Read(&next, 1);
        EXPECT_EQ(next, 0xEE) << c.name;
    }
    auto notZip = Stream(FromHex("504b0102 0000"));
    TZipFileInfo info;
    EXPECT_FALSE(ReadZipLocalHeader(notZip, info));
    const std::vector<std::uint8_t> whole = Local(0, 1, 1, "name", {});
    // 32 bytes hold the 30 fixed ones and "na", so the stream ends in the middle of the name.
    auto cut = Stream(std::vector<std::uint8_t>(whole.begin(), whole.begin() + 32));
    EXPECT_FALSE(ReadZipLocalHeader(cut, info));
}

TEST(ConvertOemToAnsi, Table) {
    // The literals are split before abc because a hex escape takes in all hex digits that follow,
    // and a, b and c are such digits.
    EXPECT_EQ(ConvertOemToAnsi("\x81\xb3\xc4\x14\x15\x80\xe1\xff""abc"), "\xfc\xa6\xd7\xb6\xa7\xc7\xdf\xa0""abc");
    EXPECT_EQ(ReplaceSlashes(L"a/b/c"), L"a\\b\\c");
}

TEST(ReadCryptHeader, Forms) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint8_t keyMode;
        std::uint32_t signature, time;
        std::uint16_t attr;
        // Where the data starts: 10 after a long header, 4 after a short one. With no known
        // signature the reader goes back to 0, so the bytes it looked at remain part of the data.
        std::int64_t position;
    } cases[] = {
        {"long", FromHex("4e58455b 78563412 2100 ff"), 3, 0x5B45584E, 0x12345678, 0x21, 10},
        {"short", FromHex("4e584552 78563412 2100 ff"), 2, 0x5245584E, 0, 0xFFFF, 4},
        {"key mode 0", FromHex("4e584543 78563412 2100"), 0, 0x4345584E, 0x12345678, 0x21, 10},
        {"bare stream", FromHex("01020304 05060708 0900"), 0, 0, 0, 0xFFFF, 0},
        {"under 4 bytes", FromHex("4e58"), 0, 0, 0, 0xFFFF, 0},
        {"empty", {}, 0, 0, 0, 0xFFFF, 0},
    };
    for (const auto& c : cases) {
        auto s = Stream(c.bytes);
        // The presets here and in Signature differ from every expected value, so a reader that
        // leaves them untouched fails. A missing header is no error: the call returns true even
        // for an empty stream.
        std::uint8_t keyMode = 9;
        TCryptHeader header;
        header.Signature = 0xDEADBEEF;
        ASSERT_TRUE(ReadCryptHeader(s, keyMode, header)) << c.name;
        EXPECT_EQ(keyMode, c.keyMode) << c.name;
        EXPECT_EQ(header.Signature, c.signature) << c.name;
        EXPECT_EQ(header.Time, c.time) << c.name;
        EXPECT_EQ(header.Attr, c.attr) << c.name;
        EXPECT_EQ(s.Position(), c.position) << c.name;
    }
    EXPECT_EQ(CryptHeaderBytes(1, 0x12345678, 0x21), FromHex("4e58454b 78563412 2100"));
}

// Checks how size, key mode and compression choose the entry's format. Zip64 starts just above
// 0xFF000000, short of the real 32-bit limit, and raises the version to 45. Encrypted entries use
// version 51 and method 99, and AE2 applies below 20 bytes. An empty file has method 0 even when
// compression is requested.
TEST(SingleFileZipEntry, Thresholds) {
    const struct {
        const char* name;
        std::int64_t size;
        int keyMode;
        bool compress;
        bool zip64, ae2;
        // encMethod is the method inside the AES field, as the header itself says 99. The
        // non-empty encrypted rows expect 8 with compress either way.
        std::uint16_t version, flags, method, encMethod;
    } cases[] = {
        {"empty", 0, 0, true, false, false, 20, 0x0080, 0, 0},
        {"empty encrypted", 0, 3, false, false, true, 51, 0x0081, 99, 0},
        {"19 bytes encrypted", 19, 1, true, false, true, 51, 0x0081, 99, 8},
        {"20 bytes encrypted", 20, 1, false, false, false, 51, 0x0081, 99, 8},
        {"deflated", 100, 0, true, false, false, 20, 0x0082, 8, 0},
        {"stored", 100, 0, false, false, false, 20, 0x0080, 0, 0},
        {"at the limit", 0xFF000000, 0, true, false, false, 20, 0x0082, 8, 0},
        {"above the limit", 0xFF000001, 0, true, true, false, 45, 0x0082, 8, 0},
    };
    for (const auto& c : cases) {
        TSingleEntry e = SingleFileZipEntry(L"a.txt", c.size, 0x52341234, 0x21, c.keyMode, c.compress);
        EXPECT_EQ(e.Zip64, c.zip64) << c.name;
        EXPECT_EQ(e.AE2, c.ae2) << c.name;
        EXPECT_EQ(e.Header.PkVersion, c.version) << c.name;
        EXPECT_EQ(e.Header.GpFlag, c.flags) << c.name;
        EXPECT_EQ(e.Header.CompMethod, c.method) << c.name;
        // 11 bytes are the 4-byte field header plus 7 of content, which puts the version at offset
        // 4, the strength at 8 and the inner method at 9.
        EXPECT_EQ(e.Extras.size(), c.keyMode ? 11u : 0u) << c.name;
        if (c.keyMode) {
            EXPECT_EQ(e.Extras[4], c.ae2 ? 2 : 1) << c.name;
            EXPECT_EQ(e.Extras[8], c.keyMode) << c.name;
            EXPECT_EQ(e.Extras[9], c.encMethod) << c.name;
        }
    }
    // A name outside the OEM code page is stored in UTF-8.
    TSingleEntry utf8 = SingleFileZipEntry(L"\u65e5.txt", 5, 0, 0, 0, true);
    // 0x0882 is the 0x0082 of a deflated entry plus 0x0800, the flag for UTF-8 names.
    EXPECT_EQ(utf8.Header.GpFlag, 0x0882);
    EXPECT_EQ(utf8.Header.FName, "\xe6\x97\xa5.txt");
    // A zip64 entry whose sizes fit: the central field is there but holds no value.
    TSingleEntry big = SingleFileZipEntry(L"a", 0xFF000001, 0, 0, 0, true);
    big.Header.USize = 0xFF000001;
    big.Header.CSize = 0x1000;
    TByteBuffer central = CentralHeaderBytes(big.Header, big.Aes);
    ASSERT_EQ(central.size(), kCentralHeaderSize + 1 + 4);
    EXPECT_EQ(central[kCentralHeaderSize + 1], 0x01);
    // The name takes one byte, so the field's ID starts at offset 1 past the fixed part and its
    // length at offset 3.
    EXPECT_EQ(central[kCentralHeaderSize + 3], 0x00);
    // One more than 32 bits can hold, so 8 bytes are added for this size alone; the packed size
    // 0x1000 still fits its normal field.
    big.Header.USize = 0x100000000;
    EXPECT_EQ(CentralHeaderBytes(big.Header, big.Aes).size(), kCentralHeaderSize + 1 + 4 + 8);
}

}  // namespace
