// The gallery of Wardel's forms: the status dialog of the tray icon and its pick list of changed
// files, the filter of a watched folder, the start screen, the hint window, the log viewer, and
// the menus of the tray icon and of "Settings" (drawn by the real program).
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "programs/wardel/MonTask.h"
#include "programs/wardel/ShowFilterDialog.h"
#include "programs/wardel/ShowHint.h"
#include "programs/wardel/ShowInfoDialog.h"
#include "programs/wardel/StartScreen.h"
#include "programs/wardel/StatusTexts.h"
#include "programs/wardel/WardelLog.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Gui.h"
#include "suite/controls/lists/SelectFromListDlg.h"
#include "suite/core/ui/WinUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// The program's title, as its caption shows it.
constexpr const wchar_t* kCaption = L"Wardel - Vers. 1.1";

class WardelForms : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
};

// The status dialog as the tray icon opens it, with two watched folders and two changed files
// to list: the texts are the program's own.
void OpenStatusDialog() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    ShowInfoDialog(kCaption, MonitoredFoldersText({L"C:\\Users\\Ann\\Documents", L"D:\\Projects\\Website"}),
                   _(L"Edit monitoring"), StatusDialogAnchor(ABE_BOTTOM, info.rcWork, 50), true, true, true,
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
            UpdateInfoDialogStatus(NextBackupLine(300, 250), ChangedFilesLine(2));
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

// The choice of a task's source folder when the task names several, as "Add" offers it.
TEST_F(WardelForms, FolderOfTask) {
    gallery::CaptureModal(L"wardel.folder-of-task", [] {
        std::vector<std::wstring> list{L"C:\\Users\\Ann\\Documents", L"D:\\Projects\\Website", L"E:\\Photos"};
        std::wstring chosen = list.front();
        SelectFromList(CenterOnMainFormPos, _(L"Select directory to be monitored"),
                       SafeFormat(_(L"Source directories found in the backup task \"%s\""), {L"Documents.buj"}), L"", 0, 1,
                       tcNone, L"", list, chosen);
    });
}

TEST_F(WardelForms, StartScreen) {
    gallery::BeginForm();
    TStartScreen screen;
    screen.ShowMsg(std::wstring(kCaption) + L" (64-bit)");
    test::PumpMessages();
    gallery::Capture(screen.Handle(), L"wardel.start-screen");
}

// The hint window with a destination problem, as Wardel reports one while it keeps watching.
TEST_F(WardelForms, HintWindow) {
    gallery::BeginForm();
    std::unique_ptr<TfrmShowHint> hint;
    ShowHintWindow(hint, POINT{120, 120}, htError, kCaption,
                   SafeFormat(_(L"Backup destination \"%s\" not available!"), {L"E:\\Backup\\"}) + L"\r\n" +
                       SafeFormat(_(L"Monitored directory \"%s\""), {L"01: C:\\Users\\Ann\\Documents"}) + L"\r\n" +
                       _(L"Please check that the backup medium is connected correctly!"),
                   0);
    test::PumpMessages();
    gallery::Capture(hint->Handle(), L"wardel.hint");
}

// A daily log of two runs, one with a destination that was not there, in the text viewer as
// "Show log file" opens it.
TEST_F(WardelForms, LogViewer) {
    test::TempDir dir;
    const std::wstring folder = L"C:\\Users\\Ann\\Documents";
    std::wstring text;
    for (int run = 0; run < 2; ++run) {
        const std::wstring when = rtl::DateTimeToStr(rtl::EncodeDateTime(2026, 5, 3, 9 + run, 14, 2, 0));
        text += when + L"  ==> " +
                SafeFormat(_(L"%s need to be backed up"), {FileCountText(3)}) + L"\r\n";
        for (const wchar_t* name : {L"letter.docx", L"budget 2026.xlsx", L"notes.txt"})
            text += L"   => 01: " + folder + L"\\" + name + L" => D:\\Backup\\Documents\\ (Documents.buj)\r\n";
    }
    text += L" *** 02: " + SafeFormat(_(L"Directory \"%s\" not found!"), {L"D:\\Projects\\Website"}) + L"\r\n";
    const std::wstring file = dir.File(L"Wardel 2026-05-03.log");
    test::WriteFileBytes(file, "\xEF\xBB\xBF" + test::Narrow(text));
    gallery::CaptureModal(L"wardel.log-viewer", [&] { ShowDailyLogFile(kCaption, file, TPrinterSettings{}); });
}

// The real wardel.exe with one watched folder, its settings in this prefix's configuration
// folder (this piece runs in a prefix of its own): hidden in the notification area, or with its
// window shown.
class WardelProgram : public WardelForms {
protected:
    void Start(bool hidden) {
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
                             test::Utf16File(L"[Config]\r\nInterval=300\r\nWriteLog=0\r\nSysTray=" +
                                             std::wstring(hidden ? L"1" : L"0") + L"\r\nCount=1\r\n[Monitor00]\r\nBackupTask=" +
                                             task + L"\r\nDirectory=" + documents + L"\r\nRetainBak=0\r\nEnabled=1\r\n"));
        const gallery::Variant& variant = gallery::CurrentVariant();
        wardel = std::make_unique<test::ChildProcess>(
            L"\"" + test::BinaryDir() + L"\\bin\\wardel.exe\" /force" + (hidden ? L" /hide" : L"") + L" /lang:" +
                variant.language + (variant.dark ? L" /dark" : L""),
            std::map<std::wstring, std::wstring>{}, dir.Path());
        ASSERT_TRUE(test::WaitForCondition(
            // The only window of its class in this session.
            [&] { return (main = FindWindowW(L"TfrmWardel", nullptr)) != nullptr && (hidden || IsWindowVisible(main)); },
            60000));
    }
    // Keys as the open menu reads them, from its owner's queue.
    void Keys(std::initializer_list<UINT> keys) {
        for (UINT key : keys) {
            Sleep(300);
            PostMessageW(main, WM_KEYDOWN, key, 0);
            PostMessageW(main, WM_KEYUP, key, 0xC0000000);
        }
    }
    test::TempDir dir;
    std::unique_ptr<test::ChildProcess> wardel;
    HWND main = nullptr;
};

