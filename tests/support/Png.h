#pragma once
// Pictures of the display as PNG files (a few hundred kilobytes where a BMP takes megabytes).
#include <string>

#include "tests/support/Gui.h"

namespace test {

// Writes `pixels` as an 8-bit RGB PNG file; false when it cannot.
bool WritePng(const std::wstring& path, const Pixels& pixels);

}  // namespace test
