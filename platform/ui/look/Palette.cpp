#include "platform/ui/look/Palette.h"

#include "platform/ui/controls/Images.h"

namespace ui {
namespace {

bool darkStyle = false;

}  // namespace

const Palette& LightPalette() {
    static const Palette palette{
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(240, 240, 240), RGB(0, 0, 0),       RGB(109, 109, 109),
        RGB(0, 120, 215),   RGB(255, 255, 255), RGB(173, 173, 173), RGB(229, 241, 251), RGB(204, 228, 247),
        RGB(0, 120, 215),
    };
    return palette;
}

const Palette& DarkPalette() {
    static const Palette palette{
        RGB(25, 25, 25),  RGB(240, 240, 240), RGB(43, 43, 43),  RGB(240, 240, 240), RGB(160, 160, 160),
        RGB(0, 103, 192), RGB(255, 255, 255), RGB(96, 96, 96),  RGB(64, 64, 64),    RGB(80, 80, 80),
        // The selection above is darker so that white text on it stays readable; a frame
        // keeps the style's own blue.
        RGB(0, 120, 215),
    };
    return palette;
}

void SetDarkStyle(bool dark) {
    if (dark == darkStyle) return;
    darkStyle = dark;
    // Pictures are drawn in the style's colours.
    ImageList::RestyleAll();
}
bool IsDarkStyle() { return darkStyle; }
const Palette& CurrentPalette() { return darkStyle ? DarkPalette() : LightPalette(); }

}  // namespace ui