// The menu of the tray icon is drawn by the program itself.
TEST_F(WardelProgram, TrayMenu) {
    Start(true);
    ASSERT_FALSE(HasFatalFailure());
    // What the notification area sends for a press of the right button on the icon; again
    // when the program was not ready for it yet.
    ASSERT_TRUE(gallery::CaptureMenu(
        wardel->Id(), [&] { PostMessageW(main, WM_USER + 1, 2, WM_RBUTTONDOWN); }, L"wardel.tray-menu"));
    // "Quit monitoring", the item above "Cancel", ends the program (closing its window would
    // only hide it in the notification area again).
    Keys({VK_UP, VK_UP, VK_RETURN});
    EXPECT_EQ(wardel->Wait(30000), 0);
}

// The menu of the window's "Settings" button, beside the button as a click there opens it.
TEST_F(WardelProgram, SettingsMenu) {
    Start(false);
    ASSERT_FALSE(HasFatalFailure());
    HWND settings = nullptr;
    ASSERT_TRUE(test::WaitForCondition([&] { return (settings = test::FindChild(main, _(L"Settings"), L"Button")) != nullptr; },
                                       20000));
    RECT r{};
    GetWindowRect(settings, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    test::FlushMessages(main);
    ASSERT_TRUE(gallery::CaptureMenu(
        wardel->Id(),
        [&] {
            PostMessageW(GetParent(settings), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(settings), BN_CLICKED),
                         reinterpret_cast<LPARAM>(settings));
        },
        L"wardel.settings-menu"));
    Keys({VK_ESCAPE});
    ASSERT_TRUE(test::WaitForCondition([&] { return !test::FindProcessWindow(wardel->Id(), L"#32768"); }, 10000));
    // Without "Keep running in background" closing the window ends the program.
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(wardel->Wait(30000), 0);
}

}  // namespace
