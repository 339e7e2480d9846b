#pragma once
// The picture in a window's title bar, read from the display: the small icon at the caption's
// left end shows the program's own icon when a colour of that icon is among its pixels.
#include <windows.h>

#include <cstdlib>

#include "tests/support/Gui.h"

namespace test {

// True when each of red, green and blue of `a` lies within `tolerance` of `b`'s.
inline bool NearColour(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// True when the left end of `window`'s title bar (the icon's place) shows `colour`, each of red,
// green and blue within `tolerance` (the icon is drawn smoothed onto the caption).
inline bool CaptionIconShows(HWND window, COLORREF colour, int tolerance) {
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const Pixels pixels = ScreenPixels(window);
    const int captionBottom = origin.y - outer.top;  // the client area starts below the caption
    for (int y = 0; y < captionBottom && y < pixels.Height(); ++y)
        for (int x = 0; x < 40 && x < pixels.Width(); ++x)
            if (NearColour(pixels.At(x, y), colour, tolerance)) return true;
    return false;
}

}  // namespace test
