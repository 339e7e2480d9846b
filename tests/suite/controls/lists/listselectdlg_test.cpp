// The pop-up list under real windows: its size from the entries, the height limit, the integer
// a pick reports in a sorted list, closing when another window is activated, and the layout at
// 144 DPI (no scroll bar for a short list).
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/ui/Application.h"
#include "suite/controls/lists/ListSelectDlg.h"
#include "suite/core/ui/WinUtils.h"
#include "tests/support/Gui.h"

namespace {

class PopupList : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

// Reads the entries by position, in the order the list shows them, which is sorted unless
// SetSorted(false) was called.
std::vector<std::wstring> Texts(const TListSelectDialog& d) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < d.Count(); ++i) texts.push_back(d.GetItem(i));
    return texts;
}

// Keeps the message loop running until the window is hidden, because closing may need messages
// that are handled only after the click or the activation has returned.
void WaitHidden(TListSelectDialog& d) {
    ui::RunMessageLoop([&] { return !IsWindowVisible(d.Handle()); });
}

// Clicks a row as a mouse would. The row's rectangle is in client coordinates of the list box, as
// the mouse messages expect, and the small offset puts the point inside it. The up message has no
// button flag because the button is released by then.
void ClickRow(TListSelectDialog& d, int row) {
    RECT r{};
    SendMessageW(d.lbSelect.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM(r.left + 5, r.top + 3);
    SendMessageW(d.lbSelect.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(d.lbSelect.Handle(), WM_LBUTTONUP, 0, at);
}

TEST_F(PopupList, WidthFollowsTheWidestEntryOrTheMinimum) {
    TListSelectDialog d;
    d.AddList({L"Western European (Windows)", L"UTF-8"}, L"");
    // Measured with the list's own font, so the expected widths hold for whatever font is in use.
    const int w = GetMaxStringsWidth(Texts(d), d.lbSelect.FontHandle());
    // The minimum counts only if it leaves at least 12 pixels beside the widest entry; otherwise
    // the width is the text plus 22. With a text of 100 pixels, a minimum of 112 gives 112, while
    // 111 and 0 both give 122.
    for (const auto& [minWidth, expected] : {std::pair{w + 12, w + 12}, std::pair{w + 11, w + 22}, std::pair{0, w + 22}}) {
        d.MinWidth = minWidth;
        d.ShowList(POINT{100, 100}, 0);
        EXPECT_EQ(test::ClientSizeOf(d.Handle()).cx, expected);
        d.Hide();
    }
}

TEST_F(PopupList, HeightIsTheRowsOrTheLimit) {
    TListSelectDialog d;
    for (int i = 0; i < 40; ++i) d.Add(L"Entry " + std::to_wstring(100 + i));
    d.ShowList(POINT{100, 100}, 300);
    // Forty rows need more than the limit, so the height is the limit itself. The five rows below
    // stay under it and get just the height they need.
    EXPECT_EQ(test::ClientSizeOf(d.Handle()).cy, 300);
    d.Hide();
    d.Clear();
    for (int i = 0; i < 5; ++i) d.Add(L"Entry " + std::to_wstring(i));
    d.ShowList(POINT{100, 100}, 300);
    EXPECT_EQ(test::ClientSizeOf(d.Handle()).cy, 91);
    d.Hide();
    d.Clear();
    d.ShowList(POINT{100, 100}, 300);
    EXPECT_FALSE(IsWindowVisible(d.Handle())) << "an empty list is not shown";
}

TEST_F(PopupList, PickReportsTheStoredIntegerAndCloses) {
    TListSelectDialog d;
    d.Add(L"c");  // 0
    d.Add(L"a");  // 1
    d.Add(L"b");  // 2
    d.AddItem(L"z", 1252);
    // Add numbers the entries in the order they were added, while the list shows them sorted;
    // AddItem takes a number of its own.
    EXPECT_EQ(Texts(d), (std::vector<std::wstring>{L"a", L"b", L"c", L"z"}));
    int picked = -1;
    d.OnSelect = [&](int value) { picked = value; };
    d.ShowList(POINT{100, 100}, 0);
    ClickRow(d, 0);
    WaitHidden(d);
    // Row 0 shows "a", which was added second, so the pick reports 1 and not the row.
    EXPECT_EQ(picked, 1);
    d.ShowList(POINT{100, 100}, 0);
    ClickRow(d, 3);
    WaitHidden(d);
    EXPECT_EQ(picked, 1252);

    d.SetSorted(false);
    d.Add(L"b0");
    // Without sorting a new entry goes to the end; sorted, "b0" would stand at index 2, right
    // after "b".
    EXPECT_EQ(d.GetItem(4), L"b0");
}

TEST_F(PopupList, ActivatingAnotherWindowClosesItWithoutAPick) {
    ui::FormParams params;
    params.caption = L"Owner";
    ui::Form owner(params);
    owner.Show();
    TListSelectDialog d;
    d.Add(L"one");
    bool picked = false;
    d.OnSelect = [&](int) { picked = true; };
    d.ShowList(POINT{100, 100}, 0);
    EXPECT_TRUE(IsWindowVisible(d.Handle()));
    // The pop-up loses its activation to the owner and must hide without calling OnSelect.
    SetActiveWindow(owner.Handle());
    WaitHidden(d);
    EXPECT_FALSE(picked);
}

TEST_F(PopupList, ShortListAt144DpiShowsEveryRow) {
    TListSelectDialog d;
    RECT window{};
    GetWindowRect(d.Handle(), &window);
    // Simulates a move to a 144 DPI monitor. The window's present rectangle is passed as the
    // suggested one, so the message itself asks for no other place or size.
    SendMessageW(d.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&window));
    for (int i = 0; i < 5; ++i) d.Add(L"Entry " + std::to_wstring(i));
    d.ShowList(POINT{100, 100}, 0);
    EXPECT_EQ(d.RowHeight(), 26);
    // Five rows of 26 pixels and 9 pixels around them make 139.
    EXPECT_EQ(test::ClientSizeOf(d.Handle()).cy, 5 * 26 + 9);
    RECT last{};
    SendMessageW(d.lbSelect.Handle(), LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&last));
    // The last row must end inside the list box and the first must still be on top, so nothing is
    // cut off or scrolled away.
    EXPECT_LE(last.bottom, test::ClientSizeOf(d.lbSelect.Handle()).cy);
    EXPECT_EQ(SendMessageW(d.lbSelect.Handle(), LB_GETTOPINDEX, 0, 0), 0);
    d.Hide();
}

}  // namespace
