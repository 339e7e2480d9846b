#pragma once
// Pixel sizes are written for 96 DPI and scaled to a monitor by multiply-divide with rounding.
#include <windows.h>

namespace ui {

constexpr int kBaseDpi = 96;

inline int ScaleValue(int value, int toDpi, int fromDpi = kBaseDpi) { return MulDiv(value, toDpi, fromDpi); }

// The DPI a window is shown at (its monitor's, for a DPI-aware process); 96 when unknown.
int DpiOfWindow(HWND window);
// The DPI of a monitor; 96 when unknown.
int DpiOfMonitor(HMONITOR monitor);

}  // namespace ui
