// The gallery of Wardel's forms: the status dialog of the tray icon and its pick list of changed
// files, the filter of a watched folder, the start screen, the hint window and the menu of the
// tray icon (drawn by the real program).
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/i18n/Translate.h"
#include "programs/wardel/MonTask.h"
#include "programs/wardel/ShowFilterDialog.h"
#include "programs/wardel/ShowHint.h"
#include "programs/wardel/ShowInfoDialog.h"
#include "programs/wardel/StartScreen.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Contrast.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

class WardelForms : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
};

// The status dialog as the tray icon opens it, with two changed files to list.
void OpenStatusDialog() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    ShowInfoDialog(L"Wardel - Vers. 1.1",
                   L"Directories to be monitored\r\n1. Directory: C:\\Users\\Ann\\Documents\r\n"
                   L"2. Directory: D:\\Projects\\Website",
                   L"Edit monitoring", StatusDialogAnchor(ABE_BOTTOM, info.rcWork, 50), true, true, true,
                   [](std::vector<std::wstring>& list) {
                       list = {L"01: C:\\Users\\Ann\\Documents\\letter.docx", L"02: D:\\Projects\\Website\\index.html"};
                   });
}

// A shown top-level window of this thread other than `besides` that holds a list box.
HWND ShownListWindow(HWND besides) {
    struct Search {
        HWND besides, found;
    } search{besides, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(p);
            if (w == s.besides || !IsWindowVisible(w) || test::Children(w, L"ListBox").empty()) return TRUE;
            s.found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(WardelForms, StatusDialog) {
    gallery::CaptureModal(
        L"wardel.status", OpenStatusDialog,
        [](HWND) {
            UpdateInfoDialogStatus(L"Next backup in 4 min", L"2 changed files");
            test::PumpMessages();
        });
}

// The pop-up pick list of the changed files beside the status dialog's "Show files".
TEST_F(WardelForms, PickList) {
    gallery::BeginForm();
    test::DialogDriver driver(60000);
    driver.Then([](HWND dialog) {
        HWND show = test::FindChild(dialog, _(L"Show files"), L"Button");
        ASSERT_TRUE(show);
        test::ClickButton(show);
        HWND list = nullptr;
        ASSERT_TRUE(test::WaitForCondition(
            [&] {
                test::PumpMessages();
                return (list = ShownListWindow(dialog)) != nullptr;
            },
            10000));
        gallery::Capture(list, L"wardel.pick-list");
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    OpenStatusDialog();
    EXPECT_TRUE(driver.Done());
}

TEST_F(WardelForms, Filter) {
    gallery::CaptureModal(L"wardel.filter", [] {
        TMonFilter filter;
        filter.IncludeSubDirs = true;
        filter.IncludeExts = true;
        filter.SubDirList.Add(L"Drafts");
        filter.ExtList.Add(L"docx");
        filter.ExtList.Add(L"xlsx");
        ShowFilterDialog(filter);
    });
}

TEST_F(WardelForms, StartScreen) {
    gallery::BeginForm();
    TStartScreen screen;
    screen.ShowMsg(L"Wardel - Vers. 1.1 (64-bit)");
    test::PumpMessages();
    gallery::Capture(screen.Handle(), L"wardel.start-screen");
}

// The hint window with a destination problem, as Wardel reports one while it keeps watching.
TEST_F(WardelForms, HintWindow) {
    gallery::BeginForm();
    std::unique_ptr<TfrmShowHint> hint;
    ShowHintWindow(hint, POINT{120, 120}, htError, L"Wardel - Vers. 1.1",
                   _(L"Backup destination \"E:\\Backup\" not available!") + L"\r\n" +
                       _(L"Please check that the backup medium is connected correctly!"),
                   0);
    test::PumpMessages();
    gallery::Capture(hint->Handle(), L"wardel.hint");
}

// The menu of the tray icon is drawn by the program itself: the real wardel.exe, with its
// settings in this prefix's configuration folder (this piece runs in a prefix of its own).
TEST_F(WardelForms, TrayMenu) {
    test::TempDir dir;
    const std::wstring documents = dir.File(L"Documents"), backup = dir.File(L"Backup");
    for (const std::wstring& d : {documents, backup}) CreateDirectoryW(d.c_str(), nullptr);
    const std::wstring task = dir.File(L"Documents.cvt");
    test::WriteFileBytes(task, test::Utf16File(L"[Global]\r\nDestination=" + backup + L"\r\nDestMode=1\r\nDirCount=1\r\n"
                                                L"Compress=0\r\nCompressAsZip=0\r\n[Dir000]\r\nSource=" + documents +
                                                L"\r\nBackupMode=1\r\nIncludeDirs=0\r\n"));
    wchar_t appData[MAX_PATH] = L"";
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData)));
    const std::wstring config = std::wstring(appData) + L"\\Corvex6";
    SHCreateDirectoryExW(nullptr, config.c_str(), nullptr);
    test::WriteFileBytes(config + L"\\Corvex.ini", test::Utf16File(L"[Config]\r\nShowNotifications=0\r\n"));
    test::WriteFileBytes(config + L"\\Wardel.ini",
                         test::Utf16File(L"[Config]\r\nInterval=300\r\nWriteLog=0\r\nSysTray=1\r\nCount=1\r\n"
                                         L"[Monitor00]\r\nBackupTask=" + task + L"\r\nDirectory=" + documents +
                                         L"\r\nRetainBak=0\r\nEnabled=1\r\n"));
    const gallery::Variant& variant = gallery::CurrentVariant();
    test::ChildProcess wardel(L"\"" + test::BinaryDir() + L"\\bin\\wardel.exe\" /force /hide /lang:" + variant.language +
                                  (variant.dark ? L" /dark" : L""),
                              std::map<std::wstring, std::wstring>{}, dir.Path());
    HWND main = nullptr;
    ASSERT_TRUE(test::WaitForCondition(
        // Hidden in the notification area: the only window of its class in this session.
        [&] { return (main = FindWindowW(L"TfrmWardel", nullptr)) != nullptr; }, 60000));
    gallery::BeginForm();
    HWND menu = nullptr;
    // What the notification area sends for a press of the right button on the icon; again
    // when the program was not ready for it yet.
    ASSERT_TRUE(test::WaitForCondition(
        [&] {
            if (!menu) PostMessageW(main, WM_USER + 1, 2, WM_RBUTTONDOWN);
            return (menu = test::FindProcessWindow(wardel.Id(), L"#32768")) != nullptr;
        },
        20000));
    test::FlushMessages(main);
    gallery::Capture(menu, L"wardel.tray-menu");
    if (variant.dark) {
        // The menu window has no controls for the inspector to read: its items are read here.
        const test::Pixels pixels = test::ScreenPixels(menu);
        const test::TextContrast items = test::MeasureTextContrast(pixels, RECT{3, 3, pixels.Width() - 3, pixels.Height() - 3});
        EXPECT_LT(test::RelativeLuminance(items.back), 0.2) << std::hex << items.back;
        EXPECT_GE(items.ratio, 4.5) << std::hex << "text " << items.text << " on " << items.back;
    }
    // "Quit monitoring", the item above "Cancel", ends the program (closing its window would
    // only hide it in the notification area again).
    for (UINT key : {VK_UP, VK_UP, VK_RETURN}) {
        Sleep(300);
        PostMessageW(main, WM_KEYDOWN, key, 0);
        PostMessageW(main, WM_KEYUP, key, 0xC0000000);
    }
    EXPECT_EQ(wardel.Wait(30000), 0);
}

}  // namespace
