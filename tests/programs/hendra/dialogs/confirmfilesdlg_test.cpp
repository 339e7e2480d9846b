// The file confirmation dialog under real windows: nothing to confirm only informs, the caption
// with the task name, the folder tree with counts, clicks on rows and on a folder's check box,
// "Yes" refused while nothing is selected, the search, and the answer left in the list's flags.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "platform/ui/Application.h"
#include "programs/hendra/ConfirmFilesDlg.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

class ConfirmFiles : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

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

bool Confirm(Fixture& f, int count, const std::wstring& task = L"") {
    return ExecuteConfirmFiles(cmCleanupFiles, cmNone, task, L"C:\\bk\\", L"", L"", L"", L"", false, count, f.list);
}

HWND Tree(HWND d) { return test::Children(d, WC_TREEVIEWW).at(0); }
HWND Rows(HWND d) { return test::Children(d, WC_LISTVIEWW).at(0); }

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

int ItemState(HWND tree, HTREEITEM item) {
    TVITEMW tv{};
    tv.mask = TVIF_STATE;
    tv.hItem = item;
    tv.stateMask = TVIS_STATEIMAGEMASK;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return static_cast<int>((tv.state & TVIS_STATEIMAGEMASK) >> 12) - 1;
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT how) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

void ClickAt(HWND hwnd, int x, int y) {
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void ClickRow(HWND rows, int row) {
    RECT rect{};
    rect.left = LVIR_LABEL;
    SendMessageW(rows, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    ClickAt(rows, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

void ClickCheckBox(HWND tree, HTREEITEM item) {
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = item;
    SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    ClickAt(tree, rect.left - 8, (rect.top + rect.bottom) / 2);
}

std::wstring RowText(HWND rows, int row, int column) {
    wchar_t text[260] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessageW(rows, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

std::wstring StaticTexts(HWND d) {
    std::wstring all;
    for (HWND label : test::Children(d, L"Static")) all += test::WindowText(label) + L"\n";
    return all;
}

// Runs `then` after the window has handled what was posted before.
void After(HWND d, std::function<void()> then) {
    struct Holder {
        std::function<void()> f;
    };
    static Holder holder;
    holder.f = std::move(then);
    SetTimer(d, 0x5151, 50, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
        KillTimer(hwnd, id);
        holder.f();
    });
}

TEST_F(ConfirmFiles, NothingToConfirmOnlyInforms) {
    Fixture f;
    std::wstring shown;
    test::DialogDriver driver;
    driver.Then([&](HWND box) {
        shown = StaticTexts(box);
        test::PressKey(box, VK_ESCAPE);
    });
    EXPECT_FALSE(Confirm(f, 0));
    EXPECT_NE(shown.find(L"No matching files found!"), std::wstring::npos) << test::Narrow(shown);
    EXPECT_TRUE(f.list.GetSelected(f.a));
}

TEST_F(ConfirmFiles, TreeRowsAndAnswer) {
    Fixture f;
    test::DialogDriver driver;
    driver.Then([&](HWND d) {
        EXPECT_EQ(test::WindowText(d), L"Delete files [daily ]");
        HWND tree = Tree(d);
        HTREEITEM root = Next(tree, nullptr, TVGN_ROOT);
        HTREEITEM sub = Next(tree, root, TVGN_CHILD);
        EXPECT_EQ(ItemText(tree, root), L"C:\\bk\\DCIM (2+1)");
        EXPECT_EQ(ItemText(tree, sub), L"New folder (2) (1)");
        HWND rows = Rows(d);
        ASSERT_EQ(SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0), 2);
        EXPECT_EQ(RowText(rows, 0, 0), L"a.jpg");
        EXPECT_NE(StaticTexts(d).find(L"3 files selected"), std::wstring::npos);
        EXPECT_NE(StaticTexts(d).find(L"Should all selected files be deleted?"), std::wstring::npos);
        ClickRow(rows, 0);
        After(d, [=, &f] {
            EXPECT_FALSE(f.list.GetSelected(f.a));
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

TEST_F(ConfirmFiles, YesWithNothingSelectedIsRefused) {
    Fixture f;
    HWND dialog = nullptr;
    std::wstring shown;
    test::DialogDriver driver;
    driver
        .Then([&](HWND d) {
            dialog = d;
            test::ClickButton(test::FindChild(d, L"Deselect all"));
            test::ClickButton(test::FindChild(d, L"Yes"));
        })
        .Then([&](HWND box) {
            shown = StaticTexts(box);
            test::PressKey(box, VK_ESCAPE);
            test::ClickButton(test::FindChild(dialog, L"No"));
        });
    EXPECT_FALSE(Confirm(f, 3));
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(shown.find(L"No files selected!"), std::wstring::npos) << test::Narrow(shown);
    EXPECT_FALSE(f.list.GetSelected(f.a));
}

TEST_F(ConfirmFiles, SearchShowsTheFoundFile) {
    Fixture f;
    test::DialogDriver driver;
    driver.Then([&](HWND d) {
        HWND edit = nullptr;
        for (HWND e : test::Children(d, L"Edit")) edit = e;
        ASSERT_NE(edit, nullptr);
        SetWindowTextW(edit, L"log");
        test::ClickButton(test::FindChild(d, L"Find"));
        After(d, [=, &f] {
            HWND rows = Rows(d);
            EXPECT_EQ(SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0), 1);
            EXPECT_EQ(RowText(rows, 0, 0), L"backup.log");
            EXPECT_EQ(SendMessageW(rows, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
            HWND tree = Tree(d);
            EXPECT_EQ(ItemText(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0))),
                      L"New folder (2) (1)");
            test::ClickButton(test::FindChild(d, L"No"));
        });
    });
    EXPECT_FALSE(Confirm(f, 3));
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(f.list.GetSelected(f.log));
}

}  // namespace
