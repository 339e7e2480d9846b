/*
 * Turns a captured picture into a PNG held in memory: the pixels become one raw buffer, zlib packs
 * it, and the result goes into a single IDAT chunk between IHDR and IEND. The disk is touched
 * last, so a failed encoding leaves the target path alone.
 */
#include "tests/support/Png.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace test {
namespace {

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data alone, but the CRC covers the type as well, so both are joined first.
// An empty IEND has length 0 and a CRC over its four letters.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBigEndian(out, static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

bool WritePng(const std::wstring& path, const Pixels& pixels) {
    const int w = pixels.Width(), h = pixels.Height();
    if (w <= 0 || h <= 0) return false;
    // Each row: filter type 0, then R, G, B.
    std::vector<Bytef> raw;
    // One filter byte leads each row: a 2 by 2 picture takes 2 * (2 * 3 + 1) = 14 bytes.
    raw.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const COLORREF c = pixels.At(x, y);
            raw.push_back(GetRValue(c));
            raw.push_back(GetGValue(c));
            raw.push_back(GetBValue(c));
        }
    }
    // An upper bound at first; compress2 replaces it with the real size, to which the buffer is
    // then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_SPEED) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(w));
    PutBigEndian(header, static_cast<std::uint32_t>(h));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
    std::string file("\x89PNG\r\n\x1a\n", 8);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", "");
    // WriteFileBytes reports failure by throwing, while callers here expect false.
    try {
        WriteFileBytes(path, file);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace test
