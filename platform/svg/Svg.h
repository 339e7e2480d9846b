#pragma once
// The suite's SVG renderer for icons: paths, basic shapes, solid fills and strokes, opacity,
// the view box and transforms, drawn with anti-aliasing into 32-bit premultiplied pixels.
// Gradients, text, images and references (<use>, links, style sheets) are not drawn, and
// nothing outside the document is ever read.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/win32/Handles.h"

namespace svg {

struct DrawList;

// Premultiplied pixels, top row first, each 0xAARRGGBB (B, G, R, A in memory, as a DIB).
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;

    std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

class Document {
public:
    // Largest SVG text and picture size the renderer accepts.
    static constexpr std::size_t kMaxTextSize = 1024 * 1024;
    static constexpr int kMaxPixels = 1024;

    // An empty picture (draws nothing).
    Document();
    // Reads an SVG text (UTF-8); raises rtl::EConvertError when it is none.
    static Document Parse(std::string_view text);

    // Draws the picture's view box scaled into width x height (centred, aspect kept unless
    // the picture says otherwise). Sizes are clamped to 1..kMaxPixels.
    Pixels Render(int width, int height) const;
    // The same as a top-down 32-bit DIB section with premultiplied alpha, for image lists
    // (AlphaBlend with AC_SRC_ALPHA) and buttons.
    w32::Bitmap RenderBitmap(int width, int height) const;
    // Draws the picture at width x height over what `dc` holds at (x, y), blending by its
    // alpha; an image list's picture painter is `[doc](HDC dc, int size) { doc.Draw(dc, 0, 0,
    // size, size); }`. `opacity` 0..255 pales the whole picture.
    void Draw(HDC dc, int x, int y, int width, int height, BYTE opacity = 255) const;

    bool Empty() const;

private:
    std::shared_ptr<const DrawList> list_;
};

}  // namespace svg
