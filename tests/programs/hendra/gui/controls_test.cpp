// The main window's own controls on a real form: the folder tree that keeps several selected
// folders in the order they were picked, the file list sorted by its column headers, and a
// group box whose inside is painted although the form clips its children.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/look/Palette.h"
#include "platform/ui/windows/Form.h"
#include "programs/hendra/HnHelpers.h"
#include "programs/hendra/main/FileListView.h"
#include "programs/hendra/main/MultiSelectTree.h"
#include "tests/support/Gui.h"

namespace {

class HendraControls : public testing::Test {
protected:
    void SetUp() override {
        ui::App().Initialize();
        form.Show();
    }
    ui::Form form{{.caption = L"Controls", .clientWidth = 500, .clientHeight = 400}};
};

// A click on an item's label, as the mouse gives it (with Ctrl held or not).
void ClickItem(TMultiSelectTree& tree, HTREEITEM item, bool ctrl) {
    RECT r{};
    TreeView_GetItemRect(tree.Handle(), item, &r, TRUE);
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(tree.Handle(), WM_LBUTTONDOWN, MK_LBUTTON | (ctrl ? MK_CONTROL : 0), at);
    SendMessageW(tree.Handle(), WM_LBUTTONUP, 0, at);
}

bool Shown(TMultiSelectTree& tree, HTREEITEM item) {
    return (TreeView_GetItemState(tree.Handle(), item, TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

TEST_F(HendraControls, TreeKeepsSeveralFoldersInTheOrderPicked) {
    TMultiSelectTree tree;
    tree.Create(form, {.bounds = {10, 10, 200, 200}});
    HTREEITEM device = tree.Add(TVI_ROOT, L"Phone", 0);
    HTREEITEM card = tree.Add(device, L"Card", 1);
    HTREEITEM a = tree.Add(card, L"A", 2);
    HTREEITEM b = tree.Add(card, L"B", 3);
    tree.Expand(device);
    tree.Expand(card);
    int clicks = 0;
    tree.OnClick = [&] { ++clicks; };

    ClickItem(tree, b, false);
    ClickItem(tree, a, true);
    ClickItem(tree, card, true);
    EXPECT_EQ(tree.Selection(), (std::vector<HTREEITEM>{b, a, card}));
    EXPECT_TRUE(Shown(tree, a) && Shown(tree, b) && Shown(tree, card));
    EXPECT_FALSE(Shown(tree, device));
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(tree.FocusedItem(), card);

    // Ctrl+click on a selected folder takes it out; the others keep their order.
    ClickItem(tree, a, true);
    EXPECT_EQ(tree.Selection(), (std::vector<HTREEITEM>{b, card}));
    EXPECT_FALSE(Shown(tree, a));

    // Moving the caret changes no selection; Ctrl+Space adds the item there.
    tree.Select(device);
    EXPECT_EQ(tree.FocusedItem(), device);
    EXPECT_FALSE(Shown(tree, device));
    EXPECT_EQ(tree.Selection(), (std::vector<HTREEITEM>{b, card}));
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(tree.Handle(), WM_KEYDOWN, VK_SPACE, 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(tree.Selection(), (std::vector<HTREEITEM>{b, card, device}));
    int spaces = 0;
    tree.OnSpace = [&] { ++spaces; };
    SendMessageW(tree.Handle(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(spaces, 1);
    EXPECT_EQ(tree.Selection().size(), 3u);

    // A plain click starts a new selection.
    ClickItem(tree, a, false);
    EXPECT_EQ(tree.Selection(), (std::vector<HTREEITEM>{a}));
    EXPECT_FALSE(Shown(tree, b) || Shown(tree, card) || Shown(tree, device));
}

std::vector<std::wstring> Names(TFileListView& list) {
    std::vector<std::wstring> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list.Cell(i, 0));
    return names;
}


// The folders picked for the backup stay marked in the highlight colour when another control
// has the focus, not in the face colour that is barely apart from the tree's white.
TEST_F(HendraControls, PickedFoldersKeepTheHighlightWithoutTheFocus) {
    TMultiSelectTree tree;
    tree.Create(form, {.bounds = {10, 10, 200, 200}});
    ui::Edit other(form, {.bounds = {220, 10, 100, 22}});
    HTREEITEM device = tree.Add(TVI_ROOT, L"Phone", 0);
    HTREEITEM a = tree.Add(device, L"Alpha", 1);
    HTREEITEM b = tree.Add(device, L"Beta", 2);
    tree.Expand(device);
    ClickItem(tree, a, false);
    ClickItem(tree, b, true);
    other.SetFocus();
    test::PumpMessages();
    const test::Pixels pixels = test::ScreenPixels(tree.Handle());
    RECT window{}, client{};
    GetWindowRect(tree.Handle(), &window);
    POINT origin{0, 0};
    ClientToScreen(tree.Handle(), &origin);
    for (HTREEITEM item : {a, b}) {
        TreeView_GetItemRect(tree.Handle(), item, &client, TRUE);
        OffsetRect(&client, origin.x - window.left, origin.y - window.top);
        EXPECT_TRUE(pixels.Contains(client, GetSysColor(COLOR_HIGHLIGHT)));
    }
}
TEST_F(HendraControls, FileListSortsByTheClickedColumn) {
    TFileListView list;
    list.Create(form, {.bounds = {10, 10, 400, 200}, .columns = {{L"Filename", 150}, {L"Date", 120}, {L"Size", 70}}});
    // Dates and sizes in the texts the window shows (the suite's formats, the locale's separator).
    auto row = [&](const wchar_t* name, int day, std::int64_t size) {
        list.Add({name, rtl::DateTimeToStr(rtl::EncodeDate(2026, 1, day) + 10.0 / 24), FormatFileSize(size, false)});
    };
    row(L"b.jpg", 2, 2048);
    row(L"A.txt", 3, 1572864);
    row(L"c.dat", 1, 100);
    list.Sort();
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"A.txt", L"b.jpg", L"c.dat"}));
    struct Click {
        int column;
        std::vector<std::wstring> order;
        bool descending;
    };
    const Click clicks[] = {
        {2, {L"A.txt", L"b.jpg", L"c.dat"}, true},   // Size first: largest first
        {2, {L"c.dat", L"b.jpg", L"A.txt"}, false},  // again: smallest first
        {0, {L"A.txt", L"b.jpg", L"c.dat"}, false},  // Filename: A to Z, without case
        {1, {L"A.txt", L"b.jpg", L"c.dat"}, true},   // Date: newest first
    };
    for (const Click& click : clicks) {
        list.ColumnClick(click.column);
        EXPECT_EQ(Names(list), click.order) << click.column;
        EXPECT_EQ(list.Descending(), click.descending) << click.column;
    }
}

TEST_F(HendraControls, GroupBoxInsideIsPaintedWithTheFormColour) {
    ui::GroupBox group(form, {.bounds = {10, 10, 200, 120}, .caption = L"File processing"});
    ui::CheckBox inside(group, {.bounds = {10, 20, 120, 20}, .caption = L"Compress files"});
    const test::Pixels pixels = test::RenderWindow(group.Handle());
    EXPECT_EQ(pixels.At(pixels.Width() / 2, pixels.Height() - 20), ui::CurrentPalette().face);
}

}  // namespace
