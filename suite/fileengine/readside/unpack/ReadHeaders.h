#pragma once
// Readers of the headers that the read side meets: the engine's gzip files (with the 64-bit
// size subfield 0x0001 and the AES subfield "NX"), a zip entry's local header (zip64 sizes, AES
// strength, OEM or UTF-8 names) and the 10-byte header of an encrypted copy ("NXE").
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/runtime/files/Stream.h"
#include "suite/fileengine/zip/ZipFormat.h"

struct TGzipHeaderInfo {
    std::uint32_t MTime = 0;
    std::int32_t EncMode = -1;  // the AES strength of encrypted data, else -1
    std::int64_t CSize = 0;
    std::int64_t USize = 0;
    bool SizeFromTrailer = false;  // USize is the trailer's 32-bit value (no size subfield)
};

// From the stream's position (the file's start); leaves the stream at the data. 0, 8 when it
// is no gzip file or its extra field is damaged, 4 when it cannot be read.
std::uint32_t ReadGzipHeader(rtl::Stream& Stream, TGzipHeaderInfo& Info);

// Whether `written` bytes of unpacked data agree with the trailer's size field and the header's
// size. Without the size subfield only the trailer's 32 bits are known: a file over 4 GiB is
// compared modulo 2^32.
bool GzipSizeMatches(const TGzipHeaderInfo& Info, std::uint32_t TrailerSize, std::int64_t Written);

struct TZipFileInfo {
    std::wstring Filename;
    std::uint16_t Flag = 0;
    std::uint16_t Method = 0;  // 99 for AES entries
    std::uint32_t TimeStamp = 0;  // DOS time (low word) and date (high word)
    std::uint32_t Crc = 0;
    std::int64_t CSize = 0;
    std::int64_t USize = 0;
    std::uint8_t KeyMode = 0;  // the AES strength, 0 without the AES field
    std::uint16_t AesMethod = 0;  // the method inside the AES data
};

// The local header at the stream's position; leaves the stream at the entry's data. False for
// another signature or a read failure.
bool ReadZipLocalHeader(rtl::Stream& Stream, TZipFileInfo& Info);

// Code page 437 bytes to Windows-1252 (0xD7 where 1252 has no counterpart).
std::string ConvertOemToAnsi(const std::string& S);
std::wstring ReplaceSlashes(std::wstring S);

// The header of an encrypted copy: "NXE", flags (bit 0 long header; bits 3-4 key mode),
// Unix write time and attributes (long header only).
constexpr std::uint32_t kCryptSignature = 0x4245584E;  // "NXEB"
constexpr std::uint32_t kCryptSignatureMask = 0xE6FFFFFF;
constexpr std::size_t kCryptHeaderSize = 10;

struct TCryptHeader {
    std::uint32_t Signature = 0;  // signature and flags; 0 for a stream without header
    std::uint32_t Time = 0;       // 0 when absent
    std::uint16_t Attr = 0xFFFF;  // 0xFFFF when absent
};

// At position 0. Without the signature the stream goes back to 0 (a bare AES stream) and
// KeyMode is 0. False only when reading failed.
bool ReadCryptHeader(rtl::Stream& Stream, std::uint8_t& KeyMode, TCryptHeader& Header);
// The UTC file time of the Unix seconds that gzip and encrypted-copy headers store.
FILETIME UnixTimeToFileTime(std::uint32_t UnixTime);
// The long header the writer puts in front of the AES stream.
TByteBuffer CryptHeaderBytes(int KeyMode, std::uint32_t UnixTime, std::uint16_t Attr);
