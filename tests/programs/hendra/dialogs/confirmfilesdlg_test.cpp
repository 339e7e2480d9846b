// The file confirmation dialog under real windows: nothing to confirm only informs, the caption
// with the task name, the folder tree with counts, clicks on rows and on a folder's check box,
// "Yes" refused while nothing is selected, the search, and the answer left in the list's flags.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "platform/ui/Application.h"
#include "platform/ui/controls/HintWindow.h"
#include "platform/ui/look/Font.h"
#include "platform/ui/look/Palette.h"
#include "programs/hendra/dialogs/ConfirmFilesDlg.h"
#include "programs/hendra/dialogs/ConfirmFilesModel.h"
#include "programs/hendra/dialogs/ConfirmFilesView.h"
#include "suite/core/ui/StyleUtils.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInspector.h"

namespace {

// Each test initializes the application again before it shows a dialog. TearDown switches dark
// mode off even when a check failed, so a test that used UseDarkStyle cannot change the colours
// the next one sees.
class ConfirmFiles : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
    void TearDown() override { SetDarkMode(false); }
};

// The style's name is set before the mode goes on. Going back to light switches only the mode and
// leaves the name as it is.
void UseDarkStyle(bool dark) {
    if (dark) SetDarkStyleName(DarkStyle);
    SetDarkMode(dark);
}

// One folder with two files and a sub-folder with a third, all marked, so the dialog starts at 3
// selected files. The members a, b and log keep the list indexes for checking flags afterwards.
// a.jpg is newer but smaller than b.jpg (100 against 200), so sorting by size and sorting by time
// give opposite orders.
struct Fixture {
    TFileTransferList list;
    int a, b, log;
    Fixture() {
        const std::wstring root = L"C:\\bk\\DCIM";
        list.AddItem(L"Phone <=>", ftTarget, L"", L"", 0, 0);
        list.AddItem(root, ftRoot, root, L"", 0, 0);
        list.AddAndSelectItem(root, ftDir, root, L"", 0, 0);
        a = list.AddAndSelectItem(L"a.jpg", ftFile, root + L"\\a.jpg", L"", 46000.0, 100, 0, false);
        b = list.AddAndSelectItem(L"b.jpg", ftFile, root + L"\\b.jpg", L"", 45000.0, 200, 0, false);
        list.AddAndSelectItem(L".\\New folder (2)", ftDir, root + L"\\New folder (2)", L"", 0, 0);
        log = list.AddAndSelectItem(L"backup.log", ftFile, root + L"\\New folder (2)\\backup.log", L"", 0, 5, 0, false);
    }
};

// Returns only once the dialog is answered: true for "Yes", false for "No" or when there was
// nothing to confirm. Whatever a test wants to do inside the dialog must therefore be queued in a
// DialogDriver before this call.
bool Confirm(Fixture& f, int count, const std::wstring& task = L"") {
    return ExecuteConfirmFiles(cmCleanupFiles, cmNone, task, L"C:\\bk\\", L"", L"", L"", L"", false, count, f.list);
}

// Shows the dialog for the fixture, runs `step` in it; the step ends with "No".
void WhenShown(Fixture& f, std::function<void(HWND dialog)> step) {
    // The step is queued first because Confirm blocks. Done() is checked afterwards so that a
    // dialog that never appeared fails the test instead of skipping the step's checks.
    test::DialogDriver driver;
    driver.Then(std::move(step));
    EXPECT_FALSE(Confirm(f, 3));
    EXPECT_TRUE(driver.Done());
}

// at(0) throws when the dialog has no tree, as in the cmCleanUpDirs layout; a test of that layout
// must ask Children for an empty result instead.
HWND Tree(HWND d) { return test::Children(d, WC_TREEVIEWW).at(0); }
HWND Rows(HWND d) { return test::Children(d, WC_LISTVIEWW).at(0); }

// Where a window's client area starts in its rendered pixels.
POINT ClientOrigin(HWND hwnd) {
    // Rendered pixels count from the window's outer corner, row rectangles from the client area.
    // With a border one pixel wide this gives {1, 1}, which has to be added to a row's rectangle
    // before pixels are read.
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    RECT window{};
    GetWindowRect(hwnd, &window);
    return {origin.x - window.left, origin.y - window.top};
}

