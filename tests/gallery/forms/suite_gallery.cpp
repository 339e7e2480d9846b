// The gallery of the suite's common dialogs: messages, inputs, lists, passwords, the directory
// chooser, the file list, the shortcut editor, the text viewer and the status window, each
// with the kind of content the programs give it.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/i18n/Translate.h"
#include "suite/controls/inputs/CharTableDlg.h"
#include "suite/controls/inputs/InpText.h"
#include "suite/controls/inputs/MemoDlg.h"
#include "suite/controls/inputs/PhDlg.h"
#include "suite/controls/lists/EditFileListDlg.h"
#include "suite/controls/lists/EditHistListDlg.h"
#include "suite/controls/lists/SelectFromListDlg.h"
#include "suite/controls/messages/SelectDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/passwords/NewPwdDlg.h"
#include "suite/controls/passwords/PwdDlg.h"
#include "suite/controls/progress/StatWind.h"
#include "suite/controls/shell/ShellDirDlg.h"
#include "suite/controls/shell/ShowFilesDlg.h"
#include "suite/controls/shortcut/DesktopIconDlg.h"
#include "suite/controls/viewer/ShowMemo.h"
#include "suite/core/settings/PrinterSettings.h"
#include "suite/core/ui/WinUtils.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

class SuiteDialogs : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
    test::TempDir dir;
};

TObjectList Entries(std::initializer_list<const wchar_t*> texts) {
    TObjectList list;
    for (const wchar_t* t : texts) list.Add(t, std::make_shared<int>(1));
    return list;
}

TEST_F(SuiteDialogs, Messages) {
    gallery::CaptureModal(L"suite.message-information", [] {
        InfoDialog(L"The backup of 3 profiles has finished.|1,204 files (356 MB) were copied to D:\\Backup\\Mail.");
    });
    gallery::CaptureModal(L"suite.message-error", [] {
        ErrorDialog(L"The destination folder cannot be written.|D:\\Backup\\Mail\\2024-05-03: access denied.");
    });
    gallery::CaptureModal(L"suite.message-confirm", [] {
        ConfirmDialog(L"Delete the task \"Daily mail backup\" from the list?");
    });
    gallery::CaptureModal(L"suite.select", [] {
        ShowSelectDialog(L"Restore", L"Restore which files of the profile \"Work\"?", mtConfirmation, 0,
                         {L"All files", L"Newer files only", L"Cancel"}, L"Ask again next time", 0, 0, L"");
    });
}

// Clicks the last shown radio button of `dialog`: the placeholder picker's item that leads to
// its next page.
void ClickLastRadio(HWND dialog) {
    HWND last = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM found) -> BOOL {
            if (IsWindowVisible(child) && (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                test::ClassOf(child) == L"Button")
                *reinterpret_cast<HWND*>(found) = child;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&last));
    ASSERT_NE(last, nullptr);
    SendMessageW(last, BM_CLICK, 0, 0);
    test::PumpMessages();
}

TEST_F(SuiteDialogs, Inputs) {
    gallery::CaptureModal(L"suite.input-text", [] {
        std::wstring text = L"Daily mail backup";
        InputText(CenterOnMainFormPos, L"Task name", L"Name of the new task:", true, text);
    });
    gallery::CaptureModal(L"suite.input-line", [] {
        std::wstring text = L"*.tmp";
        InputLine(CenterOnMainFormPos, L"Add item", L"Entry:", text);
    });
    gallery::CaptureModal(L"suite.memo", [] {
        std::wstring text = L"<QueryList>\r\n  <Query Id=\"0\" Path=\"System\">\r\n    <Select Path=\"System\">*</Select>\r\n"
                            L"  </Query>\r\n</QueryList>";
        EditMemoText(CenterOnMainFormPos, L"Event query", L"Query:", text);
    });
    gallery::CaptureModal(L"suite.char-table", [] { SelectTableChar(CenterOnMainFormPos, L"Tahoma"); });
    // Each page with the items that lead to the two pages reached only from within the dialog.
    gallery::CaptureModalPages([] { SelectPlaceholder(CenterOnMainFormPos, ptTime, L"Insert"); },
                               {{L"suite.placeholder-time", nullptr}, {L"suite.placeholder-time-other", ClickLastRadio}});
    gallery::CaptureModalPages([] { SelectPlaceholder(CenterOnMainFormPos, ptPath, L"Insert"); },
                               {{L"suite.placeholder-path", nullptr}, {L"suite.placeholder-system", ClickLastRadio}});
}

