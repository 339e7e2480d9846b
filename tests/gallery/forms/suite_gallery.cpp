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

// Opens the dialogs one after another with fixed sample content and has the gallery capture each
// under its own form name. A modal dialog is started inside a callback given to CaptureModal;
// where one dialog has several views, CaptureModalPages also takes a list of steps that move it
// from view to view. The status window is not run that way, so its test shows, fills and captures
// it directly. SetUp prepares the gallery variant before each test, and files the dialogs read are
// written to the fixture's temporary directory first.
class SuiteDialogs : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
    // The test framework builds a new fixture for each test, so files written by one test are not
    // seen by the next.
    test::TempDir dir;
};

// Pairs each text with its own shared int of value 1, so entries carry a non-null object and no
// two share one.
TObjectList Entries(std::initializer_list<const wchar_t*> texts) {
    TObjectList list;
    for (const wchar_t* t : texts) list.Add(t, std::make_shared<int>(1));
    return list;
}

TEST_F(SuiteDialogs, Messages) {
    gallery::CaptureModal(L"suite.message-information", [] {
        InfoDialog(_(L"Corvane was terminated!"));
    });
    gallery::CaptureModal(L"suite.message-error", [] {
        // The template is translated before the values go in, so the lookup key stays the constant
        // text with its two %s and not a text that changes with the path.
        ErrorDialog(SafeFormat(_(L"Directory \"%s\" is already monitored with the backup task \"%s\"!"),
                               {L"C:\\Users\\Ann\\Documents", L"Documents.buj"}));
    });
    gallery::CaptureModal(L"suite.message-confirm", [] {
        ConfirmDialog(SafeFormat(_(L"Remove selected backup schedule \"%s\" from list?"), {L"Documents, daily"}));
    });
    gallery::CaptureModal(L"suite.select", [] {
        // Hendra's question before it synchronises.
        const std::wstring text =
            SafeFormat(_(L"The backup directory \"%s\"\r\nwill be synchronized with the selected directories of your "
                         L"mobile device."),
                       {L"D:\\Backup\\Phone"}) +
            L"\r\n" +
            _(L"Please note that this will delete files from your backup.\r\nIf the destination is on a local drive, the "
              L"option \"Use Recycle Bin\" can be used.");
        ShowSelectDialog(_(L"Synchronize backup directory"), text, mtConfirmation, 0, {_(L"Synchronize")},
                         _(L"Use Recycle Bin"), 0, 256, L"");
    });
}

