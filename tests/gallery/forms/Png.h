#pragma once
// Pixels saved as a PNG file (8-bit RGB, zlib-compressed), for the gallery's pictures.
#include <string>

#include "tests/support/Gui.h"

namespace gallery {

// Writes `pixels` to `path`; false when the file cannot be written.
bool SavePng(const test::Pixels& pixels, const std::wstring& path);

}  // namespace gallery