TEST_F(SuiteDialogs, Lists) {
    gallery::CaptureModal(L"suite.file-list", [] {
        TObjectList list = Entries({L"daily.buj", L"\"sub\\weekly mail.buj\"", L"D:\\Tasks\\monthly.buj"});
        EditFileList(CenterOnMainFormPos, L"Tasks", L"Task files:", L"task files", L"C:\\Tasks", L"Task files|*.buj",
                     list, eoAdd | eoEdit | eoDelete | eoOrder);
    });
    gallery::CaptureModal(L"suite.history-list", [] {
        TObjectList list = Entries({L"D:\\Backup\\Mail", L"\\\\server\\share\\Backup", L"E:\\"});
        int index = 0;
        EditHistoryList(CenterOnMainFormPos, L"Destinations", L"Earlier destinations:", list, true, true, index);
    });
    gallery::CaptureModal(L"suite.select-from-list", [] {
        std::vector<std::wstring> list{L"*.tmp", L"*.bak", L"Thumbs.db", L"~*.*"};
        std::wstring text;
        SelectFromList(CenterOnMainFormPos, L"Excluded files", L"Files not copied:", L"", soEdit | soOrder | soDelAll,
                       1, tcNone, L"*.tmp;*.bak", list, text);
    });
}

TEST_F(SuiteDialogs, Passwords) {
    gallery::CaptureModal(L"suite.password", [] {
        std::wstring pwd;
        int encMode = 0;
        InputPassword(CenterOnMainFormPos, L"Password", L"Password of the task \"Daily mail backup\":", true, true,
                      pwd, encMode);
    });
    gallery::CaptureModal(L"suite.new-password", [] {
        std::string pwd = "Correct-Horse-7";
        NewPasswordDialog(CenterOnMainFormPos, L"New password", pwd, true, true, 8);
    });
}

TEST_F(SuiteDialogs, DirectoryChooserAndFiles) {
    CreateDirectoryW(dir.File(L"Mail").c_str(), nullptr);
    CreateDirectoryW(dir.File(L"Mail\\Inbox").c_str(), nullptr);
    test::WriteFileBytes(dir.File(L"Mail\\Inbox\\message.eml"), "Subject: hello\r\n\r\nText\r\n");
    test::WriteFileBytes(dir.File(L"Mail\\prefs.js"), "user_pref(\"a\", 1);\n");
    SetShellDirDialogIni(dir.File(L"chooser.ini"), L"DirDialog");
    gallery::CaptureModal(L"suite.directory-chooser", [&] {
        std::wstring chosen = dir.File(L"Mail");
        ExecuteShellDirDialog(L"Destination folder", false, false, false, dir.Path(), chosen);
    });
    // "Show files" offered, then ticked: the files of the chosen folder show below its tree.
    gallery::CaptureModalPages(
        [&] {
            std::wstring chosen = dir.File(L"Mail");
            ExecuteShellDirDialog(L"Destination folder", false, true, false, dir.Path(), chosen);
        },
        {{L"suite.directory-chooser-files", nullptr},
         {L"suite.directory-chooser-files-shown", [](HWND dialog) {
              HWND box = test::FindChild(dialog, _(L"Show files"), L"Button");
              ASSERT_NE(box, nullptr);
              test::ClickButton(box);
              test::PumpMessages();
          }}});
    FreeShellDirDialog();
    gallery::CaptureModal(L"suite.show-files", [&] { ShowDirectoryFiles(L"Files of the profile", dir.File(L"Mail")); });
}

TEST_F(SuiteDialogs, ShortcutEditor) {
    gallery::CaptureModal(L"suite.desktop-shortcut", [] {
        std::wstring name = L"Daily mail backup", desc = L"Backs up the mail profiles", options = L"/auto";
        int runAs = 0, autoTask = 0;
        EditDesktopShortcut(L"Desktop shortcut", L"daily.buj", L"", name, desc, options, runAs, autoTask);
    });
}

TEST_F(SuiteDialogs, TextViewerAndStatus) {
    const std::wstring log = dir.File(L"backup.log");
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += "2024-05-03 21:14:" + std::to_string(10 + i % 50) + "  Copied C:\\Users\\Ann\\Mail\\Inbox\\message" +
                std::to_string(i) + ".eml\r\n";
    test::WriteFileBytes(log, text);
    gallery::CaptureModal(L"suite.text-viewer", [&] {
        TPrinterSettings printer;
        ShowTextFile(L"Backup log", log, CenterOnMainFormPos, stModal,
                     ShowButtons({sbOpen, sbPrint, sbSearch, sbSection, sbError, sbFont, sbCodepage}), printer, true, 0);
    });
    gallery::BeginForm();
    TStatusWindow status;
    status.ShowStatus(CenterOnMainFormPos, L"Backup", L"Copying the profile \"Work\"", true, 0);
    status.SetInfo(L"C:\\Users\\Ann\\AppData\\Roaming\\Thunderbird\\Profiles\\work\\Mail\\Inbox");
    status.SetProgress(40);
    test::PumpMessages();
    gallery::Capture(status.Handle(), L"suite.status-window");
}

}  // namespace
