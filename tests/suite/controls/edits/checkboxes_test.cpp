// The check-box combo and the check group box under real windows: texts and hints from the
// checked items, the default item, bit sets, toggling in the open list with real mouse clicks
// and the space bar while the list stays open, one subclass per list window, and the group
// box's check box enabling its contents.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/edits/CheckBoxes.h"
#include "tests/support/Gui.h"

namespace {

// Drives a check-box combo and a check group box inside a live form and compares what they show
// with the state they report. The fixture initialises the application before each test, and Params
// supplies a form at a fixed place with room for the controls. Checks are set from code, by window
// messages or by real mouse clicks, and then read back through the controls' own getters. The form
// is declared before its controls in each test, so they are destroyed before it.
class CheckControls : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
    ui::FormParams Params() {
        ui::FormParams p;
        p.caption = L"Check";
        p.clientWidth = 300;
        p.clientHeight = 250;
        p.position = ui::Position::Designed;
        p.left = 50;
        p.top = 50;
        return p;
    }
};

// The part before the bar is the long form for the hint, the part after it the short form for the
// closed combo.
const wchar_t* const kDays[] = {L"Monday|Mo", L"Tuesday|Tu", L"Wednesday|We", L"Thursday|Th",
                                L"Friday|Fr", L"Saturday|Sa", L"Sunday|Su"};

// Adds the days unchecked and in order, so index 0 is Monday, 6 is Sunday and the next item added
// gets index 7.
void AddDays(TCheckComboBox& combo) {
    for (const wchar_t* day : kDays) combo.AddChecked(day, false);
}

TEST_F(CheckControls, ClosedComboShowsShortFormsAndHintShowsLongForms) {
    ui::Form form(Params());
    TCheckComboBox combo;
    combo.Create(form, {.bounds = {10, 10, 200, 21}});
    AddDays(combo);
    // Without a bar the one text serves as both long and short form.
    combo.AddChecked(L"Holiday", false);
    combo.SetHintPrefix(L"Days: ");
    combo.SetChecked(0, true);
    combo.SetChecked(1, true);
    combo.SetChecked(7, true);
    EXPECT_EQ(combo.ShownText(), L"Mo,Tu,Holiday");
    EXPECT_EQ(combo.Hint(), L"Days: Monday,Tuesday,Holiday");
    EXPECT_EQ(combo.CheckedCount(), 3);
    // A caption takes the place of the joined short forms although three items are still checked.
    combo.SetCaption(L"Several days");
    EXPECT_EQ(combo.ShownText(), L"Several days");
    EXPECT_FALSE(combo.IsChecked(99));
    combo.SetChecked(99, true);  // ignored
}

TEST_F(CheckControls, BitSetsAndTheDefaultItem) {
    ui::Form form(Params());
    TCheckComboBox combo;
    combo.Create(form, {.bounds = {10, 10, 200, 21}});
    AddDays(combo);
    // Bit n stands for item n, so bits 0 and 6 check Monday and Sunday.
    combo.SetSelected((1u << 0) | (1u << 6));
    EXPECT_EQ(combo.ShownText(), L"Mo,Su");
    // Brings the list to 40 items, of which 32 to 39 are checked. The mask reaches items 0 to 31,
    // so SetSelected(0) clears Monday and Sunday and leaves those eight.
    for (int i = 7; i < 40; ++i) combo.AddChecked(std::to_wstring(i), i >= 32);
    combo.SetSelected(0);
    EXPECT_TRUE(combo.IsChecked(39)) << "items beyond 32 keep their state";
    EXPECT_EQ(combo.SelectedIndexes().count(), 8u);

    combo.SetDefaultIndex(0);
    combo.CheckAll(false);
    // Sends the form the notification that a closing list produces, without opening one. Nothing
    // is checked at that moment, so the default item 0 gets checked.
    SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(combo.Id(), CBN_CLOSEUP), reinterpret_cast<LPARAM>(combo.Handle()));
    EXPECT_TRUE(combo.IsChecked(0));
    EXPECT_EQ(combo.CheckedCount(), 1);
}

