/*
 * Draws and animates the progress controls. The timer, or Nudge in its place, calls Step, which
 * only moves ProgressCurrent on and invalidates the window; the WM_PAINT that follows calls the
 * virtual Paint. The phase is wrapped during painting and not in Step, so Paint and BarRect change
 * state as well as reading it. TNewProgressBar replaces the stripes with a single rectangle from
 * BarRect, whose meaning of ProgressCurrent depends on the style.
 */
#include "suite/controls/progress/Prgrss.h"

#include "platform/ui/look/Palette.h"
#include "platform/win32/Handles.h"

namespace {

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    // BarRect may return a rectangle whose right edge lies left of its left edge, for instance
    // when Max = Min; nothing is drawn then.
    if (r.right <= r.left || r.bottom <= r.top) return;
    const w32::Brush brush(CreateSolidBrush(color));
    FillRect(dc, &r, brush.Get());
}

// A rectangle filled with `fill` and outlined with `pen`.
void FramedRect(HDC dc, const RECT& r, COLORREF fill, COLORREF pen) {
    const w32::Brush brush(CreateSolidBrush(fill));
    const w32::Pen outline(CreatePen(PS_SOLID, 1, pen));
    const HGDIOBJ oldBrush = SelectObject(dc, brush.Get());
    const HGDIOBJ oldPen = SelectObject(dc, outline.Get());
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old objects go back while the brush and the pen still exist, so the DC is not left
    // holding handles that end with this scope.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

}  // namespace

// --- TCustomProgress

TCustomProgress::~TCustomProgress() { DestroyHandle(); }

void TCustomProgress::Create(ui::Window& parent, const ProgressParams& params) {
    // The redraw styles invalidate the whole control on a size change, because stripes and bar are
    // computed from the full width and height.
    CreateControl(parent, ui::OwnWindowClass(L"SuiteProgress", CS_HREDRAW | CS_VREDRAW), 0, 0, L"",
                  ui::PlacementOf(params), false);
    timer_.OnTimer = [this] { Step(); };
}

// The timer runs only in psOn; psNudge leaves the stepping to the caller. StatusChanged is called
// after the new status is stored, so an override sees the new value.
void TCustomProgress::SetStatus(TProgressStatus status) {
    if (status == status_) return;
    status_ = status;
    timer_.SetEnabled(status_ == psOn);
    if (status_ == psNudge) nudgeCounter_ = 0;
    StatusChanged();
    Repaint();
}

void TCustomProgress::Nudge() {
    if (status_ != psNudge) return;
    // The interval serves as a count of calls here. With 10, ten calls only raise the counter and
    // the eleventh makes it 11 and steps.
    if (++nudgeCounter_ > interval_) {
        Step();
        nudgeCounter_ = 0;
    }
}

void TCustomProgress::Pause(bool paused) { timer_.SetEnabled(!paused); }

void TCustomProgress::SetBarColor(TColor color) {
    foreColor_ = color;
    Repaint();
}

void TCustomProgress::SetBackColor(TColor color) {
    backColor_ = color;
    Repaint();
}

void TCustomProgress::SetInterval(int ms) {
    // The timer and interval_ both start at 10, so skipping an equal value leaves them in
    // agreement.
    if (ms == interval_) return;
    interval_ = ms;
    timer_.SetInterval(static_cast<UINT>(ms));
}

void TCustomProgress::Step() {
    // The phase moves before OnIncrement runs, so the callback reads the new value. It is not
    // limited here and can grow while nothing is painted.
    ProgressCurrent += Increment;
    if (OnIncrement) OnIncrement();
    Repaint();
}

