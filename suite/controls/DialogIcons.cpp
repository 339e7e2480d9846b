/*
 * Draws the dialog pictures with plain GDI calls instead of loading images. The helper functions
 * return painters, closures that hold colour and shape and draw only when called with a DC and a
 * pixel size. The two Add functions register these painters by name in an image list. Coordinates
 * are derived from the size passed in, so one painter serves different resolutions.
 */
#include "suite/controls/DialogIcons.h"

#include "platform/win32/Handles.h"

namespace {

// A filled disc of `color` with a white sign drawn in bold text.
ui::PicturePainter Disc(COLORREF color, const wchar_t* sign) {
    // Only the pointer to the sign is captured, so it must outlive the painter; the callers pass
    // string literals.
    return [color, sign](HDC dc, int size) {
        w32::Brush brush(CreateSolidBrush(color));
        w32::Pen pen(CreatePen(PS_SOLID, 1, color));
        // The scopes are declared after the brush and pen and so end first, deselecting both
        // before they are deleted.
        w32::SelectObjectScope b(dc, brush.Get()), p(dc, pen.Get());
        const int m = size / 16;
        Ellipse(dc, m, m, size - m, size - m);
        LOGFONTW lf{};
        // A negative height asks for character height without internal leading: size 32 gives -24.
        lf.lfHeight = -size * 3 / 4;
        lf.lfWeight = FW_BOLD;
        lstrcpyW(lf.lfFaceName, L"Tahoma");
        w32::Font font(CreateFontIndirectW(&lf));
        w32::SelectObjectScope f(dc, font.Get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        RECT r{0, 0, size, size};
        DrawTextW(dc, sign, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    };
}

ui::PicturePainter Triangle(COLORREF color) {
    return [color](HDC dc, int size) {
        w32::Brush brush(CreateSolidBrush(color));
        w32::Pen pen(CreatePen(PS_SOLID, 1, RGB(160, 110, 0)));
        w32::SelectObjectScope b(dc, brush.Get()), p(dc, pen.Get());
        const POINT corners[3] = {{size / 2, size / 16}, {size - size / 16, size - size / 8}, {size / 16, size - size / 8}};
        Polygon(dc, corners, 3);
        LOGFONTW lf{};
        lf.lfHeight = -size * 5 / 8;
        lf.lfWeight = FW_BOLD;
        lstrcpyW(lf.lfFaceName, L"Tahoma");
        w32::Font font(CreateFontIndirectW(&lf));
        w32::SelectObjectScope f(dc, font.Get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        // The box starts a fifth of the way down, which puts the sign in the wider part of the
        // triangle: 6 to 28 at size 32.
        RECT r{0, size / 5, size, size - size / 8};
        DrawTextW(dc, L"!", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    };
}

// Thick strokes through the given points (a cross, a check mark).
ui::PicturePainter Strokes(COLORREF color, std::vector<std::vector<POINT>> lines) {
    return [color, lines](HDC dc, int size) {
        w32::Pen pen(CreatePen(PS_SOLID, std::max(2, size / 8), color));
        w32::SelectObjectScope p(dc, pen.Get());
        for (const auto& line : lines) {
            std::vector<POINT> scaled;
            // Points lie on a 24-unit grid: 18 becomes 24 at size 32. Multiplying before dividing
            // keeps the precision.
            for (POINT pt : line) scaled.push_back(POINT{pt.x * size / 24, pt.y * size / 24});
            Polyline(dc, scaled.data(), static_cast<int>(scaled.size()));
        }
    };
}

ui::PicturePainter ReverseArrow(COLORREF color) {
    return [color](HDC dc, int size) {
        w32::Pen pen(CreatePen(PS_SOLID, std::max(2, size / 8), color));
        w32::Brush brush(CreateSolidBrush(color));
        w32::SelectObjectScope p(dc, pen.Get()), b(dc, brush.Get());
        const int m = size / 5;
        // GDI draws arcs counterclockwise by default, so this is the quarter from the right middle
        // up to the top centre, where the head points left. At size 24 it runs from (20,12) to
        // (12,4), with the tip at (8,4).
        Arc(dc, m, m, size - m, size - m, size - m, size / 2, size / 2, m);
        const POINT head[3] = {{size / 2 - size / 6, m}, {size / 2 + size / 8, m - size / 7}, {size / 2 + size / 8, m + size / 7}};
        Polygon(dc, head, 3);
    };
}

}  // namespace

// Message kinds index this list, so the order must match TMsgDlgType: mtWarning is 0 and
// mtConfirmation 3. mtCustom has no picture here.
void AddDialogKindIcons(ui::ImageList& list) {
    list.Add(L"warning", Triangle(RGB(255, 200, 0)));
    list.Add(L"error", Disc(RGB(210, 40, 40), L"\u00D7"));
    list.Add(L"info-blue", Disc(RGB(30, 110, 210), L"i"));
    list.Add(L"query-green", Disc(RGB(40, 150, 60), L"?"));
}

void AddDialogGlyphs(ui::ImageList& list) {
    list.Add(L"close", Strokes(RGB(90, 90, 90), {{{6, 6}, {18, 18}}, {{18, 6}, {6, 18}}}));
    list.Add(L"cancel", Strokes(RGB(200, 40, 40), {{{5, 5}, {19, 19}}, {{19, 5}, {5, 19}}}));
    list.Add(L"ok", Strokes(RGB(40, 150, 60), {{{4, 12}, {10, 18}, {20, 6}}}));
    list.Add(L"error", Strokes(RGB(210, 40, 40), {{{6, 6}, {18, 18}}, {{18, 6}, {6, 18}}}));
    list.Add(L"arrow-rev-green", ReverseArrow(RGB(40, 150, 60)));
}
