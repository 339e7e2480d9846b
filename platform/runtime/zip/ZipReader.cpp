/*
 * Reads a zip archive held in memory. The constructor finds the end record, follows it to the
 * central directory and fills entries_; Extract goes from such an entry to its local header, takes
 * the packed bytes behind it, unpacks them when needed and compares the checksum. Header fields
 * are read through Fields, which raises EZipReadError instead of leaving its range. Sizes and
 * checksum come from the directory, not from the local header.
 */
#include "platform/runtime/zip/ZipReader.h"

#include <zlib.h>


#include "platform/runtime/text/Unicode.h"
#include "platform/runtime/zip/ZipSignatures.h"

namespace rtl {
namespace {

constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagUtf8 = 0x0800;

// Little-endian field reader that refuses to step outside [begin, end).
class Fields {
public:
    Fields(const std::vector<std::uint8_t>& data, std::size_t begin, std::size_t end)
        : data_(data), pos_(begin), end_(end) {}
    // Subtracting keeps a large count from wrapping round, and the first test covers a start
    // already past the end.
    bool Has(std::size_t count) const { return pos_ <= end_ && end_ - pos_ >= count; }
    std::uint16_t U16() {
        Need(2);
        std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t U32() {
        // Two statements fix the order of the reads; within one expression either half could be
        // read first.
        std::uint32_t lo = U16();
        std::uint32_t hi = U16();
        return lo | (hi << 16);
    }
    void Skip(std::size_t count) {
        Need(count);
        pos_ += count;
    }
    // The view points into the archive's data without a copy, so it holds only as long as that
    // vector is unchanged.
    std::string_view Bytes(std::size_t count) {
        Need(count);
        std::string_view v(reinterpret_cast<const char*>(data_.data()) + pos_, count);
        pos_ += count;
        return v;
    }
    std::size_t Pos() const { return pos_; }

private:
    void Need(std::size_t count) const {
        if (!Has(count)) throw EZipReadError(L"The zip archive is truncated or damaged.");
    }
    const std::vector<std::uint8_t>& data_;
    std::size_t pos_;
    std::size_t end_;
};

std::uint32_t ReadU32At(const std::vector<std::uint8_t>& data, std::size_t pos) {
    return Fields(data, pos, data.size()).U32();
}

// The end record is the last signature whose comment reaches exactly to the end of the data.
std::size_t FindEndRecord(const std::vector<std::uint8_t>& data) {
    if (data.size() < kEndSize) throw EZipReadError(L"The file is no zip archive.");
    // The comment length is a 16-bit field, so the record starts at most 22 + 65535 bytes before
    // the end.
    std::size_t lowest = data.size() > kEndSize + 0xFFFF ? data.size() - kEndSize - 0xFFFF : 0;
    // The test itself steps down, which undoes the + 1: 100 bytes of data are tried from 78 down
    // to 0, without an unsigned index going below zero inside the loop.
    for (std::size_t pos = data.size() - kEndSize + 1; pos-- > lowest;) {
        if (ReadU32At(data, pos) != kEndOfCentralSig) continue;
        Fields f(data, pos + 20, data.size());
        // The signature can also occur inside a comment, so the length must fit: with a comment of
        // 5 bytes the record starts 27 bytes before the end.
        if (pos + kEndSize + f.U16() == data.size()) return pos;
    }
    throw EZipReadError(L"The file is no zip archive.");
}

std::vector<std::uint8_t> Inflate(std::string_view packed, std::uint32_t size) {
    std::vector<std::uint8_t> out(size);
    z_stream z{};
    // Negative window bits select raw deflate data, since zip entries carry no zlib header.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw EZipReadError(L"The zip entry cannot be unpacked.");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    // One spare byte shows data that goes on beyond the size the archive states.
    std::uint8_t spare = 0;
    // An empty vector may give a null pointer, which inflate refuses even when there is no room to
    // write.
    z.next_out = size ? out.data() : &spare;
    z.avail_out = size;
    int rc = inflate(&z, Z_FINISH);
    // The output is full but the stream's end was not seen. One more byte of room lets inflate
    // either reach the end or show surplus data.
    if (rc == Z_BUF_ERROR && z.avail_out == 0) {
        z.next_out = &spare;
        z.avail_out = 1;
        rc = inflate(&z, Z_FINISH);
    }
    // An entry stated as 10 bytes that unpacks to 11 or to 9 fails here.
    const bool ok = rc == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
    if (!ok) throw EZipReadError(L"The zip entry is damaged.");
    return out;
}

}  // namespace

ZipReader::ZipReader(std::vector<std::uint8_t> data) : data_(std::move(data)) {
    const std::size_t endPos = FindEndRecord(data_);
    Fields end(data_, endPos + 4, data_.size());
    const std::uint16_t disk = end.U16();
    const std::uint16_t centralDisk = end.U16();
    end.Skip(2);
    const std::uint16_t count = end.U16();
    const std::uint32_t centralSize = end.U32();
    const std::uint32_t centralOffset = end.U32();
    if (disk != 0 || centralDisk != 0) throw EZipReadError(L"Split zip archives are not supported.");
    // The subtraction comes after the first test and so cannot wrap, as a 32-bit sum of both
    // could. With endPos 1000 and offset 900, a size up to 100 passes.
    if (centralOffset > endPos || centralSize > endPos - centralOffset)
        throw EZipReadError(L"The zip archive's directory lies outside the file.");

    // Bounded by the directory's own size, so an entry that runs past it raises.
    Fields f(data_, centralOffset, centralOffset + centralSize);
    entries_.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        if (f.U32() != kCentralHeaderSig) throw EZipReadError(L"The zip archive's directory is damaged.");
        ZipEntryInfo e;
        f.Skip(4);  // versions
        e.flags = f.U16();
        e.method = f.U16();
        f.Skip(4);  // time and date
        e.crc32 = f.U32();
        e.compressedSize = f.U32();
        e.size = f.U32();
        const std::uint16_t nameLength = f.U16();
        const std::uint16_t extraLength = f.U16();
        const std::uint16_t commentLength = f.U16();
        f.Skip(8);  // disk, attributes
        e.localHeaderOffset = f.U32();
        std::string_view name = f.Bytes(nameLength);
        f.Skip(extraLength);
        f.Skip(commentLength);
        // Without the UTF-8 flag a name is read as code page 437, the zip format's traditional
        // one.
        e.name = (e.flags & kFlagUtf8) ? Utf8ToWide(name) : CodePageToWide(name, 437);
        entries_.push_back(std::move(e));
    }
}

// The match is exact, including case; of entries with the same name the first is found.
int ZipReader::IndexOf(std::wstring_view name) const noexcept {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::vector<std::uint8_t> ZipReader::Extract(std::size_t index, std::uint32_t maxSize) const {
    if (index >= entries_.size()) throw EZipReadError(L"The zip entry does not exist.");
    const ZipEntryInfo& e = entries_[index];
    if (e.flags & kFlagEncrypted) throw EZipReadError(L"The zip entry is encrypted.");
    // Tested before unpacking, because Inflate allocates the stated size at once.
    if (e.size > maxSize) throw EZipReadError(L"The zip entry is too large.");
    if (e.method != 0 && e.method != 8) throw EZipReadError(L"The zip entry's compression method is not supported.");

    Fields local(data_, e.localHeaderOffset, data_.size());
    if (local.U32() != kLocalHeaderSig) throw EZipReadError(L"The zip entry's header is damaged.");
    local.Skip(22);
    // The local name and extra field can differ in length from the directory's, so the data's
    // start is worked out from these.
    const std::uint16_t nameLength = local.U16();
    const std::uint16_t extraLength = local.U16();
    local.Skip(nameLength);
    local.Skip(extraLength);
    std::string_view packed = local.Bytes(e.compressedSize);

    std::vector<std::uint8_t> bytes;
    if (e.method == 0) {
        if (e.compressedSize != e.size) throw EZipReadError(L"The zip entry is damaged.");
        bytes.assign(packed.begin(), packed.end());
    } else {
        bytes = Inflate(packed, e.size);
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
    if (crc != e.crc32) throw EZipReadError(L"The zip entry fails its checksum.");
    return bytes;
}

}  // namespace rtl
