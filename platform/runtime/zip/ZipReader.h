#pragma once
// A read-only zip reader over an archive held whole in memory (icon zips and the like).
// Every offset and size from the archive is checked against the buffer before use; a broken
// archive or entry raises EZipReadError and never reads outside the data.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Exceptions.h"

namespace rtl {

class EZipReadError : public Exception {
public:
    using Exception::Exception;
};

struct ZipEntryInfo {
    std::wstring name;  // as stored, "/" between folders
    std::uint16_t flags = 0;
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localHeaderOffset = 0;
};

class ZipReader {
public:
    // Largest entry Extract unpacks unless told otherwise.
    static constexpr std::uint32_t kDefaultMaxEntrySize = 64u * 1024 * 1024;

    // Reads the central directory; raises EZipReadError when the data is no readable zip.
    explicit ZipReader(std::vector<std::uint8_t> data);

    const std::vector<ZipEntryInfo>& Entries() const noexcept { return entries_; }
    // Index of the entry with exactly this name, or -1.
    int IndexOf(std::wstring_view name) const noexcept;
    // The entry's bytes, CRC-checked. Raises EZipReadError for a broken, encrypted, oversized
    // or unsupported entry.
    std::vector<std::uint8_t> Extract(std::size_t index,
                                      std::uint32_t maxSize = kDefaultMaxEntrySize) const;

private:
    std::vector<std::uint8_t> data_;
    std::vector<ZipEntryInfo> entries_;
};

}  // namespace rtl
