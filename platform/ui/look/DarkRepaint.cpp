#include "platform/ui/look/DarkRepaint.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>

#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
#include "platform/win32/Handles.h"

namespace ui {
namespace {

constexpr UINT_PTR kRepaintSubclassId = 0x44524b;  // any value no other subclass of ours uses
constexpr int kColouredSpread = 48;  // channel spread from which a pixel counts as coloured

struct Shade {
    int r, g, b;
};

Shade ShadeOf(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

int Level(int r, int g, int b) { return (r * 2 + g * 5 + b) / 8; }

// One pass over the 32-bit top-down pixels of a memory bitmap.
void TurnPixelsDark(std::uint32_t* pixels, int width, int height, COLORREF lightBack, COLORREF darkBack,
                    COLORREF darkText) {
    RECT coloured{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[y * width + x];
            const int b = p & 0xff, g = (p >> 8) & 0xff, r = (p >> 16) & 0xff;
            if (std::max({r, g, b}) - std::min({r, g, b}) < kColouredSpread) continue;
            coloured = {std::min<LONG>(coloured.left, x), std::min<LONG>(coloured.top, y),
                        std::max<LONG>(coloured.right, x + 1), std::max<LONG>(coloured.bottom, y + 1)};
        }
    const Shade light = ShadeOf(lightBack), back = ShadeOf(darkBack), text = ShadeOf(darkText);
    const int lightLevel = std::max(1, Level(light.r, light.g, light.b));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t& p = pixels[y * width + x];
            const int b = p & 0xff, g = (p >> 8) & 0xff, r = (p >> 16) & 0xff;
            if (std::max({r, g, b}) - std::min({r, g, b}) >= kColouredSpread) continue;
            if (x >= coloured.left && x < coloured.right && y >= coloured.top && y < coloured.bottom) continue;
            // 0 on the light background (or lighter), 1 on black.
            const int ink = std::clamp(lightLevel - Level(r, g, b), 0, lightLevel);
            const auto mix = [&](int from, int to) { return from + (to - from) * ink / lightLevel; };
            p = (static_cast<std::uint32_t>(mix(back.r, text.r)) << 16) |
                (static_cast<std::uint32_t>(mix(back.g, text.g)) << 8) | static_cast<std::uint32_t>(mix(back.b, text.b));
        }
}

COLORREF LightBackOf(bool input) { return GetSysColor(input ? COLOR_WINDOW : COLOR_BTNFACE); }

// The control paints itself into a bitmap first filled with its light background (it draws no
// background of its own when given a DC), and the turned bitmap is copied to `target`.
void PaintDark(HWND control, HDC target, bool input) {
    RECT client{};
    GetClientRect(control, &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    w32::Bitmap bitmap(CreateDIBSection(target, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    w32::MemoryDC memory(target);
    if (!bitmap.Get() || !bits || !memory.Get()) return;
    w32::SelectObjectScope selected(memory.Get(), bitmap.Get());
    const COLORREF lightBack = LightBackOf(input);
    {
        w32::Brush brush(CreateSolidBrush(lightBack));
        FillRect(memory.Get(), &client, brush.Get());
    }
    // Common controls paint into the DC a WM_PAINT carries instead of beginning a paint.
    DefSubclassProc(control, WM_PAINT, reinterpret_cast<WPARAM>(memory.Get()), 0);
    GdiFlush();
    const Palette& p = CurrentPalette();
    TurnPixelsDark(static_cast<std::uint32_t*>(bits), width, height, lightBack, input ? p.window : p.face,
                   input ? p.windowText : p.faceText);
    BitBlt(target, 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
}

LRESULT CALLBACK RepaintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR input) {
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, RepaintProc, id);
    } else if (IsDarkStyle()) {
        switch (msg) {
            case WM_ERASEBKGND:
                return 1;  // painted whole in WM_PAINT
            case WM_PRINTCLIENT:
                PaintDark(hwnd, reinterpret_cast<HDC>(wp), input != 0);
                return 0;
            case WM_PAINT:
                if (wp) {
                    PaintDark(hwnd, reinterpret_cast<HDC>(wp), input != 0);
                } else {
                    PAINTSTRUCT ps;
                    HDC dc = BeginPaint(hwnd, &ps);
                    PaintDark(hwnd, dc, input != 0);
                    EndPaint(hwnd, &ps);
                }
                return 0;
            default:
                break;
        }
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// Two rings inside `edge`: the style's border, then the field's own background.
void FrameField(HDC dc, RECT edge, bool field) {
    const Palette& p = CurrentPalette();
    w32::Brush outer(CreateSolidBrush(p.border)), inner(CreateSolidBrush(field ? p.window : p.face));
    FrameRect(dc, &edge, outer.Get());
    InflateRect(&edge, -1, -1);
    FrameRect(dc, &edge, inner.Get());
}

// The system draws a field's sunken edge in its own 3-D colours, white and grey: an edit's,
// list's or tree's in its frame (WS_EX_CLIENTEDGE), a combo box's inside its client area. In
// the dark style the edge is drawn again in the style's border colour and the field's background.
LRESULT CALLBACK EdgeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR kind) {
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, EdgeProc, id);
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
    const bool combo = kind == static_cast<DWORD_PTR>(FieldKind::Combo);
    const bool edgeMessage = combo ? msg == WM_PAINT : msg == WM_NCPAINT && (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    if (!edgeMessage || !IsDarkStyle()) return DefSubclassProc(hwnd, msg, wp, lp);
    const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
    HDC dc = combo ? GetDC(hwnd) : GetWindowDC(hwnd);
    if (!dc) return result;
    RECT edge{};
    if (combo) {
        GetClientRect(hwnd, &edge);
    } else {
        GetWindowRect(hwnd, &edge);
        OffsetRect(&edge, -edge.left, -edge.top);
    }
    // Disabled and read-only edits show the face colour (their parents' answer).
    const bool readOnly = kind == static_cast<DWORD_PTR>(FieldKind::Edit) && (GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    FrameField(dc, edge, enabled && !readOnly);
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof(parts);
    if (combo && GetComboBoxInfo(hwnd, &parts)) {
        // The field's own ring (drawn in the system's window colour) and the drop-down button.
        // (On the item's rectangle or just outside it, as the kind of combo box has it.)
        RECT item = parts.rcItem;
        const COLORREF field = enabled ? CurrentPalette().window : CurrentPalette().face;
        FrameColor(dc, item, field);
        InflateRect(&item, 1, 1);
        FrameColor(dc, item, field);
        if (parts.stateButton != STATE_SYSTEM_INVISIBLE && parts.rcButton.right > parts.rcButton.left)
            DrawArrowButton(dc, parts.rcButton, false, enabled, (parts.stateButton & STATE_SYSTEM_PRESSED) != 0);
    }
    ReleaseDC(hwnd, dc);
    return result;
}

}  // namespace

void DrawEdgeDarkWhileDarkStyle(HWND control, FieldKind kind) {
    SetWindowSubclass(control, EdgeProc, kRepaintSubclassId, static_cast<DWORD_PTR>(kind));
    RedrawWindow(control, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void RepaintDarkWhileDarkStyle(HWND control, bool input) {
    SetWindowSubclass(control, RepaintProc, kRepaintSubclassId, input ? 1 : 0);
    InvalidateRect(control, nullptr, TRUE);
}

}  // namespace ui
