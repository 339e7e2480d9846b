// The control wrappers on a real form: each reports its state and its events through its own
// object; owner drawing is reflected to the control that asked for it.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

// Every test gets a fixture object and so a fresh form. The form is a member and outlives the test
// body, which means that the controls declared in a body are destroyed before their parent.
class Controls : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
    ui::Form form{{.caption = L"Controls", .clientWidth = 500, .clientHeight = 400}};
};

TEST_F(Controls, OwnerDrawingIsReflectedToTheList) {
    // With items 20 pixels high, the first takes rows 0 to 19 and the second rows 20 to 39; the
    // rows 5 and 25 checked below lie inside one each.
    ui::ListBox list(form, {.bounds = {10, 10, 200, 100}, .items = {L"one", L"two"}, .ownerDraw = true, .itemHeight = 20});
    std::vector<UINT> drawn;
    list.OnDrawItem = [&](const DRAWITEMSTRUCT& item) {
        drawn.push_back(item.itemID);
        HBRUSH brush = CreateSolidBrush(item.itemID == 1 ? RGB(255, 0, 0) : RGB(0, 0, 255));
        FillRect(item.hDC, &item.rcItem, brush);
        DeleteObject(brush);
    };
    const test::Pixels pixels = test::RenderWindow(list.Handle());
    // Looks for the second item anywhere in the record, since an item may be drawn more than once
    // and in any order.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), 1u), drawn.end());
    RECT inner{};
    GetClientRect(list.Handle(), &inner);
    // The picture holds the whole window with its border while items are placed in the client
    // area, so the distance between the two corners is added to every point.
    POINT origin{0, 0};
    ClientToScreen(list.Handle(), &origin);
    RECT outer{};
    GetWindowRect(list.Handle(), &outer);
    const int dx = origin.x - outer.left, dy = origin.y - outer.top;
    EXPECT_EQ(pixels.At(dx + 5, dy + 5), RGB(0, 0, 255));
    EXPECT_EQ(pixels.At(dx + 5, dy + 25), RGB(255, 0, 0));
}