// Clicks the last shown radio button of `dialog`: the placeholder picker's item that leads to
// its next page.
void ClickLastRadio(HWND dialog) {
    // Stays null when nothing matches, which the assertion after the enumeration relies on. The
    // callback captures nothing, as a Windows callback must, and reaches this variable through the
    // LPARAM.
    HWND last = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM found) -> BOOL {
            // The button type is a number in the low style bits, not a set of flags, so it is
            // masked and compared as a whole. Those bits mean other things for other window
            // classes, hence the class check. The visibility test leaves out radio buttons on
            // hidden pages.
            if (IsWindowVisible(child) && (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                test::ClassOf(child) == L"Button")
                *reinterpret_cast<HWND*>(found) = child;
            // Going on after a match lets a later one overwrite it: with three visible radio
            // buttons, the third enumerated remains.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&last));
    // The assertion returns from this function only; it records the failure and skips the click,
    // but does not by itself end the calling test.
    ASSERT_NE(last, nullptr);
    // SendMessageW returns after the click has been handled; messages posted meanwhile are still
    // queued, so they are pumped next.
    SendMessageW(last, BM_CLICK, 0, 0);
    test::PumpMessages();
}

TEST_F(SuiteDialogs, Inputs) {
    gallery::CaptureModal(L"suite.input-text", [] {
        std::wstring text = L"Documents, daily";
        InputText(CenterOnMainFormPos, _(L"Alternating schedule"), _(L"Name of new scheduled task:"), false, text);
    });
    gallery::CaptureModal(L"suite.input-line", [] {
        std::wstring text = L"C:\\Users\\Ann\\Documents\\report.pdf";
        InputLine(CenterOnMainFormPos, _(L"Add attachment"), _(L"File path:"), text);
    });
    gallery::CaptureModal(L"suite.memo", [] {
        std::wstring text = L"<QueryList>\r\n  <Query Id=\"0\" Path=\"System\">\r\n    <Select Path=\"System\">*</Select>\r\n"
                            L"  </Query>\r\n</QueryList>";
        EditMemoText(CenterOnMainFormPos, _(L"On waking up the computer:"), _(L"Query string to select the event:"), text);
    });
    gallery::CaptureModal(L"suite.char-table", [] { SelectTableChar(CenterOnMainFormPos, L"Tahoma"); });
    // Each page with the items that lead to the two pages reached only from within the dialog.
    gallery::CaptureModalPages([] { SelectPlaceholder(CenterOnMainFormPos, ptTime, L""); },
                               {{L"suite.placeholder-time", nullptr}, {L"suite.placeholder-time-other", ClickLastRadio}});
    // The first entry has no step and stands for the page the dialog opens with; the second gets
    // to its page through ClickLastRadio.
    gallery::CaptureModalPages([] { SelectPlaceholder(CenterOnMainFormPos, ptPath, L""); },
                               {{L"suite.placeholder-path", nullptr}, {L"suite.placeholder-system", ClickLastRadio}});
    // The pages the other callers open: the mail subject, the commands before and after a run,
    // the logs' names and a portable device's destination.
    const struct {
        TPhType page;
        const wchar_t* form;
    } pages[] = {{ptMail, L"suite.placeholder-mail"},         {ptPreEx, L"suite.placeholder-before"},
                 {ptPostEx, L"suite.placeholder-after"},      {ptBuLog, L"suite.placeholder-backup-log"},
                 {ptOtherLog, L"suite.placeholder-other-log"}, {ptPortable, L"suite.placeholder-device"}};
    // Each row opens a dialog of its own, so another start page needs only a new row with a
    // distinct form name.
    for (const auto& p : pages)
        gallery::CaptureModal(p.form, [&] { SelectPlaceholder(CenterOnMainFormPos, p.page, L""); });
}

TEST_F(SuiteDialogs, Lists) {
    gallery::CaptureModal(L"suite.file-list", [] {
        // Three ways to write an entry: a bare name, a quoted relative path containing a space,
        // and a full path on another drive than the C:\Tasks folder passed below.
        TObjectList list = Entries({L"daily.buj", L"\"sub\\weekly mail.buj\"", L"D:\\Tasks\\monthly.buj"});
        // As the scheduled-task wizard edits its list of backup tasks.
        const std::wstring action = _(L"Backup");
        // The translated word is put into translated templates: untranslated, the label becomes
        // "Tasks (Backup):", the entry name "Backup task" and the filter "Backup
        // tasks|*.buj|all|*.*".
        EditFileList(CenterOnMainFormPos, _(L"Edit task list"), SafeFormat(_(L"Tasks (%s)"), {action}) + L":",
                     SafeFormat(_(L"%s task"), {action}), L"C:\\Tasks", SafeFormat(_(L"Backup tasks|*.%s|all|*.*"), {L"buj"}),
                     list, eoAdd | eoEdit | eoDelete | eoOrder);
    });
    gallery::CaptureModal(L"suite.history-list", [] {
        // Covers a folder on a drive, a network share and a bare drive root.
        TObjectList list = Entries({L"D:\\Backup\\Mail", L"\\\\server\\share\\Backup", L"E:\\"});
        int index = 0;
        EditHistoryList(CenterOnMainFormPos, _(L"Edit group list"), _(L"Backup groups"), list, true, true, index);
    });
    gallery::CaptureModal(L"suite.select-from-list", [] {
        std::vector<std::wstring> list{L"*.tmp", L"*.bak", L"Thumbs.db", L"~*.*"};
        std::wstring text;
        SelectFromList(CenterOnMainFormPos, _(L"Mail profile"), _(L"Filter expressions:"), L"", soEdit | soOrder | soDelAll,
                       1, tcNone, L"*.tmp;*.bak", list, text);
    });
}

TEST_F(SuiteDialogs, Passwords) {
    gallery::CaptureModal(L"suite.password", [] {
        std::wstring pwd;
        int encMode = 0;
        // As Lunsett asks before it opens a task under another account.
        InputPassword(CenterOnMainFormPos, L"Lunsett",
                      SafeFormat(_(L"Enter the password for user \"%s\"\r\nto start the backup task \"%s\""),
                                 {L"Administrator", L"daily.buj"}),
                      true, true, pwd, encMode);
    });
    gallery::CaptureModal(L"suite.new-password", [] {
        std::string pwd = "Correct-Horse-7";
        NewPasswordDialog(CenterOnMainFormPos, _(L"User name: ") + L"Administrator", pwd, true, true, 8);
    });
}

TEST_F(SuiteDialogs, DirectoryChooserAndFiles) {
    // Parents come first, since CreateDirectoryW does not create missing ones. Mail ends up with
    // one file directly in it and one in Inbox.
    CreateDirectoryW(dir.File(L"Mail").c_str(), nullptr);
    CreateDirectoryW(dir.File(L"Mail\\Inbox").c_str(), nullptr);
    test::WriteFileBytes(dir.File(L"Mail\\Inbox\\message.eml"), "Subject: hello\r\n\r\nText\r\n");
    test::WriteFileBytes(dir.File(L"Mail\\prefs.js"), "user_pref(\"a\", 1);\n");
    // Set before the first chooser runs, and placed in the temporary directory so the ini file
    // belongs to this test alone.
    SetShellDirDialogIni(dir.File(L"chooser.ini"), L"DirDialog");
    gallery::CaptureModal(L"suite.directory-chooser", [&] {
        std::wstring chosen = dir.File(L"Mail");
        ExecuteShellDirDialog(_(L"Select destination directory"), false, false, false, dir.Path(), chosen);
    });
    // "Show files" offered, then ticked: the files of the chosen folder show below its tree.
    gallery::CaptureModalPages(
        [&] {
            std::wstring chosen = dir.File(L"Mail");
            // Differs from the first chooser call only in the second flag, which is true here.
            ExecuteShellDirDialog(_(L"Select destination directory"), false, true, false, dir.Path(), chosen);
        },
        {{L"suite.directory-chooser-files", nullptr},
         {L"suite.directory-chooser-files-shown", [](HWND dialog) {
              // The caption is looked up through the same translation call, so the box is found in
              // whichever language is active.
              HWND box = test::FindChild(dialog, _(L"Show files"), L"Button");
              ASSERT_NE(box, nullptr);
              test::ClickButton(box);
              test::PumpMessages();
          }}});
    // Comes after both chooser runs, which are the last uses of that dialog in this test.
    FreeShellDirDialog();
    gallery::CaptureModal(L"suite.show-files", [&] { ShowDirectoryFiles(_(L"Mail profile") + L": default", dir.File(L"Mail")); });
}

TEST_F(SuiteDialogs, ShortcutEditor) {
    gallery::CaptureModal(L"suite.desktop-shortcut", [] {
        // As Kalvo names a shortcut to a schedule: after the schedule's file.
        std::wstring name = L"CvSched-daily", desc = name, options = L"/auto";
        int runAs = 0, autoTask = 0;
        // The name and the description both start as "CvSched-daily", but as separate strings, so
        // a change to one leaves the other alone.
        EditDesktopShortcut(_(L"Create desktop shortcut for alternating backup"), L"daily.buj", L"", name, desc, options,
                            runAs, autoTask);
    });
}

TEST_F(SuiteDialogs, TextViewerAndStatus) {
    // The mail delivery's protocol, as its status dialog shows it: the server's words, in no language of ours.
    const std::wstring log = dir.File(L"smtp.log");
    std::string text;
    // Eight rounds of five lines give a 40-line log. The seconds run from 11 to 18, so they keep
    // two digits, and the fixed times make the text the same on every run.
    for (int i = 1; i <= 8; ++i)
        text += "2024-05-03 21:14:" + std::to_string(10 + i) + " > 220 smtp.example.com ESMTP ready\r\n< EHLO ann-pc\r\n"
                "> 250-smtp.example.com\r\n> 250-SIZE 35882577\r\n> 250 AUTH LOGIN PLAIN\r\n";
    test::WriteFileBytes(log, text);
    gallery::CaptureModal(L"suite.text-viewer", [&] {
        TPrinterSettings printer;
        ShowTextFile(_(L"Mail delivery status"), log, CenterOnMainFormPos, stModal,
                     ShowButtons({sbOpen, sbPrint, sbSearch, sbSection, sbError, sbFont, sbCodepage}), printer, true, 0);
    });
    // No modal callback wraps this window, so the form is begun by hand before the window is
    // created.
    gallery::BeginForm();
    TStatusWindow status;
    status.ShowStatus(CenterOnMainFormPos, _(L"Checking mail settings"), _(L"Sending mail"), true, 0);
    status.SetInfo(L"C:\\Users\\Ann\\AppData\\Roaming\\Thunderbird\\Profiles\\work\\Mail\\Inbox");
    status.SetProgress(40);
    // Lets the queued messages of the window run before the capture, after the text and the
    // progress of 40 have been set.
    test::PumpMessages();
    // Has to happen while the local status object is alive, as the handle comes from it.
    gallery::Capture(status.Handle(), L"suite.status-window");
}

}  // namespace
