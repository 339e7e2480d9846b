/*
 * Drives speed buttons by calling their mouse and keyboard methods directly, without window
 * messages, and then looks at their state, their events and their pixels. The fixture adds buttons
 * side by side to one form, where those with the same group index act on each other. Painting goes
 * to a magenta canvas, so a pixel that is still magenta was left transparent. The active style is
 * shared by the process and is put back after each test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxSpeedButton.h"
#include "suite/core/ui/StyleUtils.h"
#include "tests/suite/controls/PixelCanvas.h"

namespace {

// The buttons' parent: a form that is not shown unless a test shows it.
class Panel : public ui::Form {
public:
    Panel() : ui::Form({.caption = L"Speed buttons", .clientWidth = 200, .clientHeight = 60}) {}
};

// Owns the form and the buttons on it. Tests hold references to the buttons, which stay valid
// until the fixture ends.
class SpeedButtons : public ::testing::Test {
protected:
    SpeedButtons() { ui::App().Initialize(); }
    ~SpeedButtons() override {
        SetActiveStyle(NativeStyleName);
        LightStyleName = DarkStyleName = StartStyleName;
    }
    // A button of 23 x 22 at the next free place of the panel.
    TNxSpeedButton& Add(NxSpeedButtonParams params = {}) {
        // Replaces any bounds the caller gave. The left edges are 5, 35, 65 and so on, which
        // leaves 7 pixels between buttons.
        params.bounds = {5 + 30 * static_cast<int>(buttons.size()), 5, 23, 22};
        buttons.push_back(std::make_unique<TNxSpeedButton>(parent, params));
        return *buttons.back();
    }
    PixelCanvas Paint(TNxSpeedButton& b, TButtonPaintMode mode) {
        PixelCanvas canvas(23, 22, RGB(255, 0, 255));
        b.Paint(canvas.Dc(), canvas.Rect(), mode);
        return canvas;
    }
    Panel parent;
    // Pointers rather than buttons, so that a growing vector does not move a button a test already
    // refers to. Declared after the parent, so the buttons are destroyed before their form.
    std::vector<std::unique_ptr<TNxSpeedButton>> buttons;
};

// A left click inside a 23 x 22 button.
void Press(TNxSpeedButton& b) {
    b.MouseDown(5, 5);
    b.MouseMove(6, 6);
    b.MouseUp(6, 6);
}

// SetDown has no effect without a group, and a press lasts only until the mouse button is
// released.
TEST_F(SpeedButtons, WithoutAGroupItNeverStaysDown) {
    TNxSpeedButton& b = Add();
    int clicks = 0;
    b.OnClick = [&] { ++clicks; };
    b.SetDown(true);
    EXPECT_FALSE(b.Down());
    b.MouseDown(5, 5);
    EXPECT_EQ(b.State(), bsDown);
    b.MouseUp(5, 22);  // y up to the height still counts as inside
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b.State(), bsUp);
    EXPECT_FALSE(b.Down());
}

// In a group, pressing one button raises the other. The one that is down can be raised by a second
// press only after AllowAllUp is set.
TEST_F(SpeedButtons, GroupIsExclusiveAndAllowAllUpLetsTheDownOneRise) {
    TNxSpeedButton &first = Add(), &second = Add(), &other = Add();
    first.SetGroupIndex(1);
    second.SetGroupIndex(1);
    other.SetGroupIndex(2);
    other.SetDown(true);

    Press(first);
    EXPECT_TRUE(first.Down());
    EXPECT_EQ(first.State(), bsExclusive);
    Press(second);
    EXPECT_TRUE(second.Down());
    EXPECT_FALSE(first.Down());
    EXPECT_EQ(first.State(), bsUp);
    EXPECT_TRUE(other.Down());  // another group is not touched

    Press(second);  // the down one pressed again stays down
    EXPECT_TRUE(second.Down());

    first.SetAllowAllUp(true);  // told to the group: the others take it over
    EXPECT_TRUE(second.AllowAllUp());
    Press(second);
    EXPECT_FALSE(second.Down());
    EXPECT_FALSE(first.Down());
}

// Dragging out shows the button as it was before the press, and dragging back in presses it again.
// For the grouped button that earlier state is down, so it returns to bsExclusive and not to bsUp.
TEST_F(SpeedButtons, ReleasingOutsideGivesNoClickAndRestoresTheState) {
    TNxSpeedButton &plain = Add(), &grouped = Add();
    int clicks = 0;
    plain.OnClick = grouped.OnClick = [&] { ++clicks; };
    plain.MouseDown(5, 5);
    plain.MouseMove(40, 5);
    EXPECT_EQ(plain.State(), bsUp);
    plain.MouseMove(5, 5);
    EXPECT_EQ(plain.State(), bsDown);
    plain.MouseUp(-1, 5);
    EXPECT_EQ(plain.State(), bsUp);

    grouped.SetGroupIndex(3);
    grouped.SetDown(true);
    grouped.MouseDown(5, 5);
    grouped.MouseMove(5, 40);
    grouped.MouseUp(5, 40);
    EXPECT_TRUE(grouped.Down());
    EXPECT_EQ(grouped.State(), bsExclusive);
    EXPECT_EQ(clicks, 0);
}

// OnDblClick needs a button that is already down; otherwise the second press is an ordinary one.
TEST_F(SpeedButtons, DoubleClickEventOnlyWhenDownAndAcceleratorClicks) {
    TNxSpeedButton& b = Add();
    int doubles = 0, clicks = 0;
    b.OnDblClick = [&] { ++doubles; };
    b.OnClick = [&] { ++clicks; };
    b.DoubleClick(5, 5);
    b.MouseUp(5, 5);
    EXPECT_EQ(doubles, 0);
    EXPECT_EQ(clicks, 1);  // the second press of a double click clicks too
    clicks = 0;
    b.SetGroupIndex(1);
    b.SetAllowAllUp(true);
    b.SetDown(true);
    b.DoubleClick(5, 5);
    EXPECT_EQ(doubles, 1);
    // Released outside, so this press adds no click and the one counted at the end can only come
    // from the accelerator.
    b.MouseUp(50, 50);

    b.SetCaption(L"&Browse");
    EXPECT_FALSE(b.DialogChar(L'b'));  // the form is not showing
    parent.Show();
    EXPECT_FALSE(b.DialogChar(L'x'));
    EXPECT_TRUE(b.DialogChar(L'b'));
    b.SetEnabled(false);
    EXPECT_FALSE(b.DialogChar(L'B'));
    b.SetEnabled(true);
    EXPECT_EQ(clicks, 1);
}

// Each property follows the action only as long as both hold the same value. The image goes from 2
// to 4 with the action, but once the button has its own 1, the action's 5 no longer reaches it.
TEST_F(SpeedButtons, FollowsItsActionWhileItAgreesWithIt) {
    TSpeedButtonAction action;
    action.SetImageIndex(2);
    TNxSpeedButton &a = Add(), &b = Add();
    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    a.SetAllowAllUp(true);
    a.SetAction(&action);
    EXPECT_EQ(a.ImageIndex(), 2);
    action.SetChecked(true);
    EXPECT_TRUE(a.Down());
    action.SetImageIndex(4);
    EXPECT_EQ(a.ImageIndex(), 4);
    a.SetImageIndex(1);  // no longer the action's image: the next change passes it by
    action.SetImageIndex(5);
    EXPECT_EQ(a.ImageIndex(), 1);

    b.SetDown(true);  // the group raises a, and a's action is unchecked
    EXPECT_FALSE(a.Down());
    EXPECT_FALSE(action.Checked());
    int executed = 0;
    action.OnExecute = [&] { ++executed; };
    // The button has no OnClick of its own here; the click runs the action, and just once.
    Press(a);
    EXPECT_EQ(executed, 1);
}

// A flat button without hover leaves even its corner untouched. The two points read are the first
// and last pixel of the 23 x 22 area, where a raised and a sunken edge have opposite colours.
TEST_F(SpeedButtons, FlatButtonShowsItsEdgeOnlyWhileHotOrDown) {
    TNxSpeedButton& b = Add();
    b.SetFlat(true);
    const COLORREF background = RGB(255, 0, 255);
    EXPECT_EQ(Paint(b, TButtonPaintMode::Classic).At(0, 0), background);  // transparent, no frame
    b.MouseEnter();
    EXPECT_TRUE(b.MouseInControl());
    const PixelCanvas hot = Paint(b, TButtonPaintMode::Classic);
    EXPECT_EQ(hot.At(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));  // raised: light above and left
    EXPECT_EQ(hot.At(22, 21), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(hot.At(11, 11), background);  // the face stays transparent
    b.MouseLeave();
    EXPECT_EQ(Paint(b, TButtonPaintMode::Classic).At(0, 0), background);

    // The mouse has left by now, so the edge below comes from the down state alone.
    b.SetGroupIndex(1);
    b.SetDown(true);
    const PixelCanvas down = Paint(b, TButtonPaintMode::Classic);
    EXPECT_EQ(down.At(0, 0), GetSysColor(COLOR_BTNSHADOW));  // sunken
    EXPECT_EQ(down.At(22, 21), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(SpeedButtons, ExclusiveButtonIsCheckedAndDisabledPaintsDisabled) {
    TNxSpeedButton& b = Add();
    // Opaque, so that the face is filled and its colour can be read.
    b.SetTransparent(false);
    b.SetGroupIndex(1);
    const PixelCanvas up = Paint(b, TButtonPaintMode::Classic);
    EXPECT_EQ(up.At(11, 11), GetSysColor(COLOR_BTNFACE));
    b.SetDown(true);
    const PixelCanvas down = Paint(b, TButtonPaintMode::Classic);
    EXPECT_NE(down.At(11, 11), down.At(12, 11));  // face and highlight alternate
    // The area is 14 x 14 = 196 pixels, of which an even pattern makes about 98 highlight; 40 is
    // well below that but more than an edge line would give.
    EXPECT_GT(down.Count({4, 4, 18, 18}, GetSysColor(COLOR_BTNHIGHLIGHT)), 40);

    b.SetEnabled(false);
    // The picture is not used: the state is read only after a paint, so the test promises nothing
    // about State() between SetEnabled and the next paint.
    Paint(b, TButtonPaintMode::Classic);
    EXPECT_EQ(b.State(), bsDisabled);
    b.SetEnabled(true);
    Paint(b, TButtonPaintMode::Classic);
    EXPECT_EQ(b.State(), bsExclusive);
}

// The centre pixel stands for the face, since the button has neither caption nor glyph. It is
// transparent at rest, then takes the hot colour, and the pressed colour wins while the mouse is
// still over it.
TEST_F(SpeedButtons, DarkStyleFillsHotAndPressedButtons) {
    SetDarkStyleName(DarkStyle);
    SetDarkMode(true);
    TNxSpeedButton& b = Add();
    b.SetFlat(true);
    EXPECT_EQ(Paint(b, CurrentButtonPaintMode()).At(11, 11), RGB(255, 0, 255));
    b.MouseEnter();
    EXPECT_EQ(Paint(b, CurrentButtonPaintMode()).At(11, 11), ColorToRGB(GetStyleColorDef(scButtonHot, clBtnFace)));
    b.MouseDown(5, 5);
    EXPECT_EQ(Paint(b, CurrentButtonPaintMode()).At(11, 11), ColorToRGB(GetStyleColorDef(scButtonPressed, clBtnFace)));
}

}  // namespace
