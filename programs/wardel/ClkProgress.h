#pragma once
// A clock face showing the elapsed part of an interval: the elapsed sector from 12 o'clock
// clockwise in the fore colour, the rest in the back colour. Each full turn swaps the colours.
#include "suite/controls/progress/Prgrss.h"

class TClkProgress final : public TCustomProgress {
public:
    // 26 x 26 pixels unless the bounds say otherwise; black on white, flat.
    void Create(ui::Window& parent, const ProgressParams& params);

    bool Flat() const noexcept { return flat_; }
    void SetFlat(bool flat);
    // The length of one turn in the caller's units.
    int Interval() const noexcept { return interval_; }
    void SetInterval(int interval) { interval_ = interval; }
    int GetPosition() const;
    void SetPosition(int value);
    // Back to 12 o'clock with the first colours.
    void Reset();

    void Paint(HDC dc, int width, int height) override;

private:
    int interval_ = 100;
    int angle_ = 0;  // degrees elapsed
    bool toggle_ = true;
    bool flat_ = true;
};