// The list reads rect.left as the code of the wanted part before it overwrites the rectangle, so
// it must be set before the message is sent. LVIR_BOUNDS asks for the whole row over all its
// columns, in client coordinates.
RECT RowRect(HWND rows, int row) {
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    SendMessageW(rows, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    return rect;
}

int ColumnWidth(HWND rows, int column) {
    return static_cast<int>(SendMessageW(rows, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

// Green must lead both other channels by more than 40. White, black and greys fail, and so does
// the light selection colour (166, 203, 240), where green leads red by only 37 and is below blue.
// RGB(0, 128, 0) passes.
bool Greenish(COLORREF c) { return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40; }

// The right and bottom edges are excluded, and an empty area gives false. The area is not clipped
// here, so callers pass one that lies within the pixels.
bool AnyPixel(const test::Pixels& pixels, const RECT& area, bool (*test)(COLORREF)) {
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (test(pixels.At(x, y))) return true;
    return false;
}

// The control copies the text into the local buffer, cut to 259 characters and the terminator. The
// buffer starts zeroed, so a failed query gives an empty string.
std::wstring ItemText(HWND tree, HTREEITEM item) {
    wchar_t text[260] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 260;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

// A folder's check state is its icon: 0 unchecked, 1 checked, 2 partly checked.
int ItemState(HWND tree, HTREEITEM item) {
    // The zeroed structure makes a failed query read as 0, the same value as an unchecked folder.
    TVITEMW tv{};
    tv.mask = TVIF_IMAGE;
    tv.hItem = item;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return tv.iImage;
}

// With TVGN_ROOT the item is ignored and may be null; with TVGN_CHILD it is the parent. The result
// is null where there is no such item.
HTREEITEM Next(HWND tree, HTREEITEM item, UINT how) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

// Both messages are posted, not sent: list and tree views can wait for the button's release while
// they handle the press, so the release must already be queued. Nothing has happened yet when this
// returns, which is why callers check the effect inside After.
void ClickAt(HWND hwnd, int x, int y) {
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// LVIR_LABEL narrows the rectangle to the row's text, so the click lands on the file name and not
// on the icon or another column.
void ClickRow(HWND rows, int row) {
    RECT rect{};
    rect.left = LVIR_LABEL;
    SendMessageW(rows, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    ClickAt(rows, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// A click on a folder's icon, left of its text.
void ClickCheckBox(HWND tree, HTREEITEM item) {
    // The tree view expects the item's handle in the first bytes of the same rectangle that it
    // fills with the answer.
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    // TRUE asks for the text's rectangle alone. With FALSE the left edge would be that of the
    // whole line, and the point 8 pixels left of it would miss the icon.
    SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    ClickAt(tree, rect.left - 8, (rect.top + rect.bottom) / 2);
}

// The row travels in the message's WPARAM and only the column in the structure. A cell without
// text gives an empty string.
std::wstring RowText(HWND rows, int row, int column) {
    wchar_t text[260] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessageW(rows, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Each caption ends with a newline, so a search for a caption plus "\n" matches only where the
// caption really ends, not a longer one that begins alike.
std::wstring StaticTexts(HWND d) {
    std::wstring all;
    for (HWND label : test::Children(d, L"Static")) all += test::WindowText(label) + L"\n";
    return all;
}

// Runs `then` after the window has handled what was posted before.
void After(HWND d, std::function<void()> then) {
    // A timer procedure has no room for captured values, so the action waits in a static slot.
    // There is one slot and one timer id: a second After before the first has fired replaces the
    // first action.
    struct Holder {
        std::function<void()> f;
    };
    static Holder holder;
    holder.f = std::move(then);
    // Windows delivers a timer message only when no posted messages are waiting, so clicks posted
    // earlier are handled first. The timer also fires in the loop of a message box or menu opened
    // meanwhile.
    SetTimer(d, 0x5151, 50, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
        // The timer is stopped before the action runs. This makes it fire once, and lets the
        // action call After again with the same id without its new timer being killed here.
        KillTimer(hwnd, id);
        holder.f();
    });
}

// The count passed is 0 although the list holds marked files: the count decides that a message box
// appears in place of the dialog. Closing the box answers false and leaves the marks alone.
TEST_F(ConfirmFiles, NothingToConfirmOnlyInforms) {
    Fixture f;
    std::wstring shown;
    test::DialogDriver driver;
    driver.Then([&](HWND box) {
        // The labels are read before Escape, since the box is gone once the driver's step is over.
        shown = StaticTexts(box);
        test::PressKey(box, VK_ESCAPE);
    });
    EXPECT_FALSE(Confirm(f, 0));
    EXPECT_NE(shown.find(L"No matching files found!"), std::wstring::npos) << test::Narrow(shown);
    EXPECT_TRUE(f.list.GetSelected(f.a));
}

// Follows the marks from 3 files to 1: a click on a row takes off a.jpg, a click on the
// sub-folder's check box takes off backup.log. After "Yes" the list must hold exactly what the
// dialog showed.
TEST_F(ConfirmFiles, TreeRowsAndAnswer) {
    Fixture f;
    test::DialogDriver driver;
    driver.Then([&](HWND d) {
        EXPECT_EQ(test::WindowText(d), L"Delete files [daily]");
        HWND tree = Tree(d);
        HTREEITEM root = Next(tree, nullptr, TVGN_ROOT);
        HTREEITEM sub = Next(tree, root, TVGN_CHILD);
        // "2+1" stands for two files directly in the folder and one below it. In the sub-folder's
        // caption the "(2)" belongs to the name and only the last "(1)" is a count; the ".\" of
        // the list entry is not shown.
        EXPECT_EQ(ItemText(tree, root), L"C:\\bk\\DCIM (2+1)");
        EXPECT_EQ(ItemText(tree, sub), L"New folder (2) (1)");
        HWND rows = Rows(d);
        // The list shows only the files directly in the folder; the sub-folder's backup.log counts
        // in the label but has no row here.
        ASSERT_EQ(SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0), 2);
        EXPECT_EQ(RowText(rows, 0, 0), L"a.jpg");
        EXPECT_NE(StaticTexts(d).find(L"3 files selected"), std::wstring::npos);
        EXPECT_NE(StaticTexts(d).find(L"Should all selected files be deleted?"), std::wstring::npos);
        ClickRow(rows, 0);
        // The window handles are copied because the step has returned by the time this runs. The
        // fixture may be held by reference, as the test body is still waiting in Confirm.
        After(d, [=, &f] {
            EXPECT_FALSE(f.list.GetSelected(f.a));
            // b.jpg and backup.log are still marked, so the root is partly checked and the count
            // drops from 3 to 2.
            EXPECT_EQ(ItemState(tree, root), 2);
            EXPECT_NE(StaticTexts(d).find(L"2 files selected"), std::wstring::npos) << test::Narrow(StaticTexts(d));
            // The sub-folder's check box: its file goes.
            ClickCheckBox(tree, sub);
            After(d, [=, &f] {
                EXPECT_EQ(ItemState(tree, sub), 0);
                EXPECT_FALSE(f.list.GetSelected(f.log));
                EXPECT_NE(StaticTexts(d).find(L"1 file selected"), std::wstring::npos);
                test::ClickButton(test::FindChild(d, L"Yes"));
            });
        });
    });
    EXPECT_TRUE(Confirm(f, 3, L"daily"));
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(f.list.GetSelected(f.a));
    EXPECT_TRUE(f.list.GetSelected(f.b));
    EXPECT_FALSE(f.list.GetSelected(f.log));
}

// Two windows take part: the first step works in the dialog, the second in the message box that
// "Yes" brings up.
TEST_F(ConfirmFiles, YesWithNothingSelectedIsRefused) {
    Fixture f;
    HWND dialog = nullptr;
    std::wstring shown;
    test::DialogDriver driver;
    driver
        .Then([&](HWND d) {
            // The second step receives the box's handle, so the dialog's is kept here to press
            // "No" in it later.
            dialog = d;
            test::ClickButton(test::FindChild(d, L"Deselect all"));
            test::ClickButton(test::FindChild(d, L"Yes"));
        })
        .Then([&](HWND box) {
            shown = StaticTexts(box);
            test::PressKey(box, VK_ESCAPE);
            // The refusal leaves the dialog open. The box has to be closed first, then "No" ends
            // the dialog so that Confirm returns.
            test::ClickButton(test::FindChild(dialog, L"No"));
        });
    EXPECT_FALSE(Confirm(f, 3));
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(shown.find(L"No files selected!"), std::wstring::npos) << test::Narrow(shown);
    // The dialog changes the flags in the caller's list as the user works; "No" does not put back
    // the marks that "Deselect all" removed.
    EXPECT_FALSE(f.list.GetSelected(f.a));
}

// The searched file lies in the sub-folder, so finding it must move the tree there and refill the
// list, not only highlight a row that is already visible.
TEST_F(ConfirmFiles, SearchShowsTheFoundFile) {
    Fixture f;
    WhenShown(f, [&](HWND d) {
        HWND edit = nullptr;
        // If there are several edit fields, the last one listed is used.
        for (HWND e : test::Children(d, L"Edit")) edit = e;
        ASSERT_NE(edit, nullptr);
        SetWindowTextW(edit, L"log");
        test::ClickButton(test::FindChild(d, L"Find"));
        After(d, [=, &f] {
            HWND rows = Rows(d);
            EXPECT_EQ(SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0), 1);
            EXPECT_EQ(RowText(rows, 0, 0), L"backup.log");
            // Starting at -1 makes the search begin before the first row, so the answer 0 means
            // that row 0 is highlighted.
            EXPECT_EQ(SendMessageW(rows, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
            HWND tree = Tree(d);
            EXPECT_EQ(ItemText(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0))),
                      L"New folder (2) (1)");
            test::ClickButton(test::FindChild(d, L"No"));
        });
    });
    // Highlighting the found row is not the same as a click on it: the file's mark stays on.
    EXPECT_TRUE(f.list.GetSelected(f.log));
}

// Icon 0 is a real icon, the one for ascending order, so "no icon" needs its own value, -1.
// Whether a column has an icon is told by the format flag, not by the index.
int HeaderIcon(HWND rows, int column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    SendMessageW(ListView_GetHeader(rows), HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return (item.fmt & HDF_IMAGE) ? item.iImage : -1;
}

// The item's rectangle is in the header's own client coordinates, so the click is posted to the
// header window and not to the list.
void ClickHeader(HWND rows, int column) {
    HWND header = ListView_GetHeader(rows);
    RECT rect{};
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&rect));
    ClickAt(header, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// This highlights and focuses the row without a click, so the file's mark stays as it was. It is
// sent, so the state is set on return, but the drawing may still be pending.
void SelectRow(HWND rows, int row) {
    LVITEMW item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(rows, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int Width(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect.right - rect.left;
}

// Runs once in the light and once in the dark style. Row 0 is highlighted and marked, row 1 is
// neither, so each pass sees both backgrounds and both icons.
TEST_F(ConfirmFiles, RowsAreDrawnInTheStyleColoursWithTheirMarkIcons) {
    for (const bool dark : {false, true}) {
        UseDarkStyle(dark);
        const ui::Palette& palette = ui::CurrentPalette();
        const COLORREF selectedBack = dark ? palette.hot : RGB(166, 203, 240);
        const COLORREF back = dark ? palette.window : RGB(255, 255, 255);
        const COLORREF text = dark ? palette.windowText : GetSysColor(COLOR_WINDOWTEXT);
        Fixture f;
        f.list.SetSelected(f.b, false);
        WhenShown(f, [&](HWND d) {
            HWND rows = Rows(d);
            SelectRow(rows, 0);
            // The colours live in the loop body, which waits in WhenShown, so references to them
            // stay valid. The handles belong to the step, which has returned by then, and are
            // copied.
            After(d, [&, d, rows] {
                const test::Pixels pixels = test::RenderWindow(rows);
                const POINT origin = ClientOrigin(rows);
                const int nameEnd = ColumnWidth(rows, 0);
                for (const int row : {0, 1}) {
                    RECT r = RowRect(rows, row);
                    OffsetRect(&r, origin.x, origin.y);
                    const int middle = (r.top + r.bottom) / 2;
                    // The end of the name column is kept free of text.
                    EXPECT_EQ(pixels.At(r.left + nameEnd - 4, middle), row == 0 ? selectedBack : back)
                        << "dark " << dark << " row " << row;
                    // The area leaves out the icon in the first 20 pixels and the end of the
                    // column, so a match comes from the name itself.
                    EXPECT_TRUE(pixels.Contains({r.left + 20, r.top, r.left + nameEnd - 40, r.bottom}, text))
                        << "dark " << dark << " row " << row;
                    // The marked file's icon carries the green hook, the unmarked one none.
                    EXPECT_EQ(AnyPixel(pixels, {r.left, r.top, r.left + 20, r.bottom}, Greenish), row == 0)
                        << "dark " << dark << " row " << row;
                }
                test::ClickButton(test::FindChild(d, L"No"));
            });
        });
    }
}

// The list opens sorted by its first column. The first click on the size column sorts upwards,
// a.jpg with 100 before b.jpg with 200; the second click turns the order and the icon changes from
// 0 to 1.
TEST_F(ConfirmFiles, TheSortedColumnShowsItsDirectionInTheHeader) {
    Fixture f;
    WhenShown(f, [&](HWND d) {
        HWND rows = Rows(d);
        EXPECT_NE(SendMessageW(ListView_GetHeader(rows), HDM_GETIMAGELIST, 0, 0), 0);
        EXPECT_EQ(HeaderIcon(rows, 0), 0);
        EXPECT_EQ(HeaderIcon(rows, 2), -1);
        ClickHeader(rows, 2);
        After(d, [=] {
            EXPECT_EQ(HeaderIcon(rows, 0), -1);
            EXPECT_EQ(HeaderIcon(rows, 2), 0);
            EXPECT_EQ(RowText(rows, 0, 0), L"a.jpg");
            ClickHeader(rows, 2);
            After(d, [=] {
                EXPECT_EQ(HeaderIcon(rows, 2), 1);
                EXPECT_EQ(RowText(rows, 0, 0), L"b.jpg");
                test::ClickButton(test::FindChild(d, L"No"));
            });
        });
    });
}

// Checks that the space taken from the tree goes to the list, and that the name column takes up
// the change while the other two keep theirs.
TEST_F(ConfirmFiles, TheSplitterResizesTreeAndListAndTheNameColumnFollows) {
    Fixture f;
    WhenShown(f, [&](HWND d) {
        HWND tree = Tree(d), rows = Rows(d);
        const std::vector<HWND> bars = test::Children(d, L"SuiteSplitter");
        ASSERT_EQ(bars.size(), 1u);
        const int treeWidth = Width(tree), rowsWidth = Width(rows);
        PostMessageW(bars[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 20));
        // The bar is gripped at x = 1 and dragged to x = -59, 60 pixels to the left. Coordinates
        // are relative to the bar, so they may be negative; each half of the LPARAM is read as a
        // signed 16-bit number.
        PostMessageW(bars[0], WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-59, 20));
        PostMessageW(bars[0], WM_LBUTTONUP, 0, MAKELPARAM(-59, 20));
        After(d, [=] {
            EXPECT_EQ(Width(tree), treeWidth - 60);
            EXPECT_EQ(Width(rows), rowsWidth + 60);
            // The name column gets what the other two leave, but at least 150. With a client width
            // of 500 and columns of 120 and 80 it is 300 wide; with a client width of 300 the
            // remainder of 100 is raised to 150.
            EXPECT_EQ(ColumnWidth(rows, 0),
                      std::max<int>(150, test::ClientSizeOf(rows).cx - ColumnWidth(rows, 1) - ColumnWidth(rows, 2)));
            test::ClickButton(test::FindChild(d, L"No"));
        });
    });
}

// A camera's names, as long as they come (milliseconds in the name), with their times.
struct CameraFixture {
    TFileTransferList list;
    // The test measures this name; both file names in the list have 26 characters.
    static constexpr const wchar_t* kLongest = L"VID_20240503_101112345.mp4";
    CameraFixture() {
        const std::wstring root = L"C:\\bk\\DCIM";
        list.AddItem(L"Phone <=>", ftTarget, L"", L"", 0, 0);
        list.AddItem(root, ftRoot, root, L"", 0, 0);
        list.AddAndSelectItem(root, ftDir, root, L"", 0, 0);
        list.AddAndSelectItem(L"IMG_20240503_101512345.jpg", ftFile, root + L"\\IMG_20240503_101512345.jpg", L"",
                              45415.4274, 2400000, 0, false);
        list.AddAndSelectItem(kLongest, ftFile, root + L"\\" + kLongest, L"", 45415.4244, 81000000, 0, false);
    }
};

// What the rows draw of a name in a name column `width` wide: whole or cut.
bool NameDrawnWhole(HWND rows, const std::wstring& name, int width) {
    int iconWidth = 0, iconHeight = 0;
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(SendMessageW(rows, LVM_GETIMAGELIST, LVSIL_SMALL, 0)), &iconWidth,
                          &iconHeight);
    // The text's span comes from the same helper as the dialog's view uses, so icon width and DPI
    // count here as they do there.
    const TCellSpan span = CellTextSpan(0, width, iconWidth, static_cast<int>(GetDpiForWindow(rows)));
    const SIZE need = ui::MeasureText(reinterpret_cast<HFONT>(SendMessageW(rows, WM_GETFONT, 0, 0)), name);
    // The measuring function returns the width of the full name for any text it is given. FitText
    // thus hands the name back unchanged only when the whole name fits; what it would shorten it
    // to does not matter here.
    return FitText(name, span.right - span.left, [&](const std::wstring&) { return static_cast<int>(need.cx); }) == name;
}

// Whether the window inspector finds a name cut in the rows' name column.
bool InspectorFindsNameCut(HWND d) {
    // The rules that look at pixels or program icons are switched off, as only the clipped items
    // are wanted.
    test::InspectOptions options;
    options.pixelRules = false;
    options.programIcons = false;
    const std::vector<test::Finding> findings = test::InspectWindow(d, options);
    // The inspector's text counts columns from one, the list's messages from zero, so "column 1"
    // is the name column that the test resizes as column 0. Requiring position 0 for the class
    // name keeps out findings on other controls.
    return std::any_of(findings.begin(), findings.end(), [&](const test::Finding& f) {
        return f.rule == test::kRuleItemClipped && f.control.find(L"SysListView32") == 0 &&
               f.control.find(L" column 1") != std::wstring::npos;
    });
}

// At the dialog's size the name column holds a camera's longest names whole; narrowed (as its
// header's divider lets a user do), the name is cut only where the window inspector sees it cut.
TEST_F(ConfirmFiles, CameraNamesShowWholeAndACutOneIsSeen) {
    CameraFixture f;
    test::DialogDriver driver;
    driver.Then([&](HWND d) {
        HWND rows = Rows(d);
        const std::wstring name = CameraFixture::kLongest;
        EXPECT_TRUE(NameDrawnWhole(rows, name, ColumnWidth(rows, 0))) << ColumnWidth(rows, 0);
        EXPECT_FALSE(InspectorFindsNameCut(d));
        int cut = 0;
        // Tries the widths 100, 103 and so on up to 259. The check goes one way only: every cut
        // must be found, while a finding at a width where the name still fits does not fail it.
        for (int width = 100; width <= 260; width += 3) {
            SendMessageW(rows, LVM_SETCOLUMNWIDTH, 0, width);
            const bool whole = NameDrawnWhole(rows, name, width);
            if (!whole) ++cut;
            EXPECT_TRUE(whole || InspectorFindsNameCut(d)) << "drawn cut, not seen, at " << width;
        }
        // Without this the loop would prove nothing if the name fitted at every width tried.
        EXPECT_GT(cut, 0);
        test::ClickButton(test::FindChild(d, L"No"));
    });
    // Confirm takes only a Fixture, so the dialog is called directly, with the count 2 for the two
    // camera files.
    EXPECT_FALSE(ExecuteConfirmFiles(cmCleanupFiles, cmNone, L"", L"C:\\bk\\", L"", L"", L"", L"", false, 2, f.list));
    EXPECT_TRUE(driver.Done());
}

// Each label must contain its text colour and have the expected background. The two upper ones
// stand on white, the question on the face colour of the current palette.
TEST_F(ConfirmFiles, TheNamesAndTheQuestionStandOutInColour) {
    Fixture f;
    WhenShown(f, [&](HWND d) {
        struct Case {
            const wchar_t* text;
            COLORREF color, back;
        };
        const COLORREF face = ui::CurrentPalette().face;
        const Case cases[] = {{L"C:\\bk", RGB(0, 128, 0), RGB(255, 255, 255)},
                              {L"Select files:", RGB(0, 0, 255), RGB(255, 255, 255)},
                              {L"Should all selected files be deleted?", RGB(255, 0, 0), face}};
        for (const Case& c : cases) {
            HWND label = test::FindChild(d, c.text, L"Static");
            ASSERT_NE(label, nullptr) << test::Narrow(c.text);
            const test::Pixels pixels = test::RenderWindow(label);
            EXPECT_TRUE(pixels.Contains({0, 0, pixels.Width(), pixels.Height()}, c.color)) << test::Narrow(c.text);
            // A point just inside the upper right corner, where the label's background is expected
            // and not its text.
            EXPECT_EQ(pixels.At(pixels.Width() - 2, 1), c.back) << test::Narrow(c.text);
        }
        test::ClickButton(test::FindChild(d, L"No"));
    });
}

// A visible top-level window of this thread with that class (other tests' programs share the
// display and may show menus of their own).
HWND ThreadWindow(const wchar_t* cls) {
    // Carries the class name into the enumeration and the handle out of it, because the callback
    // can capture nothing.
    struct Search {
        const wchar_t* cls;
        HWND found = nullptr;
    } search{cls};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            // TRUE goes on to the next window; FALSE ends the enumeration at the first match.
            if (std::wstring(name) != s.cls) return TRUE;
            s.found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    // Null when no window matched. Hidden windows are enumerated too, which is why MenuProbe and
    // TipShown ask IsWindowVisible themselves.
    return search.found;
}

// What the probe saw of the shown context menu.
struct MenuSeen {
    // Stays -1 when the probe never found a menu, which the test can then tell from a menu with no
    // entries.
    int count = -1;
    bool ownerDrawn[2] = {false, false};
    bool grayed[2] = {false, false};
    bool itemBack = false, itemText = false, grayText = false;
};
// Global because a timer procedure cannot be given a pointer to it; the test resets it before the
// menu is opened.
MenuSeen menuSeen;

// Runs inside the menu's own message loop: looks at the shown menu, then closes it.
void CALLBACK MenuProbe(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    // #32768 is the window class that Windows uses for popup menus.
    HWND popup = ThreadWindow(L"#32768");
    // The timer is left running here, so the probe tries again on the next tick until the menu is
    // on the screen.
    if (!popup || !IsWindowVisible(popup)) return;
    KillTimer(hwnd, id);
    // The popup window itself tells which menu it shows, so the test needs no handle from the
    // dialog.
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    menuSeen.count = GetMenuItemCount(menu);
    for (int i = 0; i < 2 && i < menuSeen.count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_STATE;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        menuSeen.ownerDrawn[i] = (info.fType & MFT_OWNERDRAW) != 0;
        menuSeen.grayed[i] = (info.fState & MFS_GRAYED) != 0;
    }
    const ui::Palette& palette = ui::DarkPalette();
    const test::Pixels pixels = test::RenderWindow(popup);
    RECT window{};
    GetWindowRect(popup, &window);
    RECT items[2]{};
    for (int i = 0; i < 2; ++i) {
        GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &items[i]);  // on the screen
        // Turns screen positions into positions within the rendered popup, whose pixels start at
        // the window's corner.
        OffsetRect(&items[i], -window.left, -window.top);
    }
    // Two pixels inside the first entry's corner, where only background is expected. The enabled
    // first entry is then searched for the normal text colour, the greyed second one for the grey.
    menuSeen.itemBack = pixels.At(items[0].left + 2, items[0].top + 2) == palette.face;
    menuSeen.itemText = pixels.Contains(items[0], palette.faceText);
    menuSeen.grayText = pixels.Contains(items[1], palette.grayText);
    // Ends the menu's own loop; until then the dialog's code that opened the menu does not go on.
    EndMenu();
}

// While the menu is open its loop holds up the dialog, so the checks are made by a timer, stored
// in menuSeen and compared after the dialog has closed.
TEST_F(ConfirmFiles, TheContextMenuIsOwnerDrawnInTheStyle) {
    UseDarkStyle(true);
    menuSeen = {};
    Fixture f;
    test::DialogDriver driver;
    driver.Then([&](HWND d) {
        HWND rows = Rows(d);
        SelectRow(rows, 0);
        RECT r = RowRect(rows, 0);
        POINT at{r.left + 30, (r.top + r.bottom) / 2};
        // WM_CONTEXTMENU carries screen coordinates, while the row's rectangle is in client
        // coordinates.
        ClientToScreen(rows, &at);
        // Started before the menu is requested. Its id differs from the one After uses, as two
        // timers with the same id on one window would replace each other.
        SetTimer(d, 0x5152, 50, MenuProbe);
        PostMessageW(rows, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(rows), MAKELPARAM(at.x, at.y));
        After(d, [d] {
            // The timer of After fires in the menu's loop too: wait for the menu to be gone.
            After(d, [d] { test::ClickButton(test::FindChild(d, L"No")); });
        });
    });
    // Called directly because Confirm passes cmNone where this test needs cmView.
    EXPECT_FALSE(ExecuteConfirmFiles(cmCleanupFiles, cmView, L"", L"C:\\bk\\", L"", L"", L"", L"", false, 3, f.list));
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(menuSeen.count, 2);
    EXPECT_TRUE(menuSeen.ownerDrawn[0] && menuSeen.ownerDrawn[1]);
    // "Show file" with no viewer set opens the file's own program; "Compare file" needs the full menu.
    EXPECT_FALSE(menuSeen.grayed[0]);
    EXPECT_TRUE(menuSeen.grayed[1]);
    EXPECT_TRUE(menuSeen.itemBack);
    EXPECT_TRUE(menuSeen.itemText);
    EXPECT_TRUE(menuSeen.grayText);
}

// A restore from a folder: two files with their restore targets and a link.
struct RestoreFixture {
    TFileTransferList list;
    int a, link;
    RestoreFixture() {
        const std::wstring root = L"E:\\backup\\photos";
        list.AddItem(root, ftRoot, root, L"", 0, 0);
        list.AddItem(root, ftDir, root, L"D:\\photos", 46000.0, 0, 0, 0, 0, false, false, false, true);
        // The source is the packed a.jpg.gz, the target a plain a.jpg. Of the two sizes, 5000000
        // is the one before packing, and it is the one a restore must display.
        a = list.AddItem(L"a.jpg", ftFile, root + L"\\a.jpg.gz", L"D:\\photos\\a.jpg", 46000.0, 0, 0, 5000000, 1000,
                         true, false, false, true);
        // The link has a restore target as well, so a missing tip over its row is not due to an
        // empty target.
        link = list.AddItem(L"b.lnk", ftLink, root + L"\\b.lnk", L"D:\\photos\\b.lnk", 46000.0, 0, 0, 2000, 2000,
                            false, false, false, true);
    }
};

// Posts a move in client coordinates without touching the real pointer; the effect is seen only
// after the message loop has run.
void MoveOver(HWND hwnd, POINT at) { PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y)); }

// The real mouse away from the dialog: the system sends the window under it a mouse move of its
// own when a window appears or goes (the tip itself), which would take the tip away, or bring it
// back, wherever the test's moves put it.
void MouseAwayFrom(HWND dialog) {
    RECT r{};
    GetWindowRect(dialog, &r);
    // Goes to the left screen edge if the dialog leaves room there, else just past its right side.
    // A dialog from 200 to 840 gives x = 0, one from 0 to 640 gives x = 641.
    SetCursorPos(r.left > 0 ? 0 : r.right + 1, 0);
}

// 30 pixels into the row is past the icon and within the name column.
POINT RowPoint(HWND rows, int row) {
    const RECT r = RowRect(rows, row);
    return {r.left + 30, (r.top + r.bottom) / 2};
}

// Looked up anew on each call, so that a handle from before the tip went away is never reused.
// Null when the thread has no such window.
HWND RestoreTip() { return ThreadWindow(ui::HintWindow::kClassName); }
bool TipShown() { return RestoreTip() && IsWindowVisible(RestoreTip()); }

// Moves over the file, the link, the file again and the tree, with an After between the moves so
// that each one takes effect before the tip is looked at.
TEST_F(ConfirmFiles, TheRestoreTipShowsWhereAFileGoes) {
    RestoreFixture f;
    std::wstring text;
    POINT tipAt{}, expectedAt{};
    // The values expected to end up false start as true and the other way round, so a step that
    // never ran cannot pass the checks.
    bool overLink = true, overTree = true, background = false;
    test::DialogDriver driver;
    driver.Then([&](HWND d) {
        HWND rows = Rows(d);
        ASSERT_EQ(SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0), 2);
        MouseAwayFrom(d);
        MoveOver(rows, RowPoint(rows, 0));
        After(d, [&, d, rows] {
            ASSERT_TRUE(TipShown());
            text = test::WindowText(RestoreTip());
            RECT tip{};
            GetWindowRect(RestoreTip(), &tip);
            tipAt = {tip.left, tip.top};
            expectedAt = RowPoint(rows, 0);
            ClientToScreen(rows, &expectedAt);
            // The tip's corner belongs 10 pixels to the right of and below the mouse position.
            expectedAt = {expectedAt.x + 10, expectedAt.y + 10};
            const POINT inner = ClientOrigin(RestoreTip());
            background = test::RenderWindow(RestoreTip()).At(inner.x + 1, inner.y + 1) == GetSysColor(COLOR_INFOBK);
            MoveOver(rows, RowPoint(rows, 1));
            After(d, [&, d, rows] {
                overLink = TipShown();
                // Brings the tip back first; otherwise the move to the tree would have nothing to
                // take away.
                MoveOver(rows, RowPoint(rows, 0));
                After(d, [&, d] {
                    ASSERT_TRUE(TipShown());
                    MoveOver(Tree(d), {5, 5});
                    After(d, [&, d] {
                        overTree = TipShown();
                        test::ClickButton(test::FindChild(d, L"Yes"));
                    });
                });
            });
        });
    });
    EXPECT_TRUE(ExecuteConfirmFiles(cmRestore, cmNone, L"", L"E:\\backup\\photos", L"D:\\photos", L"", L"", L"", false,
                                    2, f.list));
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(text, L"Restore to: D:\\photos\\a.jpg");
    EXPECT_EQ(tipAt.x, expectedAt.x);
    EXPECT_EQ(tipAt.y, expectedAt.y);
    EXPECT_TRUE(background);
    EXPECT_FALSE(overLink);
    EXPECT_FALSE(overTree);
    EXPECT_FALSE(TipShown());  // the dialog's end takes it away
}

// The same move as in the restore test, but in clean-up mode, where a file has no place to go to.
// The flag starts as true, so only a check that really ran can clear it.
TEST_F(ConfirmFiles, CleanUpShowsNoRestoreTip) {
    Fixture f;
    bool shown = true;
    WhenShown(f, [&](HWND d) {
        HWND rows = Rows(d);
        MouseAwayFrom(d);
        MoveOver(rows, RowPoint(rows, 0));
        After(d, [&, d] {
            shown = TipShown();
            test::ClickButton(test::FindChild(d, L"No"));
        });
    });
    EXPECT_FALSE(shown);
}

// Reads at most 63 characters; a column without a caption gives an empty string.
std::wstring HeaderCaption(HWND rows, int column) {
    wchar_t text[64] = {};
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(ListView_GetHeader(rows), HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Runs the same list through three modes. The values are collected while the dialog is open and
// compared after it has closed, since its controls no longer exist then.
TEST_F(ConfirmFiles, RestoreAndFolderLayouts) {
    struct Case {
        TConfMode mode;
        const wchar_t* caption;
        const wchar_t* from;
        const wchar_t* question;
        const wchar_t* count;
        bool tree;
    };
    const Case cases[] = {
        {cmRestore, L"Restore files [job]", L"From directory:", L"Should all selected files be restored?",
         L"1 file selected", true},
        {cmRestoreZip, L"Restore files [job]", L"From zip archive:", L"Should all selected files be restored?",
         L"1 file selected", true},
        {cmCleanUpDirs, L"Delete directories [job]", L"Root directory:",
         L"Should all selected directories be deleted?", L"1 directory selected", false},
    };
    for (const Case& c : cases) {
        RestoreFixture f;
        // Leaves one file marked, so the count label must use the singular. In the directory mode
        // it is the folder entry that counts.
        f.list.SetSelected(f.link, false);
        std::wstring caption, labels, firstRow, sizeText, sizeCaption;
        // Starts as the opposite of what the case expects, so the check fails if the step does not
        // run.
        bool treeShown = !c.tree, listFills = false, answerInside = false;
        int clientWidth = 0;
        test::DialogDriver driver;
        driver.Then([&](HWND d) {
            caption = test::WindowText(d);
            labels = StaticTexts(d);
            // Asks for emptiness because Tree would throw in the mode that has no tree.
            treeShown = !test::Children(d, WC_TREEVIEWW).empty();
            HWND rows = Rows(d);
            firstRow = RowText(rows, 0, 0);
            sizeText = RowText(rows, 0, 2);
            sizeCaption = HeaderCaption(rows, 2);
            clientWidth = test::ClientSizeOf(d).cx;
            const RECT list = test::RectIn(rows, d);
            listFills = list.left == 0 && list.right == clientWidth;
            const RECT yes = test::RectIn(test::FindChild(d, L"Yes"), d);
            const RECT no = test::RectIn(test::FindChild(d, L"No"), d);
            answerInside = yes.left >= 0 && no.right <= clientWidth && yes.right <= no.left;
            test::ClickButton(test::FindChild(d, L"Yes"));
        });
        EXPECT_TRUE(ExecuteConfirmFiles(c.mode, cmNone, L"job", L"E:\\backup\\photos\\", L"D:\\photos", L"", L"", L"",
                                        false, 2, f.list));
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(caption, c.caption);
        EXPECT_NE(labels.find(std::wstring(c.from) + L"\n"), std::wstring::npos) << test::Narrow(labels);
        // The folder is passed with a trailing backslash but shown without it; the newline in the
        // search text makes sure that the label ends there.
        EXPECT_NE(labels.find(L"E:\\backup\\photos\n"), std::wstring::npos) << test::Narrow(labels);
        EXPECT_NE(labels.find(c.question), std::wstring::npos) << test::Narrow(labels);
        EXPECT_NE(labels.find(c.count), std::wstring::npos) << test::Narrow(labels);
        EXPECT_EQ(treeShown, c.tree);
        EXPECT_TRUE(answerInside) << c.mode;
        if (c.tree) {
            // Restores show what a file will take up again: its size before packing.
            EXPECT_EQ(firstRow, L"a.jpg");
            // The expected text comes from the model's own formatting, so the test checks which
            // size is shown and not how it is written.
            EXPECT_EQ(sizeText, TConfirmFilesModel::FormatSize(5000000));
            EXPECT_EQ(sizeCaption, L"Size");
        } else {
            // The folders themselves, with the list over the whole narrow form.
            EXPECT_EQ(firstRow, L"E:\\backup\\photos");
            EXPECT_EQ(sizeText, L"");
            EXPECT_EQ(sizeCaption, L"");
            EXPECT_EQ(clientWidth, 381);
            EXPECT_TRUE(listFills);
            EXPECT_EQ(labels.find(L"Total:"), std::wstring::npos) << test::Narrow(labels);
        }
    }
}

// In German the tree's buttons grow to their captions, the search box beside them moves right
// and the dialog widens to hold both; at a higher DPI they are laid out again. The inspector
// looks at the buttons: captions that run into their frames, controls that overlap (a dialog
// scaled up may be taller than the screen, so what lies outside is not its fault).
TEST_F(ConfirmFiles, GermanCaptionsOfTheTreeButtonsShowWhole) {
    // The folder and the language must be set before the dialog is created, so that its captions
    // are German when it is laid out.
    i18n::SetLocaleFolder(test::BinaryDir() + L"\\bin\\locale");
    i18n::UseLanguage(L"de");
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const auto findings = [](HWND d) {
        // Repaints the dialog and its children at once, so the inspection does not meet an
        // outdated picture after the DPI change.
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        test::InspectOptions options;
        options.pixelRules = false;
        options.listEntries = false;
        std::vector<test::Finding> found;
        // Keeps only clipped captions and overlaps; other findings, such as controls outside the
        // screen, are dropped.
        for (const test::Finding& f : test::InspectWindow(d, options))
            if (f.rule == test::kRuleCaptionClipped || f.rule == test::kRuleOverlap) found.push_back(f);
        return found;
    };
    Fixture f;
    std::vector<test::Finding> designed, scaled;
    WhenShown(f, [&](HWND d) {
        designed = findings(d);
        // One and a half times the screen's DPI, for example 144 from 96. The message is sent, so
        // the new layout is done before the second inspection. It carries no suggested window
        // rectangle.
        SendMessageW(d, WM_DPICHANGED, MAKEWPARAM(dpi * 3 / 2, dpi * 3 / 2), 0);
        scaled = findings(d);
        test::ClickButton(test::FindChild(d, L"Nein"));
    });
    // TearDown resets only the dark mode, so the language is changed back here, before the
    // findings are reported.
    i18n::UseLanguage(L"");
    {
        // The inner block ends this trace, so that failures of the second report are not labelled
        // with both texts.
        SCOPED_TRACE("as designed");
        test::ReportFindings(designed, test::KnownFindings());
    }
    SCOPED_TRACE("at a higher DPI");
    test::ReportFindings(scaled, test::KnownFindings());
}

}  // namespace
