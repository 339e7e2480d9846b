#pragma once
// The zip archives the suite writes, byte by byte: entry records, local and central headers,
// zip64 records, WinZip AES fields (AE-1/AE-2), the suite's field for encrypted entry names
// (0x9909), OEM and UTF-8 entry names, and the names of split-archive segments.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/files/Stream.h"
#include "platform/runtime/zip/ZipSignatures.h"

class TEncryption;

using TByteBuffer = std::vector<std::uint8_t>;

constexpr std::uint16_t kZip64FieldId = 0x0001;
constexpr std::uint16_t kAesFieldId = 0x9901;
constexpr std::uint16_t kNameFieldId = 0x9909;
constexpr std::uint16_t kFlagEncrypted = 0x0001, kFlagDeflated = 0x0002, kFlagNameEncrypted = 0x0100,
                        kFlagUtf8 = 0x0800;
constexpr std::uint16_t kMethodStored = 0, kMethodDeflate = 8, kMethodAes = 99;
constexpr std::int64_t kZip64LocalLimit = 0xFF000000;  // a file above this gets the local zip64 field
constexpr std::int64_t kZip64Value = 0xFFFFFFFF;       // a value this large goes into the zip64 field
constexpr std::size_t kLocalHeaderSize = 30, kCentralHeaderSize = 46;
// Fields of the local header, from its start: the CRC-32, then the compressed and the
// uncompressed size (4 bytes each), the name's and the extra fields' lengths (2 bytes each).
constexpr std::int64_t kLocalCrcAt = 14, kLocalSizesAt = 18, kLocalNameLengthAt = 26, kLocalExtraLengthAt = 28;
// The zip64 field's sizes follow its tag and length.
constexpr std::int64_t kZip64FieldDataAt = 4;

// One entry of the archive, kept in the order of adding; the central directory is written from it.
struct TPkHeader {
    std::string FName;    // the name as stored: OEM bytes, UTF-8 or 8 hexadecimal digits
    TByteBuffer EBuffer;  // data of the encrypted-name field; empty when the name is not encrypted
    std::uint32_t ErrCode = 0;
    std::uint32_t TimeStamp = 0;  // DOS time (low 16 bits) and date (high 16 bits)
    std::uint32_t CRC = 0;
    std::uint16_t PkVersion = 20;
    std::uint16_t GpFlag = 0;
    std::uint16_t Attr = 0;
    std::uint16_t CompMethod = 0;
    std::uint16_t Tag = 0;
    std::uint16_t DirLength = 0;
    std::uint16_t Segment = 0;
    std::uint16_t EncMode = 0;  // 0: no AES data; else the AES strength 1-3
    std::uint16_t EncVers = 0;  // AE-1 or AE-2
    std::uint16_t EncMeth = 0;  // method inside the AES data
    std::int64_t Offset = 0;    // of the local header within its segment
    std::int64_t CSize = 0;
    std::int64_t USize = 0;
    bool IsDir = false;  // both sizes 0: directories and empty stored files alike
    bool IsAE2 = false;
    bool Zip64 = false;  // an offset or size needs the central zip64 field
    bool AddedAsDir = false;  // made by AddDir; only such entries may be taken back as folders

    // The record as given (designated initialisers), with Zip64 and IsDir derived from it.
    static TPkHeader Record(TPkHeader fields);
    // A copy at another offset, without the name data.
    static TPkHeader Assign(const TPkHeader& APkHeader, std::int64_t Ofs);
};

// The AES extra field (11 bytes): 01 99 07 00 | version | "AE" | mode | method.
struct TPKExtraEncField {
    std::uint16_t Tag = kAesFieldId;
    std::uint16_t ESize = 7;
    std::uint16_t Version = 2;
    std::uint16_t Vendor = 0x4541;  // "AE"
    std::uint8_t Mode = 1;
    std::uint16_t Method = 8;

    TByteBuffer Bytes() const;
};

// Segment k of a split archive: the archive name with the extension "z" and k + 1 in at least
// two digits (z01, z10, z100), in long-path form.
std::wstring GetZipSegmentName(const std::wstring& ZipName, std::int32_t Segment);

// True when every character is below 256 and each one from 128 on has an OEM table entry.
bool CanConvertToOem(const std::wstring& Name);
// Bytes from 128 on through the OEM table (a byte without an entry becomes a blank).
std::string ConvertAnsiToOem(const std::string& S);
// The stored form of an entry name: OEM bytes when CanConvertToOem holds (Latin-1 characters
// mapped straight through the table, whatever the system's code page), else UTF-8 (result true,
// flag 0x800).
bool ConvertEntryName(const std::wstring& Name, std::string& Stored);
// An entry name that cannot leave the folder it is extracted to: ".." and "." elements and any
// drive, UNC or root part are dropped. Names below the base folder come back unchanged.
std::wstring SafeEntryName(const std::wstring& Name);
// The path of FileName relative to the folder BaseDir (which ends with a backslash), with ".."
// elements for files outside it; FileName itself when they share no drive.
std::wstring RelativeEntryPath(const std::wstring& BaseDir, const std::wstring& FileName);

// The 0x9909 field's data: u16 length, name, padding to 33 bytes, all as one AES stream of the
// cipher. False for an empty name or when the cipher fails.
bool EncryptEntryName(TEncryption& Cipher, const std::string& Name, TByteBuffer& Extra);

// Header bytes. Local headers carry CRC and sizes 0 (0xFFFFFFFF with the zip64 field) until
// they are patched after the data.
TByteBuffer LocalHeaderBytes(const TPkHeader& Entry, bool Zip64Field, const TByteBuffer& Extras);
TByteBuffer CentralHeaderBytes(const TPkHeader& Entry, const TPKExtraEncField& AesTemplate);
TByteBuffer Zip64FieldBytes(std::int64_t USize, std::int64_t CSize);
TByteBuffer NameFieldBytes(const TByteBuffer& Data);

struct TZipEndRecords {
    std::uint32_t ThisDisk = 0;         // the current segment number
    std::uint32_t DirStartDisk = 0;
    std::uint64_t EntriesOnDisk = 0;
    std::uint64_t TotalEntries = 0;
    std::uint64_t DirSize = 0;
    std::uint64_t DirOffset = 0;        // on its start disk
    std::uint64_t EndPosition = 0;      // position right after the central directory
};
bool NeedsZip64End(const TZipEndRecords& Records);
// Zip64 end record and locator when needed, then the end record; Position is where they start.
TByteBuffer EndRecordBytes(const TZipEndRecords& Records);

// A write that stores fewer bytes than given (the disk is full).
class EZipShortWrite : public rtl::EWriteError {
public:
    EZipShortWrite() : rtl::EWriteError(L"Short write", 112) {}
};
// Writes all of the bytes: a short count raises EZipShortWrite, a failed write passes on.
void WriteAll(rtl::Stream& Dest, const void* Buffer, std::size_t Count);
inline void WriteAll(rtl::Stream& Dest, const TByteBuffer& Bytes) { WriteAll(Dest, Bytes.data(), Bytes.size()); }

// Little-endian writers for header patches and the tests.
void PutU16(TByteBuffer& b, std::uint16_t v);
void PutU32(TByteBuffer& b, std::uint32_t v);
void PutU64(TByteBuffer& b, std::uint64_t v);
