// Single-file zip archives and gzip files, as the backup program stores compressed copies.
#include <windows.h>

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/runtime/text/Unicode.h"
#include "tests/doubles/corvex/CorvexWork.h"

namespace fs = std::filesystem;

namespace corvex {
namespace {

// False means the file could not be opened; an empty file gives true and no bytes, so empty files
// can still be archived.
bool ReadAll(const std::wstring& path, std::string& bytes) {
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return true;
}

bool WriteAll(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Zip and gzip fields are little-endian, so the low byte goes first: 0x0800 is stored as 00 08.
// Put32 builds on this by writing its low half first.
void Put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the higher
// bits. The caller must make sure that at + 1 is within the string.
std::uint32_t Get16(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
std::uint32_t Get32(const std::string& s, std::size_t at) { return Get16(s, at) | Get16(s, at + 2) << 16; }

// Raw deflate (no zlib header), as zip entries hold it.
bool Deflate(const std::string& in, std::string& out) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // deflateBound gives the largest size the output can reach, so the single deflate call with
    // Z_FINISH has room to end the stream. The string is cut to the real length afterwards.
    out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

// Reverses Deflate into a buffer of exactly the expected size. It succeeds only when the stream
// ends there and has filled the buffer, so a wrong size in the header counts as failure.
bool Inflate(const std::string& in, std::size_t size, std::string& out) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    out.resize(size);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return rc == Z_STREAM_END && z.total_out == size;
}

}  // namespace

// Builds the whole archive in memory: local header, name, packed data, central directory entry,
// end record. Nothing is written when reading or packing fails.
bool WriteZipOfFile(const std::wstring& source, const std::wstring& zipName) {
    std::string data, packed;
    if (!ReadAll(source, data) || !Deflate(data, packed)) return false;
    std::string name = rtl::WideToUtf8(fs::path(source).filename().wstring());
    std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    const std::uint32_t dosTime = 0, dosDate = (44u << 9) | (1u << 5) | 1u;  // 2024-01-01
    // The 26 bytes that the local header and the central entry share, from the version needed to
    // the extra field length. Both must agree, so they are written by the same code; the order of
    // the calls is the file layout.
    auto common = [&](std::string& s) {
        Put16(s, 20);
        Put16(s, 0x0800);  // names in UTF-8
        Put16(s, 8);
        Put16(s, dosTime);
        Put16(s, dosDate);
        Put32(s, crc);
        Put32(s, static_cast<std::uint32_t>(packed.size()));
        Put32(s, static_cast<std::uint32_t>(data.size()));
        Put16(s, static_cast<std::uint32_t>(name.size()));
        Put16(s, 0);
    };
    std::string zip;
    Put32(zip, 0x04034B50);
    common(zip);
    zip += name + packed;
    // Offset of the central directory, needed again in the end record. For the name "a.txt" and 10
    // packed bytes it is 30 + 5 + 10 = 45.
    std::uint32_t central = static_cast<std::uint32_t>(zip.size());
    Put32(zip, 0x02014B50);
    Put16(zip, 20);
    common(zip);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 0);
    Put32(zip, FILE_ATTRIBUTE_ARCHIVE);
    Put32(zip, 0);
    zip += name;
    // Must be taken before the end record is appended. The entry has 46 fixed bytes plus the name,
    // so "a.txt" gives 51.
    std::uint32_t centralSize = static_cast<std::uint32_t>(zip.size()) - central;
    Put32(zip, 0x06054B50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, centralSize);
    Put32(zip, central);
    Put16(zip, 0);
    return WriteAll(zipName, zip);
}

// Reads only the first entry, from its local header; the central directory is not looked at. The
// 30 bytes demanded are the fixed part of that header, which the reads below rely on.
bool ExtractZipOfFile(const std::wstring& zipName, const std::wstring& folder) {
    std::string zip;
    if (!ReadAll(zipName, zip) || zip.size() < 30 || Get32(zip, 0) != 0x04034B50) return false;
    std::uint32_t flags = Get16(zip, 6), method = Get16(zip, 8);
    std::uint32_t csize = Get32(zip, 18), usize = Get32(zip, 22);
    std::size_t nameLen = Get16(zip, 26), extraLen = Get16(zip, 28);
    std::size_t at = 30 + nameLen + extraLen;
    // With flag bit 3 the sizes and the CRC follow the data instead of standing in the local
    // header, so the entry's end could not be computed here.
    if ((flags & 8) || at + csize > zip.size()) return false;
    std::string name = zip.substr(30, nameLen), packed = zip.substr(at, csize), data;
    std::wstring wname = (flags & 0x0800) ? rtl::Utf8ToWide(name) : rtl::CodePageToWide(name, CP_OEMCP);
    // Method 0 is stored and 8 is deflate; other methods are refused.
    if (method == 0)
        data = packed;
    else if (method != 8 || !Inflate(packed, usize, data))
        return false;
    // The CRC covers the unpacked data, so it can be checked only now, and before anything is
    // written.
    if (crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())) != Get32(zip, 14))
        return false;
    // Only the last part of the stored name is used: "sub/a.txt" becomes a.txt directly in the
    // folder.
    return WriteAll((fs::path(folder) / fs::path(wname).filename()).wstring(), data);
}

bool WriteGzipOfFile(const std::wstring& source, const std::wstring& gzName) {
    std::string data, packed;
    if (!ReadAll(source, data) || !Deflate(data, packed)) return false;
    std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    // The explicit length is needed because the header contains zero bytes, at the first of which
    // the string would otherwise end.
    std::string gz("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B", 10);
    gz += packed;
    Put32(gz, crc);
    Put32(gz, static_cast<std::uint32_t>(data.size()));
    return WriteAll(gzName, gz);
}

// The least possible size, 18, is the 10-byte header plus the 8-byte trailer of CRC and length.
bool ExtractGzipFile(const std::wstring& gzName, const std::wstring& target) {
    std::string gz;
    if (!ReadAll(gzName, gz) || gz.size() < 18) return false;
    // The last four bytes hold the unpacked length, which sizes the output buffer before
    // inflating.
    std::uint32_t size = Get32(gz, gz.size() - 4);
    z_stream z{};
    if (inflateInit2(&z, 16 + 15) != Z_OK) return false;  // gzip wrapper
    std::string data(size, '\0');
    z.next_in = reinterpret_cast<Bytef*>(gz.data());
    z.avail_in = static_cast<uInt>(gz.size());
    z.next_out = reinterpret_cast<Bytef*>(data.data());
    z.avail_out = static_cast<uInt>(data.size());
    int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // No CRC comparison is needed here: in gzip mode zlib checks the trailer itself before it
    // reports Z_STREAM_END.
    return rc == Z_STREAM_END && z.total_out == size && WriteAll(target, data);
}

}  // namespace corvex
