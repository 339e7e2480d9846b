#pragma once
// The zip writer tests' folder: source files, the archive's name and the base folder in one
// temporary folder of the test's own; and a one-entry archive made to lie about its size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/zip/ZipSignatures.h"
#include "tests/support/TestSupport.h"

namespace test {

// Makes the headers of the one entry of the archive `zip` (no zip64 records, no comment)
// declare `declared` bytes in place of their real `actual` uncompressed size: the central
// directory's header, and the local header unless a data descriptor holds its sizes.
inline void DeclareUncompressedSize(std::string& zip, std::uint32_t actual, std::uint32_t declared) {
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int k = 0; k < 4; ++k) zip[at + k] = static_cast<char>(value >> (8 * k));
    };
    const auto get32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(zip[at + k]);
        return v;
    };
    ASSERT_GT(zip.size(), 30u + 22u);
    ASSERT_EQ(get32(0), kLocalHeaderSig);
    const std::size_t central = get32(zip.size() - 22 + 16);
    ASSERT_LT(central + 28, zip.size());
    ASSERT_EQ(get32(central), kCentralHeaderSig);
    ASSERT_EQ(get32(central + 24), actual);
    put32(central + 24, declared);
    if (get32(22) == actual) put32(22, declared);
}

class ZipFolderTest : public ::testing::Test {
protected:
    std::wstring File(const std::wstring& name, const std::vector<std::uint8_t>& data) {
        std::wstring path = dir_.File(name);
        WriteFileBytes(path, std::string(data.begin(), data.end()));
        return path;
    }
    std::wstring Zip(const std::wstring& name = L"out.zip") const { return dir_.File(name); }
    std::wstring Base() const { return dir_.Path(); }

    TempDir dir_;
};

}  // namespace test