TEST_F(CheckControls, OpenListTogglesWithClicksAndSpaceAndStaysOpen) {
    ui::Form form(Params());
    TCheckComboBox combo;
    combo.Create(form, {.bounds = {10, 10, 200, 21}});
    AddDays(combo);
    int clicks = 0;
    combo.OnCheckClick = [&] { ++clicks; };
    form.Show();
    combo.SetFocus();
    SendMessageW(combo.Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    test::PumpMessages();
    // Stops here if there is no list window, since the steps below send messages to its handle.
    ASSERT_TRUE(combo.ListHandle());
    ASSERT_TRUE(SendMessageW(combo.Handle(), CB_GETDROPPEDSTATE, 0, 0));
    RECT item{};
    // The rectangle is in the list's client coordinates, while a real click needs screen
    // coordinates, hence the conversion below.
    SendMessageW(combo.ListHandle(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    POINT at{item.left + 30, (item.top + item.bottom) / 2};
    ClientToScreen(combo.ListHandle(), &at);
    test::RealClick(at);
    EXPECT_TRUE(combo.IsChecked(2));
    EXPECT_TRUE(SendMessageW(combo.Handle(), CB_GETDROPPEDSTATE, 0, 0)) << "the list stays open";
    test::RealClick(at);
    EXPECT_FALSE(combo.IsChecked(2));
    EXPECT_TRUE(SendMessageW(combo.Handle(), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(SendMessageW(combo.ListHandle(), LB_GETCURSEL, 0, 0), -1);

    // The space bar toggles the list's current item.
    SendMessageW(combo.ListHandle(), WM_CHAR, L' ', 0);
    const int current = static_cast<int>(SendMessageW(combo.Handle(), CB_GETCURSEL, 0, 0));
    (void)current;
    // The space bar reports through the same callback as a click, taking the count from 2 to 3.
    EXPECT_EQ(clicks, 3);

    // Shown again: the same list window is not subclassed a second time, so a click still
    // toggles once.
    combo.Init();
    combo.Init();
    // The state is read, not assumed, because the space bar may have changed an item. A handler
    // attached twice would toggle twice and leave this value as it was.
    const bool before = combo.IsChecked(2);
    test::RealClick(at);
    EXPECT_NE(combo.IsChecked(2), before);
    SendMessageW(combo.Handle(), CB_SHOWDROPDOWN, FALSE, 0);
    test::PumpMessages();
    form.Hide();
}

TEST_F(CheckControls, GroupBoxTickEnablesItsControlsButNeverItsCheckBox) {
    ui::Form form(Params());
    TCheckGroupBox box;
    box.Create(form, {.bounds = {10, 10, 250, 120}, .caption = L"Encryption"});
    ui::Edit unnamed;
    unnamed.Create(box, {.bounds = {10, 30, 100, 21}});
    ui::CheckBox option;
    option.Create(box, {.bounds = {10, 60, 100, 19}, .caption = L"Option"});
    // The edit and the option were created after the box, so its unchecked state is passed on to
    // them here.
    box.UpdateChildren();
    EXPECT_FALSE(unnamed.Enabled());
    EXPECT_FALSE(option.Enabled());
    // If the box disabled its own check box too, the user could not tick it again.
    EXPECT_TRUE(box.CheckBox.Enabled());
    box.SetChecked(true);
    EXPECT_TRUE(unnamed.Enabled());
    EXPECT_TRUE(option.Enabled());
    int clicks = 0;
    box.OnCheckClick = [&] { ++clicks; };
    // BM_CLICK acts like a user's click: it clears the tick set above, disables the contents and
    // fires the callback once.
    SendMessageW(box.CheckBox.Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(box.Checked());
    EXPECT_FALSE(unnamed.Enabled());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box.Caption(), L"Encryption");
    // The check box must be wider than its text alone to leave room for the tick mark.
    EXPECT_GT(box.CheckBox.Width(), ui::MeasureText(box.FontHandle(), L"Encryption").cx);
}

}  // namespace