void TCustomProgress::Repaint() {
    // Setters may run before Create. InvalidateRect with a null window would redraw every window
    // on the desktop.
    if (Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

void TCustomProgress::Paint(HDC dc, int width, int height) {
    // The stripe test below divides by twice the height.
    if (height <= 0) return;
    // The pattern repeats every 2 * height pixels, so starting again at 0 continues the movement.
    if (ProgressCurrent >= 2 * height) ProgressCurrent = 0;
    const COLORREF bar = ColorToRGB(foreColor_);
    // The outline takes the canvas's pen, which is the bar colour from the second paint on.
    FramedRect(dc, {0, 0, width, height}, ColorToRGB(backColor_), painted_ ? bar : RGB(0, 0, 0));
    painted_ = true;
    const w32::Brush brush(CreateSolidBrush(bar));
    const w32::Pen pen(CreatePen(PS_SOLID, 1, bar));
    const HGDIOBJ oldBrush = SelectObject(dc, brush.Get());
    const HGDIOBJ oldPen = SelectObject(dc, pen.Get());
    // One stripe starts at each multiple of 2 * height. With height 14 and phase 4, i = 28 gives x
    // = 32: the top edge runs from 18 to 32 and the bottom edge from 4 to 18. Going on to width +
    // height fills the lower right corner, which slanted stripes reach last.
    for (int i = 0; i <= width + height; ++i) {
        if (i % (2 * height) != 0) continue;
        const int x = i + ProgressCurrent;
        const POINT p[4] = {{x - height, 1}, {x, 1}, {x - height, height - 1}, {x - 2 * height, height - 1}};
        Polygon(dc, p, 4);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

bool TCustomProgress::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_ERASEBKGND:
            // Reports the background as erased, since Paint covers the whole area; a separate
            // erase would flicker.
            result = 1;
            return true;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(Handle(), &ps);
            RECT r{};
            GetClientRect(Handle(), &r);
            // Drawn off screen first: the animation repaints ten times a second.
            const HDC mem = CreateCompatibleDC(dc);
            // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one
            // compatible with it would lose the colours.
            const HBITMAP bmp = CreateCompatibleBitmap(dc, r.right, r.bottom);
            const HGDIOBJ old = SelectObject(mem, bmp);
            Paint(mem, r.right, r.bottom);
            BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
            // A bitmap cannot be deleted while it is selected into a DC.
            SelectObject(mem, old);
            DeleteObject(bmp);
            DeleteDC(mem);
            EndPaint(Handle(), &ps);
            result = 0;
            return true;
        }
        case WM_PRINTCLIENT: {
            RECT r{};
            GetClientRect(Handle(), &r);
            // The sender supplies the DC in wParam, so there is no BeginPaint and no buffer.
            Paint(reinterpret_cast<HDC>(wp), r.right, r.bottom);
            result = 0;
            return true;
        }
        default:
            (void)lp;
            return false;
    }
}

// --- TNewProgressBar

void TNewProgressBar::Create(ui::Window& parent, const ProgressParams& params) {
    TCustomProgress::Create(parent, params);
    foreColor_ = RGB(0, 112, 160);
    backColor_ = clBtnFace;
    Reset();
}

void TNewProgressBar::Reset() {
    if (style_ == npsNormal) {
        pos_ = 0;
        SetStatus(psOff);
    } else {
        // Does nothing when the animation already runs, hence the Repaint at the end.
        SetStatus(psOn);
        if (style_ == npsReverse) {
            ProgressCurrent = 0;
            barFwd_ = true;
        } else {
            ProgressCurrent = barWidth_ / 10;
        }
    }
    Repaint();
}

void TNewProgressBar::SetStyle(TNewProgressBarStyle style) {
    if (style == style_) return;
    style_ = style;
    Reset();
}

void TNewProgressBar::Colors(COLORREF& back, COLORREF& bar) const {
    if (IsNativeStyle()) {
        back = ColorToRGB(backColor_);
        bar = ColorToRGB(foreColor_);
    } else {
        back = ColorToRGB(GetStyleColorDef(scPanel, backColor_));
        TColor styledBar = GetStyleColorDef(scComboBox, foreColor_);
        // A styled bar colour too close to the panel colour would be hard to see, so the system
        // colour takes over.
        if (ColorDistance(back, styledBar) < 50) styledBar = GetStyledSystemColor(foreColor_);
        bar = ColorToRGB(styledBar);
    }
    // Overrides the background of both branches; a colour from SetBackColor shows only with
    // transparency off.
    if (trans_) back = ColorToRGB(GetStyledSystemColor(clBtnFace));
}

RECT TNewProgressBar::BarRect(int width, int height) {
    // The inset is the one-pixel frame plus the border. For a low control it shrinks: border 4
    // gives 5, but at height 8 it becomes 3 and rows 3 and 4 remain.
    int a = border_ + 1;
    if (height / 2 < a) a = height / 2 - 1;
    switch (style_) {
        case npsNormal: {
            // MulDiv gives -1 for Max = Min: no bar.
            const int w = MulDiv(pos_ - min_, width - 2 * a, max_ - min_);
            // At width 151 and inset 2, position 20 of 0 to 100 gives 147 * 20 / 100, rounded to
            // 29, so the bar runs from 2 to 31.
            return {a, a, a + w, height - a};
        }
        case npsReverse: {
            // The phase is the distance from the side where the run began. At width 151 and bar
            // width 50 the limit is 99: phase 98 puts the left edge at 100, then phase 100 becomes
            // 0, the direction flips and the block starts back from 99.
            if (ProgressCurrent >= width - barWidth_ - 2) {
                ProgressCurrent = 0;
                barFwd_ = !barFwd_;
            }
            const int left = barFwd_ ? a + ProgressCurrent : width - barWidth_ - a - ProgressCurrent;
            return {left, a, left + barWidth_, height - a};
        }
        default: {
            // The phase is the block's right edge before clipping, so the block slides in on the
            // left and out on the right. At width 151 and bar width 50 it goes from 5, drawn as 2
            // to 5, up to 195, drawn as 145 to 149, and then starts again at 5.
            if (ProgressCurrent >= width + barWidth_ - barWidth_ / 10) ProgressCurrent = barWidth_ / 10;
            const int left = ProgressCurrent - barWidth_ >= 2 ? ProgressCurrent - barWidth_ : a;
            const int right = ProgressCurrent < width - a ? ProgressCurrent : width - a;
            return {left, a, right, height - a};
        }
    }
}

void TNewProgressBar::Paint(HDC dc, int width, int height) {
    COLORREF back = 0, bar = 0;
    Colors(back, bar);
    FramedRect(dc, {0, 0, width, height}, back, ColorToRGB(GetStyledSystemColor(clBtnShadow)));
    // The highlight covers the right and bottom lines of the frame while the shadow colour stays
    // at the top and left, which makes the bar look sunken.
    if (!flat_) {
        const w32::Pen pen(CreatePen(PS_SOLID, 1, ColorToRGB(GetStyledSystemColor(clBtnHighlight))));
        const HGDIOBJ old = SelectObject(dc, pen.Get());
        MoveToEx(dc, width - 1, 0, nullptr);
        LineTo(dc, width - 1, height - 1);
        LineTo(dc, 0, height - 1);
        SelectObject(dc, old);
    }
    FillSolid(dc, BarRect(width, height), bar);
}
