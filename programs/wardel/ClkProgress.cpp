/*
 * Draws a round clock whose hand is kept as an angle in degrees. SetPosition turns the caller's
 * units into that angle through the interval and GetPosition turns it back, so the interval has to
 * be set first. Paint draws from the angle and the colour toggle, and is also where a full turn is
 * closed: it sets the angle to zero and swaps the colours.
 */
#include "programs/wardel/ClkProgress.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/win32/Handles.h"
#include "suite/core/ui/StyleUtils.h"

void TClkProgress::Create(ui::Window& parent, const ProgressParams& params) {
    ProgressParams p = params;
    // Exactly 150 by 14 is replaced by a square; any other size is kept.
    if (p.bounds.width == 150 && p.bounds.height == 14) {
        p.bounds.width = 26;
        p.bounds.height = 26;
    }
    TCustomProgress::Create(parent, p);
    foreColor_ = RGB(0, 0, 0);
    backColor_ = RGB(255, 255, 255);
}

void TClkProgress::SetFlat(bool flat) {
    flat_ = flat;
    Repaint();
}

int TClkProgress::GetPosition() const { return interval_ > 0 ? MulDiv(angle_, interval_, 360) : 0; }

// MulDiv rounds to the nearest degree: with interval 100, 33 gives 119 degrees, and GetPosition
// turns 119 back into 33. A step within the same degree repaints nothing.
void TClkProgress::SetPosition(int value) {
    const int angle = interval_ > 0 ? MulDiv(value, 360, interval_) : 0;
    if (angle == angle_) return;
    angle_ = angle;
    Repaint();
}

void TClkProgress::Reset() {
    angle_ = 0;
    toggle_ = true;
    Repaint();
}

void TClkProgress::Paint(HDC dc, int /*width*/, int height) {
    const int H = height;
    // A turn ends only when painted, and the excess is dropped: 450 degrees becomes 0, not 90.
    if (angle_ >= 360) {
        angle_ = 0;
        toggle_ = !toggle_;
    }
    // The corners show the form behind the round clock, in the style in use.
    const COLORREF face = ColorToRGB(GetStyledSystemColor(clBtnFace));
    const COLORREF shadow = ColorToRGB(GetStyledSystemColor(clBtnShadow));
    {
        RECT all{0, 0, H, H};
        w32::Brush parent(CreateSolidBrush(face));
        FillRect(dc, &all, parent.Get());
    }
    auto ellipse = [dc](COLORREF pen, COLORREF brush, int l, int t, int r, int b) {
        w32::Pen p(CreatePen(PS_SOLID, 1, pen));
        w32::Brush br(CreateSolidBrush(brush));
        const HGDIOBJ oldPen = SelectObject(dc, p.Get());
        const HGDIOBJ oldBrush = SelectObject(dc, br.Get());
        Ellipse(dc, l, t, r, b);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    };
    if (flat_) {
        ellipse(shadow, face, 0, 0, H, H);
    } else {
        ellipse(shadow, shadow, 0, 0, H - 1, H - 1);
        const COLORREF light = ColorToRGB(GetStyledSystemColor(clBtnHighlight));
        ellipse(light, light, 1, 1, H, H);
    }
    int h = H - 1;
    if (h % 2 == 0) --h;  // odd, so the face has a centre pixel
    const COLORREF fore = ColorToRGB(foreColor_), back = ColorToRGB(backColor_);
    // The whole disc gets the elapsed colour first; the pie below then covers the part still to
    // come.
    if (angle_ > 0) ellipse(face, toggle_ ? fore : back, 1, 1, h, h);
    const int r = (h - 1) / 2;
    const double a = angle_ * std::numbers::pi / 180.0;
    // For a height of 26, h is 25 and r is 12, so 90 degrees puts the hand at 24, 12.
    const int x = std::clamp(r + static_cast<int>(std::lround(r * std::sin(a))), 1, h);
    const int y = std::clamp(r - static_cast<int>(std::lround(r * std::cos(a))), 1, h);
    // Counter-clockwise from 12 o'clock to the hand: the part not yet elapsed.
    w32::Pen pen(CreatePen(PS_SOLID, 1, face));
    w32::Brush brush(CreateSolidBrush(toggle_ ? back : fore));
    const HGDIOBJ oldPen = SelectObject(dc, pen.Get());
    const HGDIOBJ oldBrush = SelectObject(dc, brush.Get());
    Pie(dc, 1, 1, h, h, r, 1, x, y);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}
