#pragma once
// Colours and presentation attributes of SVG elements.
#include <optional>
#include <string_view>

namespace svg {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;  // 0..1, not premultiplied
};

// A colour text: #rgb, #rrggbb, #rgba, #rrggbbaa, rgb()/rgba(), a colour keyword or
// "transparent". Nothing for anything else ("none", "currentColor" and url() are the caller's).
std::optional<Color> ParseColor(std::string_view text);

}  // namespace svg
