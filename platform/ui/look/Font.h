#pragma once
// Fonts are described by name, size in points and style, and made for a DPI.
#include <windows.h>

#include <string>

#include "platform/win32/Handles.h"

namespace ui {

enum FontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct FontSpec {
    std::wstring name = L"Tahoma";
    int points = 8;
    unsigned style = 0;  // FontStyle bits

    bool operator==(const FontSpec&) const = default;
};

// A font for `dpi`: its height is the point size scaled from 72 points per inch.
w32::Font MakeFont(const FontSpec& spec, int dpi);

// Size of `text` as one line in `font`, measured on a memory DC.
SIZE MeasureText(HFONT font, const std::wstring& text);
// Size of `text` broken into lines at word ends to fit `width`.
SIZE MeasureWrappedText(HFONT font, const std::wstring& text, int width);

}  // namespace ui
