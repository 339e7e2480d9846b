#pragma once
// What the programs' fuzz tools share: a corpus file written into the case's folder and opened
// as the suite's INI file.
#include <memory>
#include <string>

#include "suite/core/settings/IniFileUtils.h"
#include "tests/platform/fuzz/FuzzDriver.h"

namespace fuzz {

inline std::wstring Place(const std::string& bytes, const std::wstring& work, const std::wstring& name) {
    const std::wstring file = work + L"\\" + name;
    WriteBytes(file, bytes);
    return file;
}

inline std::unique_ptr<TUnicodeIniFile> OpenIni(const std::string& bytes, const std::wstring& work,
                                                const std::wstring& name) {
    return TUnicodeIniFile::CreateForRead(Place(bytes, work, name));
}

}  // namespace fuzz
