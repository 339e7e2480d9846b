// The gallery of Hendra's dialogs: the file filter, the external programs and the file list to
// confirm, with the content a backup of a phone gives them; and what the buttons of the real
// program's window open: its menu and the picker of the file types not to compress.
#include <windows.h>

#include <gtest/gtest.h>

#include "programs/hendra/dialogs/ConfirmFilesDlg.h"
#include "programs/hendra/dialogs/ExtViewDlg.h"
#include "platform/i18n/Translate.h"
#include "programs/hendra/dialogs/FilterDlg.h"
#include "suite/fileengine/readside/filter/TextFilter.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/support/Gui.h"
#include "tests/programs/hendra/gui/HendraWindow.h"

namespace {

class HendraForms : public testing::Test {
protected:
    void SetUp() override {
        gallery::PrepareVariant();
        SetFilterDialogIni(L"", L"");
    }
};

TEST_F(HendraForms, Filter) {
    gallery::CaptureModal(L"hendra.filter", [] {
        TTextFilter filter(true, true);
        filter.SetFilter(L"*.jpg;*.mp4;IMG_*.png");
        ExecuteFilterDialog(_(L"Filter for filenames"), _(L"Backup files"), true, true, filter);
    });
}

TEST_F(HendraForms, ExternalPrograms) {
    gallery::CaptureModal(L"hendra.external-programs", [] {
        std::wstring view = L"C:\\Tools\\view.exe", comp = L"C:\\Program Files\\cmp tool.exe", opt = L"/x";
        ExecuteExternalViewerDialog(view, comp, opt);
    });
}

bool confirmMenuShown = false;

// Runs inside the context menu's own loop: captures the shown menu, then closes it.
void CALLBACK CaptureConfirmMenu(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    HWND menu = test::FindProcessWindow(GetCurrentProcessId(), L"#32768");
    if (!menu || !IsWindowVisible(menu)) return;
    KillTimer(hwnd, id);
    confirmMenuShown = true;
    gallery::Capture(menu, L"hendra.confirm-files-menu");
    EndMenu();
}

// The context menu of a photo's row, as a right click opens it.
void OpenRowMenu(HWND dialog) {
    HWND rows = test::FindChild(dialog, L"", WC_LISTVIEWW);
    ASSERT_NE(rows, nullptr);
    LVFINDINFOW find{};
    find.flags = LVFI_PARTIAL | LVFI_STRING;
    find.psz = L"IMG_";
    const int row = static_cast<int>(SendMessageW(rows, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    ASSERT_GE(row, 0);
    LVITEMW item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(rows, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    RECT r{};
    r.left = LVIR_LABEL;
    SendMessageW(rows, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    POINT at{r.left + 30, (r.top + r.bottom) / 2};
    ClientToScreen(rows, &at);
    confirmMenuShown = false;
    gallery::BeginForm();
    SetTimer(dialog, 0x4D4E, 100, CaptureConfirmMenu);
    PostMessageW(rows, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(rows), MAKELPARAM(at.x, at.y));
    // The menu's loop runs within this thread's handling of the click, and the capture within it.
    for (int round = 0; round < 100 && !confirmMenuShown; ++round) test::PumpMessages();
    KillTimer(dialog, 0x4D4E);
    EXPECT_TRUE(confirmMenuShown) << "no context menu showed";
}

TEST_F(HendraForms, ConfirmFiles) {
    // The list with the full context menu: no comparing program is set, so "Compare file" is dimmed.
    gallery::CaptureModalPages(
        [] {
            TFileTransferList list;
            const std::wstring root = L"C:\\bk\\DCIM";
            list.AddItem(L"Phone <=>", ftTarget, L"", L"", 0, 0);
            list.AddItem(root, ftRoot, root, L"", 0, 0);
            list.AddAndSelectItem(root, ftDir, root, L"", 0, 0);
            list.AddAndSelectItem(L"IMG_20240503_101512.jpg", ftFile, root + L"\\IMG_20240503_101512.jpg", L"", 46000.0,
                                  2400000, 0, false);
            list.AddAndSelectItem(L"VID_20240503_101633.mp4", ftFile, root + L"\\VID_20240503_101633.mp4", L"", 45000.0,
                                  81000000, 0, false);
            list.AddAndSelectItem(L".\\Camera", ftDir, root + L"\\Camera", L"", 0, 0);
            list.AddAndSelectItem(L"backup.log", ftFile, root + L"\\Camera\\backup.log", L"", 0, 5, 0, false);
            ExecuteConfirmFiles(cmCleanupFiles, cmAll, L"Phone pictures", L"C:\\bk\\", L"", L"", L"", L"", false, 4,
                                list);
        },
        {{L"hendra.confirm-files", nullptr}, {L"", OpenRowMenu}});
}

// A shown top-level window of process `pid` other than `besides`: a form the window opened.
HWND OtherFormOf(DWORD pid, HWND besides) {
    struct Search {
        DWORD pid;
        HWND besides, found;
    } search{pid, besides, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            const std::wstring cls = test::ClassOf(w);
            if (owner != s.pid || w == s.besides || !IsWindowVisible(w) || cls == L"#32768" || cls == L"tooltips_class32")
                return TRUE;
            s.found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The real hendra.exe in the variant's language and style, a phone chosen and compression on
// (which shows the list of types it leaves out and the button of its picker).
class HendraProgram : public hendra_test::HendraWindow {
protected:
    void SetUp() override {
        gallery::PrepareVariant();
        AddDevice(L"Phone", 6);
        hendra_test::CopyGermanCatalogues(programDir);
        const gallery::Variant& variant = gallery::CurrentVariant();
        Start(L"/lang:" + variant.language + (variant.dark ? L" /dark" : L""));
        ASSERT_FALSE(HasFatalFailure());
        ChooseDevice(L"Phone");
        ASSERT_FALSE(HasFatalFailure());
        HWND types = nullptr;
        EnumChildWindows(
            main,
            [](HWND child, LPARAM found) -> BOOL {
                if (_wcsicmp(test::ClassOf(child).c_str(), L"ListBox") != 0 || GetParent(child) == GetAncestor(child, GA_ROOT))
                    return TRUE;
                *reinterpret_cast<HWND*>(found) = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&types));
        ASSERT_NE(types, nullptr);
        group = GetParent(types);
        HWND compress = FindWindowExW(group, nullptr, L"Button", nullptr);
        ASSERT_NE(compress, nullptr);
        hendra_test::Click(compress);
        ASSERT_TRUE(test::WaitForCondition([&] { return IsWindowVisible(types) != FALSE; }, 20000));
        hendra_test::Flush(main);
    }
    void TearDown() override {
        if (!process) return;
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(process->Wait(30000), 0) << "the program did not end cleanly when its window was closed";
    }
    HWND group = nullptr;
};

TEST_F(HendraProgram, Menu) {
    HWND menuButton = test::FindChild(main, _(L"Menu"), L"Button");
    ASSERT_NE(menuButton, nullptr);
    ASSERT_TRUE(gallery::CaptureMenu(process->Id(), [&] { hendra_test::Click(menuButton); }, L"hendra.menu"));
    // Esc as the open menu reads it, from its owner's queue.
    PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(main, WM_KEYUP, VK_ESCAPE, 0xC0000000);
    EXPECT_TRUE(test::WaitForCondition([&] { return !test::FindProcessWindow(process->Id(), L"#32768"); }, 10000));
}

// The picker opens from the push button of the compression group (its others are check boxes).
TEST_F(HendraProgram, TypesNotToCompress) {
    HWND picker = nullptr;
    for (HWND b = FindWindowExW(group, nullptr, L"Button", nullptr); b && !picker; b = FindWindowExW(group, b, L"Button", nullptr)) {
        const LONG type = GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK;
        if (IsWindowVisible(b) && type != BS_AUTOCHECKBOX && type != BS_CHECKBOX && type != BS_GROUPBOX) picker = b;
    }
    ASSERT_NE(picker, nullptr);
    gallery::BeginForm();
    hendra_test::Click(picker);
    HWND form = nullptr;
    ASSERT_TRUE(test::WaitForCondition([&] { return (form = OtherFormOf(process->Id(), main)) != nullptr; }, 20000));
    hendra_test::Flush(form);
    gallery::Capture(form, L"hendra.types-not-to-compress");
    PostMessageW(form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(test::WaitForCondition([&] { return !IsWindow(form); }, 10000));
}

}  // namespace
