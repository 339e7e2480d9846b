// The check list box under real windows: real mouse clicks on an entry's box toggle it while a
// click on its text only selects it, the space bar toggles the selected entry, exchanged and
// removed entries keep their checks, and the selected entry is painted in the given colours.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/edits/CheckListBox.h"
#include "tests/support/Gui.h"

namespace {

// Runs a check list box of three entries on a visible form and checks how clicks, keys and list
// changes affect its checks. SetUp fills the list and records each reported toggle in a vector, so
// a test can tell a user's toggle from a change made by code. The helpers turn an entry's index
// into a screen position for a real click and read the checks back in list order.
class CheckList : public testing::Test {
protected:
    void SetUp() override {
        ui::App().Initialize();
        ui::FormParams p;
        p.caption = L"Check list";
        p.clientWidth = 300;
        p.clientHeight = 200;
        p.position = ui::Position::Designed;
        p.left = 40;
        p.top = 40;
        form = std::make_unique<ui::Form>(p);
        list.Create(*form, {.bounds = {10, 10, 280, 150}});
        list.OnClickCheck = [this](int index) { toggled.push_back(index); };
        // Character 9 is the letter after the second backslash, so a and c start checked and b
        // does not: true, false, true.
        for (const wchar_t* name : {L"C:\\Tasks\\a.buj", L"C:\\Tasks\\b.buj", L"C:\\Tasks\\c.buj"})
            list.AddChecked(name, name[9] != L'b');
        form->Show();
        test::PumpMessages();
    }
    // Destroys the form while the list and the vector its callback writes to still exist. Left to
    // member destruction, both would go before the form, because they are declared after it.
    void TearDown() override { form.reset(); }

    RECT ItemRect(int index) {
        RECT r{};
        SendMessageW(list.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    void RealClick(int index, bool onBox) {
        const RECT item = ItemRect(index);
        const RECT box = list.CheckRect(item);
        // Aims at the middle of the box, or 60 pixels right of it to hit the text.
        POINT pt{onBox ? (box.left + box.right) / 2 : box.right + 60, (item.top + item.bottom) / 2};
        ClientToScreen(list.Handle(), &pt);
        test::RealClick(pt);
    }
    std::vector<bool> Checks() {
        std::vector<bool> checks;
        for (int i = 0; i < list.Count(); ++i) checks.push_back(list.IsChecked(i));
        return checks;
    }

    std::unique_ptr<ui::Form> form;
    TCheckListBox list;
    std::vector<int> toggled;
};

TEST_F(CheckList, AClickOnTheBoxTogglesAndAClickOnTheTextOnlySelects) {
    RealClick(1, false);
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, true}));
    RealClick(2, true);
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false}));
    // Exactly one report, for entry 2: the earlier click on the text of entry 1 made none.
    EXPECT_EQ(toggled, std::vector<int>{2});
}

TEST_F(CheckList, TheSpaceBarTogglesTheSelectedEntry) {
    list.SetItemIndex(1);
    list.SetFocus();
    test::PressKey(list.Handle(), VK_SPACE);
    test::PumpMessages();
    EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(toggled, std::vector<int>{1});
}

TEST_F(CheckList, EntriesKeepTheirChecksWhenExchangedOrRemovedAround) {
    list.SetItemIndex(0);
    // Texts and checks change places together, so true, false, true becomes false, true, true. The
    // selection belongs to the position and stays at 0.
    list.Exchange(0, 1);
    EXPECT_EQ(list.Item(0), L"C:\\Tasks\\b.buj");
    EXPECT_EQ(list.Item(1), L"C:\\Tasks\\a.buj");
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(list.ItemIndex(), 0);
    // Removes b, which now stands first; a and c move up with their checks.
    list.Delete(0);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, true}));
    // Changes made by code do not call OnClickCheck.
    EXPECT_TRUE(toggled.empty());
}

TEST_F(CheckList, TheSelectedEntryIsPaintedInTheGivenColours) {
    list.SelectedBack = RGB(0xA6, 0xCA, 0xF0);
    list.SelectedText = RGB(0, 0, 0x80);
    list.SetItemIndex(2);
    test::PumpMessages();
    const test::Pixels pixels = test::RenderWindow(list.Handle());
    // Entry 0 is the counter-check: the colour must appear in the selected row and not in this
    // one.
    const RECT selected = ItemRect(2), other = ItemRect(0);
    EXPECT_TRUE(pixels.Contains(selected, RGB(0xA6, 0xCA, 0xF0)));
    EXPECT_FALSE(pixels.Contains(other, RGB(0xA6, 0xCA, 0xF0)));
}

}  // namespace
