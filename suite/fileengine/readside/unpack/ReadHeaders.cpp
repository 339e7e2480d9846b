/*
 * Parses the headers in front of packed or encrypted data and leaves the stream where those data
 * begin, so a caller can go straight on to inflating or decrypting. The gzip and zip readers reset
 * their result first, read fixed fields by offset and then walk the extra field for 64-bit sizes
 * and AES settings. Exceptions from the stream end inside the readers and come back as an error
 * number or false. The crypt header is handled both ways: CryptHeaderBytes builds what
 * ReadCryptHeader takes apart.
 */
#include "suite/fileengine/readside/unpack/ReadHeaders.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/runtime/text/Unicode.h"

namespace {

// Windows-1252 characters for the bytes 0x80-0xFF of code page 437.
constexpr std::uint8_t kOemToAnsi[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0xD7, 0xD7,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xD7, 0xD7, 0xBF, 0xD7, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0xD7, 0xD7, 0xD7, 0xA6, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7,
    0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7,
    0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7,
    0xD7, 0xDF, 0xD7, 0xD7, 0xD7, 0xD7, 0xB5, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7, 0xD7,
    0xD7, 0xB1, 0xD7, 0xD7, 0xB6, 0xA7, 0xF7, 0xD7, 0xB0, 0xD7, 0xB7, 0xD7, 0xD7, 0xB2, 0xD7, 0xA0,
};

constexpr std::uint32_t kGzipFlagCrc = 0x02, kGzipFlagExtra = 0x04, kGzipFlagName = 0x08, kGzipFlagComment = 0x10,
                        kGzipFlagEncrypted = 0x20;
constexpr std::uint16_t kSizeSubfield = 0x0001, kEncSubfield = 0x584E;

// Header numbers are little-endian: the bytes 0x34 0x12 give 0x1234. U32 and U64 are built from
// this one and need no alignment.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | static_cast<std::uint32_t>(U16(p + 2)) << 16; }
std::uint64_t U64(const std::uint8_t* p) { return U32(p) | static_cast<std::uint64_t>(U32(p + 4)) << 32; }

std::uint16_t ReadU16(rtl::Stream& s) {
    std::uint8_t b[2];
    s.ReadBuffer(b, 2);
    return U16(b);
}

void Skip(rtl::Stream& s, std::int64_t count) { s.Seek(count, rtl::SeekOrigin::Current); }

// A text without its zero ends only when ReadBuffer raises, which ReadGzipHeader reports as 4.
void SkipZeroTerminated(rtl::Stream& s) {
    std::uint8_t c = 1;
    while (c != 0) s.ReadBuffer(&c, 1);
}

}  // namespace

std::uint32_t ReadGzipHeader(rtl::Stream& Stream, TGzipHeaderInfo& Info) {
    Info = TGzipHeaderInfo();
    try {
        std::uint8_t head[10];
        Stream.ReadBuffer(head, sizeof head);
        if (U16(head) != 0x8B1F) return 8;
        Info.MTime = U32(head + 4);
        const std::uint8_t flags = head[3];
        std::int32_t mode = 0;
        if (flags & kGzipFlagExtra) {
            // Each subfield is skipped by its own stated length; a length beyond the extra
            // field marks a damaged or foreign file.
            std::int64_t left = ReadU16(Stream);
            // An extra field of 26 bytes with both known subfields goes 26, 22, 6, 2, 0: four
            // bytes of id and length each time, then 16 and 2 bytes of data.
            while (left >= 4) {
                const std::uint16_t id = ReadU16(Stream);
                const std::uint16_t length = ReadU16(Stream);
                left -= 4;
                if (length > left) return 8;
                std::vector<std::uint8_t> data(length);
                if (length) Stream.ReadBuffer(data.data(), length);
                if (id == kSizeSubfield && length == 16) {
                    Info.CSize = static_cast<std::int64_t>(U64(data.data()));
                    Info.USize = static_cast<std::int64_t>(U64(data.data() + 8));
                } else if (id == kEncSubfield && length == 2) {
                    mode = U16(data.data());
                }
                left -= length;
            }
            // One to three bytes can remain, too few for another subfield; they are passed over so
            // that the name starts at the right place.
            Skip(Stream, left);
        }
        if (flags & kGzipFlagName) SkipZeroTerminated(Stream);
        if (flags & kGzipFlagComment) SkipZeroTerminated(Stream);
        if (flags & kGzipFlagCrc) Skip(Stream, 2);
        // The strength counts only with the encrypted flag. An encrypted file without the subfield
        // gets 0, which is still not the -1 of plain data.
        Info.EncMode = (flags & kGzipFlagEncrypted) ? mode : -1;
        const std::int64_t position = Stream.Position();
        // Without a stated size the data are what lies between the header and the 8-byte trailer:
        // 1000 bytes in all and a header of 10 leave 982.
        if (Info.CSize == 0) Info.CSize = Stream.Size() - position - 8;
        if (Info.USize == 0) {
            std::uint8_t trailer[4];
            Stream.Seek(-4, rtl::SeekOrigin::End);
            Stream.ReadBuffer(trailer, 4);
            Info.USize = U32(trailer);
            Info.SizeFromTrailer = true;
            // Reading the trailer moved the stream to its end; callers expect it at the data.
            Stream.SetPosition(position);
        }
        return 0;
    } catch (const std::exception&) {
        return 4;
    }
}

