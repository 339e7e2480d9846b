#pragma once
// The zip writer tests' folder: source files, the archive's name and the base folder in one
// temporary folder of the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace test {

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
