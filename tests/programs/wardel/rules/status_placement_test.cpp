// Where the status dialog opened from the notification-area icon appears for each taskbar edge:
// its bottom-right corner at the anchor, then kept inside the work area as every dialog is. (Under
// Wine the taskbar is always reported at the bottom, so the other edges are shown here.)
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "programs/wardel/ShowInfoDialog.h"
#include "suite/core/ui/WinUtils.h"

namespace {

TEST(StatusDialogPlacement, NearTheEndOfTheTaskbarInsideTheWorkArea) {
    struct Case {
        const char* what;
        int edge;
        RECT work;
        int dpi;
        POINT topLeft;
    } const cases[] = {
        // 300 x 200 pixels at 96 DPI, 50 pixels from the corner.
        {"bottom", ABE_BOTTOM, {0, 0, 1024, 728}, 96, {674, 478}},
        {"no taskbar", -1, {0, 0, 1024, 768}, 96, {674, 518}},
        {"right", ABE_RIGHT, {0, 0, 984, 768}, 96, {634, 518}},
        // Anchored to the bottom-left corner: the dialog would reach left of the area.
        {"left", ABE_LEFT, {40, 0, 1024, 768}, 96, {60, 518}},
        // Anchored beyond the top-right corner: kept inside, at that corner.
        {"top", ABE_TOP, {0, 40, 1024, 768}, 96, {704, 60}},
        // A second monitor to the right, at 144 DPI (450 x 300 pixels, 75 from the corner).
        {"bottom, second monitor", ABE_BOTTOM, {1024, 0, 2944, 1160}, 144, {2419, 785}},
        {"top, second monitor", ABE_TOP, {1024, 40, 2944, 1200}, 144, {2464, 70}},
    };
    for (const Case& c : cases) {
        const int w = MulDiv(300, c.dpi, 96), h = MulDiv(200, c.dpi, 96);
        const POINT anchor = StatusDialogAnchor(c.edge, c.work, MulDiv(50, c.dpi, 96));
        int x = anchor.x - w, y = anchor.y - h;
        FitRectIntoWorkArea(x, y, w, h, c.work, c.dpi);
        EXPECT_EQ(x, c.topLeft.x) << c.what;
        EXPECT_EQ(y, c.topLeft.y) << c.what;
        EXPECT_GE(x, c.work.left) << c.what;
        EXPECT_LE(x + w, c.work.right) << c.what;
        EXPECT_GE(y, c.work.top) << c.what;
        EXPECT_LE(y + h, c.work.bottom) << c.what;
    }
}

}  // namespace
