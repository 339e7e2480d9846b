/*
 * Turns a pixel grid into a PNG built wholly in memory and written in one go. SavePng lays out the
 * raw rows, deflates them with zlib and passes header, data and end mark to PutChunk, which frames
 * each one using PutBigEndian. The file is written only after compression has succeeded.
 */
#include "tests/gallery/forms/Png.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace gallery {
namespace {

void PutBigEndian(std::string& out, std::uint32_t v) {
    // Highest byte first, as PNG wants: 800 (0x320) becomes 00 00 03 20.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// A chunk: length, type, data and the CRC of type and data.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    // The length counts the data alone, without the four type bytes.
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBigEndian(out, static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

bool SavePng(const test::Pixels& pixels, const std::wstring& path) {
    const int w = pixels.Width(), h = pixels.Height();
    if (w <= 0 || h <= 0) return false;
    // Each row: filter type 0, then red, green and blue of each pixel.
    std::string raw;
    // Widened before multiplying so that large pictures don't overflow int; 800 x 600 gives 600 *
    // 2401 = 1440600 bytes.
    raw.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw += '\0';
        for (int x = 0; x < w; ++x) {
            const COLORREF c = pixels.At(x, y);
            raw += static_cast<char>(GetRValue(c));
            raw += static_cast<char>(GetGValue(c));
            raw += static_cast<char>(GetBValue(c));
        }
    }
    // Goes in as the room available and comes back as the bytes used, hence the resize after
    // compressing.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(w));
    PutBigEndian(header, static_cast<std::uint32_t>(h));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
    std::string file("\x89PNG\r\n\x1a\n", 8);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", "");
    try {
        test::WriteFileBytes(path, file);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace gallery
