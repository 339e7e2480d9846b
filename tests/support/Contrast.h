#pragma once
// Text contrast as the display shows it: the relative luminance and contrast ratio of the web
// content accessibility guidelines (WCAG 2), and the text and background colours read from a
// rectangle of pixels where a control shows its text.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/Gui.h"

namespace test {

// 0 (black) to 1 (white), from the sRGB channels.
double RelativeLuminance(COLORREF color);
// 1 (same luminance) to 21 (black on white); the order of the colours does not matter.
double ContrastRatio(COLORREF a, COLORREF b);

struct TextContrast {
    COLORREF back = CLR_INVALID;  // the commonest colour of the area
    COLORREF text = CLR_INVALID;  // of the frequent other colours, the one farthest from `back`
    int textPixels = 0;           // how many pixels differ from `back`
    double ratio = 1.0;
};

// Reads the area (in the picture's coordinates, clipped to it). Smoothed edges give many rare
// shades; only colours seen at least 8 times, or a sixth as often as the commonest colour
// besides the background, count as text (a selected row's bar is not its text).
TextContrast MeasureTextContrast(const Pixels& pixels, const RECT& area);

// Every visible control of `top` (a window of any process, uncovered on the display) that is
// not dark or whose text is unreadable: its background must be darker than mid grey and its
// text, where it shows some, must have a contrast of at least 4.5 (buttons and labels without
// a caption show pictures, which are not held to it). Each finding is described
// with the control's class, text and colours; none means the window passes.
std::vector<std::string> UnreadableDarkControls(HWND top);
// The findings one per line, for a test's failure message.
std::string Lines(const std::vector<std::string>& findings);

}  // namespace test
