/*
 * Finds the DPI to scale by, asking the window or monitor first, then the screen's DC, and taking
 * 96 last, so callers always get a positive number.
 */
#include "platform/ui/look/Scale.h"

#include <shellscalingapi.h>

namespace ui {

int DpiOfWindow(HWND window) {
    const UINT dpi = window ? GetDpiForWindow(window) : 0;
    if (dpi) return static_cast<int>(dpi);
    HDC screen = GetDC(nullptr);
    const int logPixels = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
    if (screen) ReleaseDC(nullptr, screen);
    return logPixels > 0 ? logPixels : kBaseDpi;
}

int DpiOfMonitor(HMONITOR monitor) {
    UINT x = 0, y = 0;
    if (monitor && SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && y) return static_cast<int>(y);
    return DpiOfWindow(nullptr);
}

}  // namespace ui
