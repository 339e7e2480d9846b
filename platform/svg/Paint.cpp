/*
 * Reads a colour from SVG text into red, green, blue and alpha between 0 and 1. ParseColor trims
 * the text and picks the form: hex digits after "#", an rgb or rgba function, or a keyword. Text
 * that fits none of them gives nullopt, which leaves the choice of a fallback to the caller.
 */
#include "platform/svg/Paint.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

namespace svg {
namespace {

// rgb holds red in the highest of its three bytes. Names must be in lower case, because ParseColor
// lowers its input before comparing.
struct Named {
    const char* name;
    std::uint32_t rgb;
};

// The colour keywords icons use; an unknown keyword leaves the inherited colour.
constexpr Named kNamed[] = {
    {"black", 0x000000},  {"white", 0xffffff},   {"red", 0xff0000},       {"green", 0x008000},
    {"blue", 0x0000ff},   {"yellow", 0xffff00},  {"gray", 0x808080},      {"grey", 0x808080},
    {"silver", 0xc0c0c0}, {"maroon", 0x800000},  {"purple", 0x800080},    {"fuchsia", 0xff00ff},
    {"magenta", 0xff00ff}, {"lime", 0x00ff00},   {"olive", 0x808000},     {"navy", 0x000080},
    {"teal", 0x008080},   {"aqua", 0x00ffff},    {"cyan", 0x00ffff},      {"orange", 0xffa500},
    {"darkgray", 0xa9a9a9}, {"darkgrey", 0xa9a9a9}, {"lightgray", 0xd3d3d3}, {"lightgrey", 0xd3d3d3},
    {"dimgray", 0x696969}, {"dimgrey", 0x696969}, {"darkred", 0x8b0000},  {"darkgreen", 0x006400},
    {"darkblue", 0x00008b}, {"gold", 0xffd700},  {"brown", 0xa52a2a},     {"pink", 0xffc0cb},
    {"steelblue", 0x4682b4}, {"royalblue", 0x4169e1}, {"dodgerblue", 0x1e90ff}, {"forestgreen", 0x228b22},
    {"crimson", 0xdc143c}, {"firebrick", 0xb22222}, {"whitesmoke", 0xf5f5f5}, {"gainsboro", 0xdcdcdc},
};

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<Color> FromHex(std::string_view h) {
    if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return std::nullopt;
    int v[8] = {};
    for (std::size_t i = 0; i < h.size(); ++i)
        if ((v[i] = Hex(h[i])) < 0) return std::nullopt;
    auto channel = [&](int i) {
        // A single digit counts for both digits of its pair, and 17 times the digit does that:
        // "f80" gives 255, 136 and 0, the same as "ff8800".
        return h.size() <= 4 ? (v[i] * 17) / 255.0f : (v[2 * i] * 16 + v[2 * i + 1]) / 255.0f;
    };
    Color c{channel(0), channel(1), channel(2), 1};
    if (h.size() == 4 || h.size() == 8) c.a = channel(3);
    return c;
}

// rgb(r, g, b) and rgba(r, g, b, a): numbers 0-255 or percentages; alpha 0-1 or a percentage.
std::optional<Color> FromFunction(std::string_view args) {
    // Alpha starts at 1, so three values make an opaque colour.
    float v[4] = {0, 0, 0, 1};
    int n = 0;
    std::size_t pos = 0;
    while (pos < args.size() && n < 4) {
        while (pos < args.size() && (args[pos] == ' ' || args[pos] == ',' || args[pos] == '/')) ++pos;
        if (pos >= args.size()) break;
        float value = 0;
        auto [ptr, ec] = std::from_chars(args.data() + pos, args.data() + args.size(), value);
        if (ec != std::errc()) return std::nullopt;
        pos = static_cast<std::size_t>(ptr - args.data());
        bool percent = pos < args.size() && args[pos] == '%';
        if (percent) ++pos;
        // The percent sign is looked at for each value by itself. Without it a colour value is
        // divided by 255, while alpha is taken as it stands.
        v[n] = n < 3 ? (percent ? value / 100 : value / 255) : (percent ? value / 100 : value);
        ++n;
    }
    if (n < 3) return std::nullopt;
    // Values out of range are limited and not refused: 300 becomes 1 and -5 becomes 0.
    for (float& x : v) x = std::clamp(x, 0.0f, 1.0f);
    return Color{v[0], v[1], v[2], v[3]};
}

}  // namespace

std::optional<Color> ParseColor(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (text[0] == '#') return FromHex(text.substr(1));
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((lower.rfind("rgb(", 0) == 0 || lower.rfind("rgba(", 0) == 0) && lower.back() == ')') {
        std::size_t open = lower.find('(');
        // Cuts out what lies between the brackets: "rgb(1,2,3)" has 10 characters and its bracket
        // at 3, which leaves the 5 characters "1,2,3".
        return FromFunction(std::string_view(lower).substr(open + 1, lower.size() - open - 2));
    }
    if (lower == "transparent") return Color{0, 0, 0, 0};
    for (const Named& n : kNamed)
        if (lower == n.name)
            return Color{((n.rgb >> 16) & 0xff) / 255.0f, ((n.rgb >> 8) & 0xff) / 255.0f, (n.rgb & 0xff) / 255.0f, 1};
    return std::nullopt;
}

}  // namespace svg