TEST_F(Controls, ContainersAndCommonControlsReportTheirState) {
    ui::RadioGroup group(form, {.bounds = {10, 10, 200, 90}, .caption = L"Mode", .items = {L"Copy", L"Move", L"Sync"}, .itemIndex = 0});
    int groupClicks = 0;
    group.OnClick = [&] { ++groupClicks; };
    // BM_CLICK makes the button notify its parent as a mouse click would, so this tests the way
    // from the inner button to the group's index and its single event.
    SendMessageW(group.Button(1).Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_EQ(groupClicks, 1);

    ui::PageControl pages(form, {.bounds = {220, 10, 260, 150}, .pages = {L"General", L"Advanced"}});
    ui::CheckBox onPage(pages.Page(1), {.bounds = {5, 5, 100, 20}, .caption = L"Verify"});
    int pageChanges = 0;
    pages.OnChange = [&] { ++pageChanges; };
    // TCM_SETCURSEL moves the selection without sending TCN_SELCHANGE. The test therefore sends
    // that notice to the form itself, as the tab control does after a user's click, and it is this
    // notice that switches the pages and raises OnChange.
    SendMessageW(pages.Handle(), TCM_SETCURSEL, 1, 0);
    NMHDR change{pages.Handle(), static_cast<UINT_PTR>(pages.Id()), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(form.Handle(), WM_NOTIFY, static_cast<WPARAM>(pages.Id()), reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(pageChanges, 1);
    EXPECT_EQ(pages.ActivePage(), 1);
    // The style bit is read because the form is not shown in this test: IsWindowVisible also looks
    // at the parents and would say no for both pages.
    EXPECT_TRUE(GetWindowLongW(pages.Page(1).Handle(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(GetWindowLongW(pages.Page(0).Handle(), GWL_STYLE) & WS_VISIBLE);
    // A click on a control inside a page reaches its own object through the page.
    bool verified = false;
    onPage.OnClick = [&] { verified = true; };
    SendMessageW(onPage.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(verified);

    ui::TreeView tree(form, {.bounds = {10, 170, 200, 120}});
    HTREEITEM root = tree.Add(TVI_ROOT, L"C:", 1);
    HTREEITEM child = tree.Add(root, L"Data", 2);
    int treeChanges = 0;
    tree.OnChange = [&] { ++treeChanges; };
    // A selection made by code raises the event as well, and exactly once, so a handler must
    // expect calls that do not come from the user.
    tree.Select(child);
    EXPECT_EQ(tree.Selected(), child);
    EXPECT_EQ(tree.ItemText(child), L"Data");
    EXPECT_EQ(tree.ItemData(child), 2);
    EXPECT_EQ(treeChanges, 1);

    ui::ListView view(form, {.bounds = {220, 170, 260, 120}, .columns = {{L"Name", 120}, {L"Size", 80}}});
    view.Add({L"a.txt", L"12"});
    view.Add({L"b.txt", L"34"});
    int viewChanges = 0;
    view.OnChange = [&] { ++viewChanges; };
    view.SetItemIndex(1);
    EXPECT_EQ(view.ItemIndex(), 1);
    EXPECT_EQ(view.Cell(1, 1), L"34");
    // One change of selection can send several item notices, for the focus and for the selected
    // state, so the exact count is left open.
    EXPECT_GT(viewChanges, 0);

    // A panel width of -1 stretches the panel to the right edge of the bar.
    ui::StatusBar status(form, {.panelWidths = {100, -1}});
    status.SetPanelText(1, L"Ready");
    EXPECT_EQ(status.PanelText(1), L"Ready");
    EXPECT_EQ(status.Top() + status.Height(), form.ClientSize().cy);

    ui::ProgressBar progress(form, {.bounds = {10, 300, 200, 16}, .max = 1000});
    progress.SetPosition(250);
    EXPECT_EQ(progress.Position(), 250);

    ui::ComboBox combo(form, {.bounds = {10, 330, 150, 20}, .items = {L"first", L"second"}, .itemIndex = 1});
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Item(0), L"first");
    ui::Memo memo(form, {.bounds = {220, 300, 260, 60}, .text = L"line 1\r\nline 2\r\n"});
    // The line break at the end closes the second line and does not add an empty third one.
    EXPECT_EQ(memo.Lines(), (std::vector<std::wstring>{L"line 1", L"line 2"}));
}

// A log is a read-only memo: typed into it with real keys, Tab and Shift+Tab move on, through
// the form's own loop, as from every other field.
TEST_F(Controls, TabLeavesAReadOnlyMemo) {
    // The order of creation is the Tab order, so the memo has to be made between the two buttons.
    ui::Button before(form, {.bounds = {10, 10, 75, 25}, .caption = L"Start"});
    ui::Memo log(form, {.bounds = {10, 45, 200, 80}, .text = L"copied a.jpg\r\ncopied b.jpg\r\n", .readOnly = true});
    ui::Button after(form, {.bounds = {10, 135, 75, 25}, .caption = L"Quit"});
    form.Show();
    // Typed keys go to the window in the foreground, so the form must be there before the first
    // one is sent.
    SetForegroundWindow(form.Handle());
    for (const auto& [shift, expected] : {std::pair{false, after.Handle()}, std::pair{true, before.Handle()}}) {
        log.SetFocus();
        ASSERT_EQ(GetFocus(), log.Handle());
        test::TypeKey(VK_TAB, shift ? std::initializer_list<UINT>{VK_SHIFT} : std::initializer_list<UINT>{});
        const DWORD start = GetTickCount();
        const UINT_PTR tick = SetTimer(nullptr, 0, 50, nullptr);  // the loop waits for messages
        // Ends as soon as the focus leaves the memo, or after three seconds, so a key that is
        // swallowed shows up as a failure and not as a test that hangs.
        ui::RunMessageLoop([&] { return GetFocus() != log.Handle() || GetTickCount() - start > 3000; });
        KillTimer(nullptr, tick);
        EXPECT_EQ(GetFocus(), expected) << (shift ? "Shift+Tab" : "Tab") << " went to " << test::Narrow(test::WindowText(GetFocus()));
    }
}

// A read-only field is no Tab stop; made editable it is one, and read-only again none.
TEST_F(Controls, AReadOnlyFieldIsATabStopOnlyWhileEditable) {
    ui::Edit path(form, {.bounds = {10, 10, 200, 22}, .readOnly = true});
    ui::Memo log(form, {.bounds = {10, 40, 200, 60}, .readOnly = true});
    // Asks the window itself for its style, because the dialog handling of Windows goes by that
    // bit and not by what the wrapper remembers.
    auto tabStop = [](const ui::Window& w) { return (GetWindowLongW(w.Handle(), GWL_STYLE) & WS_TABSTOP) != 0; };
    EXPECT_FALSE(tabStop(path));
    EXPECT_FALSE(tabStop(log));
    path.SetReadOnly(false);
    EXPECT_TRUE(tabStop(path));
    path.SetReadOnly(true);
    EXPECT_FALSE(tabStop(path));
}

TEST_F(Controls, HintShortPartIsTheTooltipAndTheWholeIsKept) {
    ui::Edit edit(form, {.bounds = {10, 10, 100, 20}, .hint = L"Target|The folder the copy goes to."});
    EXPECT_EQ(edit.Hint(), L"Target|The folder the copy goes to.");
    HWND tooltip = nullptr;
    // A tooltip is a top-level pop-up and not a child of the form, so it is looked for among all
    // windows of the thread. The callback cannot capture anything and hands its find back through
    // the pointer in lp; as it always goes on, the last tooltip found counts.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) -> BOOL {
            wchar_t cls[64];
            GetClassNameW(hwnd, cls, 64);
            if (_wcsicmp(cls, TOOLTIPS_CLASSW) == 0) *reinterpret_cast<HWND*>(lp) = hwnd;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tooltip));
    ASSERT_TRUE(tooltip);
    wchar_t text[128] = L"";
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    // The window and the id together name the tool, here the form and the handle of the edit. If
    // no tool is registered under that pair, the text stays empty and the comparison fails.
    info.hwnd = form.Handle();
    info.uId = reinterpret_cast<UINT_PTR>(edit.Handle());
    info.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, L"Target");
}

}  // namespace