bool GzipSizeMatches(const TGzipHeaderInfo& Info, std::uint32_t TrailerSize, std::int64_t Written) {
    // The trailer holds the size modulo 2^32, so 5 GiB (5368709120) appears there as 1073741824.
    // The second test compares all 64 bits when the size came from the subfield.
    if (TrailerSize != (static_cast<std::uint64_t>(Info.USize) & 0xFFFFFFFF)) return false;
    return (Info.SizeFromTrailer ? Written & 0xFFFFFFFF : Written) == Info.USize;
}

bool ReadZipLocalHeader(rtl::Stream& Stream, TZipFileInfo& Info) {
    Info = TZipFileInfo();
    try {
        std::uint8_t h[kLocalHeaderSize];
        Stream.ReadBuffer(h, sizeof h);
        if (U32(h) != kLocalHeaderSig) return false;
        Info.Flag = U16(h + 6);
        Info.Method = U16(h + 8);
        Info.TimeStamp = U32(h + 10);
        Info.Crc = U32(h + 14);
        // The raw 32-bit fields are kept apart from Info, because the zip64 branch below must
        // still see the 0xFFFFFFFF marks after Info has been changed.
        const std::uint32_t cField = U32(h + 18), uField = U32(h + 22);
        Info.CSize = cField;
        Info.USize = uField;
        std::string name(U16(h + 26), '\0');
        if (!name.empty()) Stream.ReadBuffer(name.data(), name.size());
        Info.Filename = ReplaceSlashes((Info.Flag & kFlagUtf8) ? rtl::Utf8ToWide(name)
                                                                 : rtl::CodePageToWide(ConvertOemToAnsi(name), CP_ACP));
        std::vector<std::uint8_t> extra(U16(h + 28));
        if (!extra.empty()) Stream.ReadBuffer(extra.data(), extra.size());
        for (std::size_t pos = 0; pos + 4 <= extra.size();) {
            const std::uint16_t id = U16(&extra[pos]);
            // A field that claims more than is left is cut to what is there; the loop condition
            // keeps the subtraction from going below zero.
            const std::size_t size = std::min<std::size_t>(U16(&extra[pos + 2]), extra.size() - pos - 4);
            const std::uint8_t* data = &extra[pos + 4];
            if (id == kZip64FieldId) {
                std::size_t at = 0;
                // Zip64 stores only the values whose 32-bit field is all ones, unpacked size
                // first. With both marked, the packed size is in bytes 8 to 15; with it alone
                // marked, in bytes 0 to 7.
                if (uField == 0xFFFFFFFF && at + 8 <= size) {
                    Info.USize = static_cast<std::int64_t>(U64(data));
                    at += 8;
                }
                if (cField == 0xFFFFFFFF && at + 8 <= size) Info.CSize = static_cast<std::int64_t>(U64(data + at));
            } else if (id == kAesFieldId && size >= 5) {
                // Five bytes reach the strength, seven also the inner method, so a shorter field
                // still gives the strength.
                Info.KeyMode = data[4];
                if (size >= 7) Info.AesMethod = U16(data + 5);
            }
            pos += 4 + size;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// One byte becomes one byte, so the length stays the same. Below 0x80 only 0x14 and 0x15 change.
std::string ConvertOemToAnsi(const std::string& S) {
    std::string out = S;
    for (char& c : out) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 0x80)
            c = static_cast<char>(kOemToAnsi[b - 0x80]);
        else if (b == 0x14)
            c = static_cast<char>(0xB6);
        else if (b == 0x15)
            c = static_cast<char>(0xA7);
    }
    return out;
}

std::wstring ReplaceSlashes(std::wstring S) {
    std::replace(S.begin(), S.end(), L'/', L'\\');
    return S;
}

bool ReadCryptHeader(rtl::Stream& Stream, std::uint8_t& KeyMode, TCryptHeader& Header) {
    // The whole record starts zeroed: a file under 4 bytes leaves the rest of it defined.
    Header = TCryptHeader();
    KeyMode = 0;
    try {
        std::uint8_t b[kCryptHeaderSize] = {};
        const std::size_t got = Stream.Read(b, 4);
        const std::uint32_t first = U32(b);
        // The mask leaves out bits 0, 3 and 4 of the fourth byte, which are flags, so every key
        // mode and both header lengths match.
        if (got < 4 || (first & kCryptSignatureMask) != kCryptSignature) {
            Stream.SetPosition(0);
            return true;
        }
        // A fourth byte of 0x53 gives (0x53 >> 3) & 3 = 2, and its bit 0 announces the long
        // header.
        KeyMode = static_cast<std::uint8_t>((b[3] >> 3) & 3);
        Header.Signature = first;
        if (b[3] & 1) {
            // The long header is read again as a whole, which leaves the stream at 10; after a
            // short one it stays at 4.
            Stream.SetPosition(0);
            Stream.ReadBuffer(b, kCryptHeaderSize);
            Header.Time = U32(b + 4);
            Header.Attr = U16(b + 8);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TByteBuffer CryptHeaderBytes(int KeyMode, std::uint32_t UnixTime, std::uint16_t Attr) {
    // 0x43 is the signature byte 0x42 with the long-header bit set. Key mode 2 adds 16 and gives
    // 0x53.
    TByteBuffer b = {'N', 'X', 'E', static_cast<std::uint8_t>(0x43 + (KeyMode & 3) * 8)};
    PutU32(b, UnixTime);
    PutU16(b, Attr);
    return b;
}

FILETIME UnixTimeToFileTime(std::uint32_t UnixTime) {
    // File times count 100 ns steps from 1601, so Unix second 0 becomes 116444736000000000. The
    // sum is done in 64 bits and cannot overflow for a 32-bit input.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(UnixTime) + 11644473600ull) * 10000000ull;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}
