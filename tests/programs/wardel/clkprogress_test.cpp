// The countdown clock drawn into memory: the elapsed sector from 12 o'clock clockwise in the
// fore colour, the rest in the back colour, the colours swapped after each full turn.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "programs/wardel/ClkProgress.h"
#include "tests/support/Gui.h"

namespace {

constexpr COLORREF kFore = RGB(0, 128, 0);
constexpr COLORREF kBack = RGB(255, 255, 255);

struct ClockForm : ui::Form {
    ClockForm() : ui::Form(Params()) {
        clock.Create(*this, {.bounds = {10, 10, 31, 31}});
        clock.SetBarColor(kFore);
        clock.SetBackColor(kBack);
        clock.SetInterval(60);
    }
    static ui::FormParams Params() {
        ui::FormParams params;
        params.clientWidth = 80;
        params.clientHeight = 60;
        return params;
    }
    TClkProgress clock;
};

// The colour 8 pixels from the face's centre in the direction of `degrees` (0 = 12 o'clock).
COLORREF At(const test::Pixels& pixels, int degrees) {
    static const int dx[] = {6, 6, -6, -6}, dy[] = {-6, 6, 6, -6};  // 45, 135, 225, 315
    const int i = degrees / 90;
    return pixels.At(15 + dx[i], 15 + dy[i]);
}

TEST(ClkProgress, ShowsTheElapsedPartClockwiseFromTwelveAndSwapsColoursEachTurn) {
    ui::App().Initialize();
    ClockForm form;
    form.Show();
    struct Case {
        int position;
        COLORREF at45, at135, at225, at315;
    } cases[] = {
        {0, kBack, kBack, kBack, kBack},
        {15, kFore, kBack, kBack, kBack},  // a quarter: 12 to 3 o'clock
        {45, kFore, kFore, kFore, kBack},
        {60, kFore, kFore, kFore, kFore},  // a full turn starts the next one in swapped colours
        {15, kBack, kFore, kFore, kFore},
    };
    for (const Case& c : cases) {
        form.clock.SetPosition(c.position);
        const test::Pixels pixels = test::RenderWindow(form.clock.Handle());
        EXPECT_EQ(At(pixels, 45), c.at45) << c.position;
        EXPECT_EQ(At(pixels, 135), c.at135) << c.position;
        EXPECT_EQ(At(pixels, 225), c.at225) << c.position;
        EXPECT_EQ(At(pixels, 315), c.at315) << c.position;
    }
    EXPECT_EQ(form.clock.GetPosition(), 15);
    form.clock.Reset();
    EXPECT_EQ(At(test::RenderWindow(form.clock.Handle()), 45), kBack);
    form.Hide();
}

}  // namespace
