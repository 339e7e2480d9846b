#pragma once
// Progress display: a timer-animated control with stripes moving to the right, and the flat
// progress bar built on it that shows a position between a minimum and a maximum or, when the
// amount of work is unknown, a moving block.
#include <windows.h>

#include <functional>

#include "platform/ui/windows/Control.h"
#include "platform/ui/windows/Timer.h"
#include "suite/core/ui/StyleUtils.h"

enum TProgressStatus { psOn, psOff, psNudge };
enum TNewProgressBarStyle { npsNormal, npsReverse, npsContinuous };

struct ProgressParams {
    ui::Bounds bounds{0, 0, 150, 14};
    unsigned anchors = ui::kDefaultAnchors;
    ui::Align align = ui::Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
};

class TCustomProgress : public ui::Control {
public:
    TCustomProgress() = default;
    ~TCustomProgress() override;
    void Create(ui::Window& parent, const ProgressParams& params);

    void Start() { SetStatus(psOn); }
    void Stop() { SetStatus(psOff); }
    TProgressStatus Status() const noexcept { return status_; }
    void SetStatus(TProgressStatus status);
    // In psNudge: one animation step every Interval + 1 calls.
    void Nudge();
    // Stops or restarts the animation timer; the status stays.
    void Pause(bool paused);
    bool TimerRunning() const noexcept { return timer_.Enabled(); }

    TColor BarColor() const noexcept { return foreColor_; }
    void SetBarColor(TColor color);
    TColor BackColor() const noexcept { return backColor_; }
    void SetBackColor(TColor color);
    int Interval() const noexcept { return interval_; }
    void SetInterval(int ms);
    int Increment = 2;
    // The animation phase in pixels.
    int ProgressCurrent = 0;
    std::function<void()> OnIncrement;

    // One animation step: the phase moves on and the control repaints.
    void Step();
    // Draws the control into `dc` at its size.
    virtual void Paint(HDC dc, int width, int height);

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    virtual void StatusChanged() {}
    void Repaint();

    TColor foreColor_ = RGB(0, 0, 255);
    TColor backColor_ = RGB(255, 0, 0);

private:
    TProgressStatus status_ = psOff;
    ui::Timer timer_{10, false};
    int interval_ = 10;
    int nudgeCounter_ = 0;
    bool painted_ = false;
};

class TNewProgressBar : public TCustomProgress {
public:
    TNewProgressBar() = default;
    // A new bar: 151 x 11 pixels, bar colour RGB(0, 112, 160), background the button face.
    void Create(ui::Window& parent, const ProgressParams& params);

    // npsNormal: position 0 and stopped; the other styles start their animation.
    void Reset();
    TNewProgressBarStyle Style() const noexcept { return style_; }
    void SetStyle(TNewProgressBarStyle style);
    int BarWidth() const noexcept { return barWidth_; }
    void SetBarWidth(int value) { Change(barWidth_, value); }
    int Border() const noexcept { return border_; }
    void SetBorder(int value) { Change(border_, value); }
    int Min() const noexcept { return min_; }
    void SetMin(int value) { Change(min_, value); }
    int Max() const noexcept { return max_; }
    void SetMax(int value) { Change(max_, value); }
    int Position() const noexcept { return pos_; }
    void SetPosition(int value) { Change(pos_, value); }
    bool Flat() const noexcept { return flat_; }
    void SetFlat(bool value) { Change(flat_, value); }
    bool Transparent() const noexcept { return trans_; }
    void SetTransparent(bool value) { Change(trans_, value); }
    bool BarForward() const noexcept { return barFwd_; }

    void Paint(HDC dc, int width, int height) override;
    // The rectangle the bar fills at `width` x `height` (empty when nothing is filled).
    RECT BarRect(int width, int height);

private:
    template <typename T>
    void Change(T& field, T value) {
        if (field == value) return;
        field = value;
        Repaint();
    }
    void Colors(COLORREF& back, COLORREF& bar) const;

    int barWidth_ = 50;
    int border_ = 1;
    int pos_ = 0;
    int min_ = 0;
    int max_ = 100;
    bool barFwd_ = true;
    bool flat_ = true;
    bool trans_ = true;
    TNewProgressBarStyle style_ = npsNormal;
};
