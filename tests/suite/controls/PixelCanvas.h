#pragma once
// A 32-bit memory canvas for drawing tests: a DIB section in a memory DC with a fixed bitmap
// font (no anti-aliasing, so text pixels have exactly the colour they are drawn in).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/win32/Handles.h"

class PixelCanvas {
public:
    PixelCanvas(int width, int height, COLORREF background = RGB(255, 0, 255))
        : width_(width), height_(height), dc_(std::make_unique<w32::MemoryDC>(nullptr)) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0));
        SelectObject(dc_->Get(), bitmap_.Get());
        font_.Reset(CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma"));
        SelectObject(dc_->Get(), font_.Get());
        w32::Brush brush(CreateSolidBrush(background));
        RECT all{0, 0, width, height};
        FillRect(dc_->Get(), &all, brush.Get());
        GdiFlush();
    }
    HDC Dc() const { return dc_->Get(); }
    HFONT Font() const { return font_.Get(); }
    RECT Rect() const { return {0, 0, width_, height_}; }
    // The pixel as a COLORREF (red in the low byte).
    COLORREF At(int x, int y) const {
        GdiFlush();
        const std::uint32_t p = bits_[static_cast<std::size_t>(y) * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // How many pixels inside `r` satisfy `test`.
    int Count(const RECT& r, const std::function<bool(COLORREF)>& test) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    int Count(const RECT& r, COLORREF color) const {
        return Count(r, [color](COLORREF c) { return c == color; });
    }

private:
    int width_, height_;
    w32::Bitmap bitmap_;
    w32::Font font_;
    std::uint32_t* bits_ = nullptr;
    // Declared last so the DC goes first, before the bitmap and font selected into it.
    std::unique_ptr<w32::MemoryDC> dc_;
};
