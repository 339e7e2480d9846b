#pragma once
// The printer record of the text viewer, part of the suite's settings record. Loading it from
// an INI file and printing with it belong to the viewer.
#include <windows.h>

#include <cstdint>
#include <string>

struct TPrinterSettings {
    std::wstring PrtName;  // empty: the system's default printer
    RECT Margins{200, 150, 100, 150};  // tenths of a millimetre
    std::int32_t Feed = 0;  // not used by the viewer
    std::wstring FontName = L"Courier New";
    std::int32_t FontSize = 10;
    std::uint8_t FontStyle = 0;  // bold 1, italic 2, underline 4, strike-out 8
    std::uint8_t Orientation = 0;  // portrait 0, landscape 1

    // Every field but Feed back to its default.
    void Init() {
        std::int32_t feed = Feed;
        *this = TPrinterSettings{};
        Feed = feed;
    }
};
