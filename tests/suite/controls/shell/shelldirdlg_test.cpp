// The directory chooser under real windows, inside a temporary tree: a start folder opens under
// Computer, a missing one falls back to Documents, folders are created (all levels) and deleted
// for good, a drive root cannot be deleted, typing in the field moves the tree only to folders
// that exist and never rewrites the field, the history keeps fifteen entries, and the INI
// section holds exactly history and geometry; the file browser climbs no higher than its start.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/MemIniFile.h"
#include "platform/ui/Application.h"
#include "platform/win32/Com.h"
#include "suite/controls/shell/ShellDirDlg.h"
#include "suite/controls/shell/ShowFilesDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/system/WinShell.h"
#include "suite/core/ui/StyleUtils.h"
#include "tests/suite/controls/PixelCanvas.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

// Drives the directory chooser and the file browser as a user would, through modal windows. A test
// that opens a dialog first queues handlers on a DialogDriver and then makes the call that blocks
// until the window closes. The handlers take the windows in the order they appear, so one that
// opens a further dialog is still running while the next handler answers it. Text needed after
// closing is copied into locals of the test. The tests share the fixture's layout of folders,
// which is built anew each time, and the fixture also releases the shared chooser behind
// ShellDirDialog().
class DirectoryChooser : public testing::Test {
protected:
    void SetUp() override {
        ui::App().Initialize();
        // "To recycle bin" moves into this folder instead of the machine's trash.
        bin_ = dir_.File(L"bin");
        CreateDirectoryW(bin_.c_str(), nullptr);
        // Set before any chooser exists. The variable belongs to the whole process, and each SetUp
        // points it to the new test's folder.
        _wputenv_s(L"SUITE_RECYCLE_DIR", bin_.c_str());
        root_ = dir_.File(L"tree");
        CreateDirectoryW(root_.c_str(), nullptr);
        CreateDirectoryW((root_ + L"\\alpha").c_str(), nullptr);
        CreateDirectoryW((root_ + L"\\alpha\\inner").c_str(), nullptr);
        test::WriteFileBytes(root_ + L"\\alpha\\inner\\ro.txt", "x");
        // One read-only file two levels down, so that deleting alpha has to cope with both a
        // sub-folder and the attribute.
        SetFileAttributesW((root_ + L"\\alpha\\inner\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        CreateDirectoryW((root_ + L"\\beta").c_str(), nullptr);
        test::WriteFileBytes(root_ + L"\\file.txt", "file");
    }
    // Releases the chooser that ShellDirDialog() hands out, so that its history and settings do
    // not reach the next test.
    void TearDown() override { FreeShellDirDialog(); }

    static bool IsFolder(const std::wstring& path) {
        const DWORD a = GetFileAttributesW(path.c_str());
        // The first check is needed: INVALID_FILE_ATTRIBUTES has all bits set, so a missing path
        // would otherwise look like a folder.
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }

    // Declared first, so COM is initialised before the other members exist and is released after
    // them.
    w32::ComInit com_{COINIT_APARTMENTTHREADED};
    test::TempDir dir_;
    std::wstring root_, bin_;
};

TEST_F(DirectoryChooser, NavigatesCreatesAndDeletesInsideATemporaryTree) {
    TShellDirDialog chooser;
    std::wstring dir = root_;
    std::wstring journal;
    test::DialogDriver driver(60000);
    // Four windows are expected: the chooser, the prompt for the new folder's name, the choice of
    // how to delete, and the report. The first handler spans the whole test, and the other three
    // run nested inside its clicks.
    driver
        .Then([&](HWND) {
            EXPECT_TRUE(chooser.spbComputer.Down());
            EXPECT_EQ(chooser.ShellTreeView.Root(), L"rfMyComputer");
            EXPECT_TRUE(SameDirName(chooser.ShellTreeView.Path(), root_));
            EXPECT_TRUE(SameDirName(chooser.DirectoryText(), root_));
            EXPECT_FALSE(chooser.spbHome.Visible());
            EXPECT_TRUE(chooser.btbOK.Enabled());
            chooser.NavigateTo(root_ + L"\\alpha\\inner");
            EXPECT_TRUE(SameDirName(chooser.ShellTreeView.Path(), root_ + L"\\alpha\\inner"));
            chooser.spbUpClick();
            EXPECT_TRUE(SameDirName(chooser.ShellTreeView.Path(), root_ + L"\\alpha"));
            chooser.NavigateTo(root_ + L"\\beta");
            // Returns only after the second handler has entered the name and closed the prompt, so
            // the folders can be checked on the next line.
            chooser.spbNewClick();  // asks for the name: two levels at once
            EXPECT_TRUE(IsFolder(root_ + L"\\beta\\new\\deeper"));
            EXPECT_TRUE(SameDirName(chooser.ShellTreeView.Path(), root_ + L"\\beta\\new\\deeper"));
            // "Definitely" on alpha: its sub-folder with a read-only file goes too.
            chooser.NavigateTo(root_ + L"\\alpha");
            EXPECT_TRUE(chooser.CanDeleteSelected());
            // Opens two windows in turn, answered by the third and fourth handlers, before it
            // returns.
            chooser.itmDeleteClick();
            EXPECT_FALSE(IsFolder(root_ + L"\\alpha"));
            // With the selected folder gone, the tree stands on its parent.
            EXPECT_TRUE(SameDirName(chooser.ShellTreeView.Path(), root_));
            EXPECT_TRUE(IsFolder(root_ + L"\\beta"));
            EXPECT_TRUE(test::FileExists(root_ + L"\\file.txt"));
            // Drive roots and virtual folders cannot be deleted.
            chooser.NavigateTo(L"C:\\");
            EXPECT_FALSE(chooser.CanDeleteSelected());
            // Back to beta before OK, because the folder selected then is what Execute hands back
            // in dir.
            chooser.NavigateTo(root_ + L"\\beta");
            test::ClickButton(chooser.btbOK.Handle());
        })
        .Then([&](HWND ask) {
            // The suite's one-line input dialog: the tree's path as caption, the prompt above.
            EXPECT_TRUE(SameDirName(test::WindowText(ask), root_ + L"\\beta"));
            std::wstring texts;
            // The prompt's text may sit in any child window, so all their texts are joined and
            // searched as one.
            for (HWND child : test::Children(ask)) texts += test::WindowText(child) + L"\n";
            EXPECT_NE(texts.find(L"New subdirectory:"), std::wstring::npos) << test::Narrow(texts);
            HWND edit = test::Children(ask, L"Edit").at(0);
            SetWindowTextW(edit, L"new\\deeper");
            test::PressKey(edit, VK_RETURN);
        })
        .Then([&](HWND select) {
            // The choice and the report both add to this text. It is checked after Execute, when
            // the windows themselves are gone.
            for (HWND child : test::Children(select)) journal += test::WindowText(child) + L"\n";
            test::ClickButton(test::FindChild(select, L"Definitely", L"Button"));
        })
        .Then([&](HWND info) {
            for (HWND child : test::Children(info)) journal += test::WindowText(child) + L"\n";
            test::PressKey(nullptr, VK_RETURN);
        });
    EXPECT_TRUE(chooser.Execute(L"Backup folder", false, true, true, L"", dir));
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(journal.find(L"Delete \"" + root_ + L"\\alpha\""), std::wstring::npos) << test::Narrow(journal);
    // alpha and inner are the two directories, ro.txt is the file.
    EXPECT_NE(journal.find(L"2 directories with 1 files deleted!"), std::wstring::npos) << test::Narrow(journal);
    EXPECT_TRUE(SameDirName(dir, root_ + L"\\beta"));
    // Stops the test on a shorter string, since the check of the last character but one needs two.
    // Together the lines below require exactly one closing backslash.
    ASSERT_GE(dir.size(), 2u);
    EXPECT_EQ(dir.back(), L'\\');
    EXPECT_NE(dir[dir.size() - 2], L'\\');
    // Closing with OK puts the chosen folder at the front of the history.
    EXPECT_TRUE(SameDirName(chooser.History().at(0), root_ + L"\\beta"));
}

TEST_F(DirectoryChooser, ToTheRecycleBinMovesTheFolderAndReportsIt) {
    TShellDirDialog chooser;
    std::wstring dir = root_ + L"\\beta";
    std::wstring message;
    test::DialogDriver driver;
    driver
        .Then([&](HWND) {
            // No navigation is needed, as the chooser opened with beta selected. The call comes
            // back after the choice and the report have been closed.
            chooser.itmDeleteClick();
            EXPECT_FALSE(IsFolder(root_ + L"\\beta"));
            EXPECT_TRUE(SameDirName(chooser.ShellTreeView.Path(), root_));
            test::ClickButton(chooser.btbCancel.Handle());
        })
        .Then([](HWND select) { test::ClickButton(test::FindChild(select, L"To recycle bin", L"Button")); })
        .Then([&](HWND info) {
            for (HWND child : test::Children(info)) message += test::WindowText(child);
            test::PressKey(nullptr, VK_RETURN);
        });
    // Cancel makes Execute return false, but the deletion done while the window was open stands.
    EXPECT_FALSE(chooser.Execute(L"", false, false, true, L"", dir));
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(IsFolder(bin_ + L"\\beta"));
    EXPECT_NE(message.find(root_ + L"\\beta moved to Recycle Bin!"), std::wstring::npos) << test::Narrow(message);
}

TEST_F(DirectoryChooser, AFolderThatVanishedIsReportedNotDeleted) {
    TShellDirDialog chooser;
    std::wstring dir = root_ + L"\\beta";
    std::wstring message;
    test::DialogDriver driver;
    driver
        .Then([&](HWND) {
            // Removed behind the chooser's back while the tree still shows it. RemoveDirectoryW
            // takes empty folders only, which beta is.
            ASSERT_TRUE(RemoveDirectoryW((root_ + L"\\beta").c_str()));
            chooser.itmDeleteClick();
            // A neighbour must survive: the command may not fall back to some other folder when
            // its own is gone.
            EXPECT_TRUE(IsFolder(root_ + L"\\alpha"));
            chooser.itmUpdateClick();
            // After the refresh the vanished folder can no longer be selected.
            EXPECT_FALSE(chooser.ShellTreeView.SetPath(root_ + L"\\beta"));
            test::ClickButton(chooser.btbCancel.Handle());
        })
        .Then([&](HWND box) {
            for (HWND child : test::Children(box)) message += test::WindowText(child);
            test::PressKey(nullptr, VK_RETURN);
        });
    EXPECT_FALSE(chooser.Execute(L"", false, false, true, L"", dir));
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(message.find(L"Directory not found:\r\n" + root_ + L"\\beta!"), std::wstring::npos) << test::Narrow(message);
    // The error must not be followed by a report of success.
    EXPECT_EQ(message.find(L"deleted"), std::wstring::npos);
}

TEST_F(DirectoryChooser, TypingMovesTheTreeOnlyToExistingFoldersAndKeepsTheField) {
    TShellDirDialog chooser;
    std::wstring dir = root_;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        chooser.cbxSelectedDir.SetFocus();
        // The start of a name, the complete name, and a name that goes on past an existing folder:
        // only the second one exists.
        const std::wstring typed[] = {root_ + L"\\al", root_ + L"\\alpha", root_ + L"\\alpha\\x"};
        for (const std::wstring& text : typed) {
            SetWindowTextW(chooser.cbxSelectedDir.Handle(), text.c_str());
            // Setting the text from code is not typing, so the test sends the notification itself,
            // to the combo box's parent as the control would.
            SendMessageW(GetParent(chooser.cbxSelectedDir.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(chooser.cbxSelectedDir.Handle()), CBN_EDITCHANGE),
                         reinterpret_cast<LPARAM>(chooser.cbxSelectedDir.Handle()));
            EXPECT_EQ(chooser.DirectoryText(), text);  // never rewritten while typing
        }
        // Only the complete name moved the tree; the half-typed ones did not.
        EXPECT_TRUE(SameDirName(chooser.ShellTreeView.Path(), root_ + L"\\alpha"));
        // The field now ends in alpha\x, which does not exist, so OK is disabled even though the
        // tree stands on a real folder.
        EXPECT_FALSE(chooser.btbOK.Enabled());
        test::ClickButton(chooser.btbCancel.Handle());
    });
    EXPECT_FALSE(chooser.Execute(L"", false, false, true, L"", dir));
    // Cancel must leave the caller's folder exactly as it was passed in.
    EXPECT_EQ(dir, root_);
}

TEST_F(DirectoryChooser, AMissingStartFolderOpensDocumentsAndAnEmptyOneTheDesktop) {
    TShellDirDialog chooser;
    std::wstring dir = root_ + L"\\gone";
    {
        // The block ends this driver before the second one is made for the same chooser.
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            EXPECT_TRUE(SameDirName(chooser.ShellTreeView.Path(), GetShellDocumentsFolder()));
            EXPECT_TRUE(chooser.spbComputer.Down());
            test::PressKey(nullptr, VK_ESCAPE);
        });
        EXPECT_FALSE(chooser.Execute(L"", false, false, true, L"", dir));
        EXPECT_TRUE(driver.Done());
    }
    std::wstring empty;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_EQ(chooser.ShellTreeView.Root(), L"rfDesktop");
        EXPECT_TRUE(chooser.spbDesktop.Down());
        EXPECT_FALSE(chooser.spbHome.Visible());
        test::PressKey(nullptr, VK_ESCAPE);
    });
    EXPECT_FALSE(chooser.Execute(L"", false, false, true, L"", empty));
    EXPECT_TRUE(driver.Done());
}

TEST_F(DirectoryChooser, HistoryKeepsFifteenAndTheIniSectionHoldsOnlyItsKeys) {
    const std::wstring ini = dir_.File(L"Quilmar.ini");
    // Stale stands for a key the chooser does not know, in its own section, where it must vanish
    // on saving. The key under Other belongs to someone else and has to stay.
    test::WriteFileBytes(ini, "[Directories]\r\nHistory0=C:\\old\r\nStale=1\r\n[Other]\r\nKeep=1\r\n");
    SetShellDirDialogIni(ini, L"Directories");
    std::wstring dir = root_;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // The shared chooser is fetched inside the handler, while ChooseDirectory is running it,
        // and already holds the entry from the INI file.
        TShellDirDialog& chooser = *ShellDirDialog();
        EXPECT_EQ(chooser.History(), (std::vector<std::wstring>{L"C:\\old"}));
        // With the loaded entry this makes 17 folders for 15 places. The newest stand in front, so
        // C:\old and C:\dir0 fall off and C:\dir1 is last.
        for (int i = 0; i < 16; ++i) chooser.AddDirToHistory(L"C:\\dir" + std::to_wstring(i));
        EXPECT_EQ(chooser.History().size(), 15u);
        EXPECT_EQ(chooser.History().back(), L"C:\\dir1");
        // Letter case does not count when looking for a duplicate: dir5 moves to the front in its
        // new spelling and the size stays at 15.
        chooser.AddDirToHistory(L"c:\\DIR5");
        EXPECT_EQ(chooser.History().front(), L"c:\\DIR5");
        EXPECT_EQ(chooser.History().size(), 15u);
        test::ClickButton(chooser.btbCancel.Handle());
    });
    // The call ends with Cancel, and the history is saved nevertheless, as the checks of the file
    // show.
    EXPECT_FALSE(ChooseDirectory(L"Restore", false, false, L"", dir));
    const rtl::MemIniFile after(ini);
    std::vector<std::wstring> keys = after.ReadSection(L"Directories");
    std::vector<std::wstring> expected;
    for (int i = 0; i < 15; ++i) expected.push_back(L"History" + std::to_wstring(i));
    for (const wchar_t* key : {L"Top", L"Left", L"DirWidth", L"FileWidth", L"Fileview"}) expected.push_back(key);
    // Compares the order as well as the names: the fifteen history entries first, then the five
    // keys of window and view.
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(after.ReadString(L"Directories", L"History0", L""), L"c:\\DIR5");
    EXPECT_EQ(after.ReadString(L"Other", L"Keep", L""), L"1");
    // Detaches the shared settings from this test's temporary file, so that later tests do not
    // load from it or save to it.
    SetShellDirDialogIni(L"", L"");
}

// Folders with letters outside any ANSI code page survive the chooser's save and a new load,
// whether its INI file is new or an ANSI one it shares with other sections.
TEST_F(DirectoryChooser, TheHistoryKeepsFoldersOfAnyLetterInANewAndInAnAnsiIni) {
    const std::vector<std::wstring> folders{L"C:\\J\u00fcrgen", L"C:\\\u0395\u03bb\u03bb\u03ac\u03b4\u03b1",
                                            L"C:\\\u65e5\u672c"};
    struct Case {
        const char* name;
        const char* before;  // nullptr: no file yet
    };
    for (const Case& c : {Case{"new", nullptr}, Case{"ansi", "[Other]\r\nKeep=1\r\n"}}) {
        SCOPED_TRACE(c.name);
        // The name is widened character by character, which is enough because both names are plain
        // ASCII.
        const std::wstring ini = dir_.File(L"Chooser-" + std::wstring(c.name, c.name + std::strlen(c.name)) + L".ini");
        if (c.before) test::WriteFileBytes(ini, c.before);
        {
            TShellDirDialog chooser;
            chooser.LoadFromIni(ini, L"Directories");
            std::wstring dir = root_;
            test::DialogDriver driver;
            driver.Then([&](HWND) {
                // AddDirToHistory puts each folder in front, so adding them from last to first
                // leaves the history in the order of the list.
                for (auto it = folders.rbegin(); it != folders.rend(); ++it) chooser.AddDirToHistory(*it);
                test::ClickButton(chooser.btbCancel.Handle());
            });
            EXPECT_FALSE(chooser.Execute(L"", false, false, true, L"", dir));
            EXPECT_TRUE(driver.Done());
        }
        // FF FE is the byte order mark of UTF-16 little endian. The ANSI file must be converted to
        // it as well, since the Greek and Japanese names would not both fit one ANSI code page.
        EXPECT_EQ(test::ReadFileBytes(ini).substr(0, 2), "\xFF\xFE");
        // A second instance, so the history can only have come from the file.
        TShellDirDialog reloaded;
        reloaded.LoadFromIni(ini, L"Directories");
        EXPECT_EQ(reloaded.History(), folders);
        if (c.before) {
            EXPECT_EQ(rtl::MemIniFile(ini).ReadString(L"Other", L"Keep", L""), L"1");
        }
    }
}

TEST_F(DirectoryChooser, ZipArchivesAreFilesOfTheListAndTheHomeButtonTakesADriveRootAsRoot) {
    // Both parts are built with explicit lengths, 4 and 18, which keeps the zero bytes in the
    // 22-byte file.
    test::WriteFileBytes(root_ + L"\\backup.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    TShellDirDialog chooser;
    std::wstring dir = root_;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_TRUE(chooser.ShellListView.Visible());
        std::vector<std::wstring> names;
        for (int i = 0; i < chooser.ShellListView.Count(); ++i) names.push_back(chooser.ShellListView.ItemName(i));
        // The archive is listed next to the text file, while alpha and beta are left out, since
        // folders belong to the tree.
        EXPECT_EQ(names, (std::vector<std::wstring>{L"backup.zip", L"file.txt"}));
        EXPECT_TRUE(chooser.spbHome.Visible());
        chooser.spbHomeClick();
        // Clicking Home makes the fifth argument of Execute the root of the tree, here the root of
        // a drive.
        EXPECT_EQ(chooser.ShellTreeView.Root(), L"C:\\");
        test::ClickButton(chooser.btbCancel.Handle());
    });
    // Checked before Execute, so the list is already part of the window when the handler runs.
    chooser.cbxFiles.SetChecked(true);
    EXPECT_FALSE(chooser.Execute(L"", false, true, true, L"C:\\", dir));
    EXPECT_TRUE(driver.Done());
}

// The tree holds folders only, also where zip archives may be opened as folders; the files are
// the list's.
TEST_F(DirectoryChooser, TheTreeListsFoldersOnlyAndTheListTheFiles) {
    TShellDirDialog chooser;
    std::wstring dir = root_;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        const HWND tree = chooser.ShellTreeView.Handle();
        // The chooser opened on the test folder, so the selected node is that folder and its
        // children are the ones to compare.
        const HTREEITEM node = TreeView_GetSelection(tree);
        ASSERT_NE(node, nullptr);
        // Expanded first, because a shell tree may add a node's children only when it is opened.
        TreeView_Expand(tree, node, TVE_EXPAND);
        std::vector<std::wstring> names;
        for (HTREEITEM child = TreeView_GetChild(tree, node); child; child = TreeView_GetNextSibling(tree, child)) {
            wchar_t text[MAX_PATH]{};
            // The tree copies the text into the caller's buffer, so each item needs the buffer and
            // its size set before the call.
            TVITEMW item{};
            item.mask = TVIF_TEXT;
            item.hItem = child;
            item.pszText = text;
            item.cchTextMax = MAX_PATH;
            TreeView_GetItem(tree, &item);
            names.push_back(text);
        }
        EXPECT_EQ(names, (std::vector<std::wstring>{L"alpha", L"beta"}));
        std::vector<std::wstring> files;
        for (int i = 0; i < chooser.ShellListView.Count(); ++i) files.push_back(chooser.ShellListView.ItemName(i));
        EXPECT_EQ(files, (std::vector<std::wstring>{L"file.txt"}));
        test::ClickButton(chooser.btbCancel.Handle());
    });
    chooser.cbxFiles.SetChecked(true);
    EXPECT_FALSE(chooser.Execute(L"", false, true, false, L"C:\\", dir));
    EXPECT_TRUE(driver.Done());
}

TEST_F(DirectoryChooser, TheSplitterResizesTheFileHalfAndTheIniKeepsTheWidths) {
    const std::wstring ini = dir_.File(L"Split.ini");
    test::WriteFileBytes(ini, "[Other]\r\nKeep=1\r\n");
    TShellDirDialog chooser;
    chooser.LoadFromIni(ini, L"Directories");
    chooser.cbxFiles.SetChecked(true);
    std::wstring dir = root_;
    // Filled in the handler, while the panels still have their windows, and compared with the
    // saved values after closing.
    int dirWidth = 0, fileWidth = 0;
    test::DialogDriver driver;
    driver.Then([&](HWND form) {
        // True when the two halves and the splitter meet without gap or overlap and the right half
        // ends at the window's edge. Checked again after the moves, so no width may get lost
        // between them.
        const auto adjacent = [&] {
            const RECT left = test::RectIn(chooser.PanelLeft.Handle(), form);
            const RECT bar = test::RectIn(chooser.Splitter.Handle(), form);
            const RECT right = test::RectIn(chooser.PanelRight.Handle(), form);
            return left.right == bar.left && bar.right == right.left && right.right == test::ClientSizeOf(form).cx;
        };
        ASSERT_TRUE(chooser.Splitter.Visible());
        EXPECT_TRUE(adjacent());
        const int left = chooser.PanelLeft.Width(), right = chooser.PanelRight.Width();
        // Reads the width of column 0 from the list itself each time it is called.
        const auto nameColumn = [&] { return SendMessageW(chooser.ShellListView.Handle(), LVM_GETCOLUMNWIDTH, 0, 0); };
        // A drag of 60 pixels to the left with the mouse.
        HWND bar = chooser.Splitter.Handle();
        SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10));
        // The pointer goes from x = 1 to x = -59, left of the splitter's own window. The casts
        // through short and WORD keep the negative value intact in the low half of the message
        // parameter.
        SendMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(static_cast<short>(1 - 60)), 10));
        SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(static_cast<short>(1 - 60)), 10));
        EXPECT_EQ(chooser.PanelLeft.Width(), left - 60);
        EXPECT_EQ(chooser.PanelRight.Width(), right + 60);
        EXPECT_TRUE(adjacent());
        // The list's name column follows the width of its half.
        const LRESULT wide = nameColumn();
        // MoveBy returns the distance really moved. After the drag the right half stood at right +
        // 60, so 40 pixels back leave right + 20.
        EXPECT_EQ(chooser.Splitter.MoveBy(40), 40);
        EXPECT_EQ(chooser.PanelRight.Width(), right + 20);
        EXPECT_LT(nameColumn(), wide);
        // Either half keeps at least one pixel.
        chooser.Splitter.MoveBy(-5000);
        EXPECT_EQ(chooser.PanelLeft.Width(), 1);
        // The distances of 5000 are larger than the window, so both moves are cut short at the
        // limit.
        chooser.Splitter.MoveBy(5000);
        EXPECT_EQ(chooser.PanelRight.Width(), 1);
        EXPECT_TRUE(adjacent());
        // The right half is 1 pixel wide now, so moving left by right + 59 brings it to right +
        // 60.
        EXPECT_EQ(chooser.Splitter.MoveBy(-(right + 59)), -(right + 59));  // back to the drag's place
        dirWidth = chooser.PanelLeft.Width();
        fileWidth = chooser.PanelRight.Width();
        EXPECT_EQ(fileWidth, right + 60);
        test::ClickButton(chooser.btbCancel.Handle());
    });
    EXPECT_FALSE(chooser.Execute(L"", false, true, true, L"", dir));
    EXPECT_TRUE(driver.Done());
    const rtl::MemIniFile after(ini);
    // A tree half dragged narrower than its bottom controls need is saved at the narrowest usable width.
    EXPECT_EQ(after.ReadInteger(L"Directories", L"DirWidth", 0), std::max(dirWidth, MulDiv(408, chooser.Dpi(), 96)));
    EXPECT_EQ(after.ReadInteger(L"Directories", L"FileWidth", 0), fileWidth);
    EXPECT_EQ(after.ReadString(L"Other", L"Keep", L""), L"1");
}

// Every control at the bottom lies wholly inside the window and in the tree's half, not under
// the file list: with and without "Show files", on the first start and after a saved width.
TEST_F(DirectoryChooser, TheBottomControlsLieInsideTheWindowWithAndWithoutTheFileList) {
    // One path for both passes, outside the loop, because the second pass depends on the file the
    // first one leaves.
    const std::wstring ini = dir_.File(L"Chooser.ini");
    for (const bool files : {false, true}) {
        SCOPED_TRACE(files ? "Show files" : "tree only");
        TShellDirDialog chooser;
        chooser.LoadFromIni(ini, L"Directories");
        // Set after loading, so that the loop and not the saved setting decides whether the list
        // is shown.
        chooser.cbxFiles.SetChecked(files);
        std::wstring dir = root_;
        test::DialogDriver driver;
        driver.Then([&](HWND form) {
            RECT client{};
            GetClientRect(form, &client);
            const RECT tree = test::RectIn(chooser.PanelLeft.Handle(), form);
            for (ui::Window* control : std::initializer_list<ui::Window*>{
                     &chooser.cbxSelectedDir, &chooser.spbNew, &chooser.spbUp, &chooser.btbOK, &chooser.btbCancel}) {
                const RECT r = test::RectIn(control->Handle(), form);
                RECT inside{};
                // A control that lies wholly inside equals its intersection with the client area;
                // one that sticks out is cut smaller and fails the comparison.
                IntersectRect(&inside, &r, &client);
                EXPECT_TRUE(EqualRect(&inside, &r)) << test::Narrow(test::WindowText(control->Handle()))
                                                    << " reaches beyond the window: right " << r.right << " of "
                                                    << client.right;
                EXPECT_LE(r.right, tree.right) << "under the file list";
            }
            // The width is scaled to the monitor's density, so 400 at 96 dpi means 600 at 144 dpi.
            EXPECT_GE(chooser.PanelLeft.Width(), MulDiv(400, chooser.Dpi(), 96));
            test::ClickButton(chooser.btbCancel.Handle());
        });
        // The first pass starts without a settings file and writes it; the second reads it.
        if (!files) {
            EXPECT_FALSE(test::FileExists(ini));
        }
        EXPECT_FALSE(chooser.Execute(L"", false, true, true, L"", dir));
        EXPECT_TRUE(driver.Done());
        const rtl::MemIniFile after(ini);
        EXPECT_GE(after.ReadInteger(L"Directories", L"DirWidth", 0), 400);
    }
}

TEST_F(DirectoryChooser, TheFieldDropsDownOnlyOnceThereIsAHistory) {
    TShellDirDialog chooser;
    // The two lowest style bits hold the kind of combo box: 1 is simple, 2 drop-down, 3 drop-down
    // list. The handle is asked for anew on each call, because the kind is fixed when the window
    // is created and a change means a new window.
    const auto kind = [&] { return GetWindowLongW(chooser.cbxSelectedDir.Handle(), GWL_STYLE) & 3; };
    std::wstring dir = root_;
    {
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            EXPECT_EQ(kind(), CBS_SIMPLE);
            EXPECT_TRUE(SameDirName(chooser.DirectoryText(), root_));
            chooser.NavigateTo(root_ + L"\\beta");
            test::ClickButton(chooser.btbOK.Handle());
        });
        // Closing with OK is what puts beta into the history; the second run depends on it.
        EXPECT_TRUE(chooser.Execute(L"", false, false, true, L"", dir));
        EXPECT_TRUE(driver.Done());
    }
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // The same chooser now has one entry to offer, so the field has changed its kind.
        EXPECT_EQ(kind(), CBS_DROPDOWN);
        EXPECT_TRUE(SameDirName(chooser.DirectoryText(), root_ + L"\\beta"));
        // The field made anew still moves the tree when a folder is typed.
        HWND combo = chooser.cbxSelectedDir.Handle();
        chooser.cbxSelectedDir.SetFocus();
        const std::wstring typed = root_ + L"\\alpha";
        SetWindowTextW(combo, typed.c_str());
        SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_EDITCHANGE),
                     reinterpret_cast<LPARAM>(combo));
        EXPECT_TRUE(SameDirName(chooser.ShellTreeView.Path(), typed));
        test::ClickButton(chooser.btbCancel.Handle());
    });
    EXPECT_FALSE(chooser.Execute(L"", false, false, true, L"", dir));
    EXPECT_TRUE(driver.Done());
}

TEST_F(DirectoryChooser, TheFileBrowserClimbsNoHigherThanItsStart) {
    TShowFilesDialog dialog;
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        EXPECT_EQ(test::WindowText(hwnd), L"Backup");
        // The browser opens at its start folder, so there is nothing to climb to yet.
        EXPECT_FALSE(dialog.btnDirUp.Enabled());
        std::vector<std::wstring> names;
        for (int i = 0; i < dialog.lvFiles.Count(); ++i) names.push_back(dialog.lvFiles.ItemName(i));
        EXPECT_EQ(names, (std::vector<std::wstring>{L"alpha", L"beta", L"file.txt"}));
        dialog.lvFiles.SetItemIndex(0);
        // Item 0 is alpha, as the names above confirm. The handler is called directly, so no mouse
        // message is needed to open the folder.
        dialog.lvFiles.OnDblClick();
        EXPECT_TRUE(SameDirName(dialog.laFolder.Text(), root_ + L"\\alpha"));
        EXPECT_TRUE(dialog.btnDirUp.Enabled());
        dialog.btnDirUpClick();
        EXPECT_TRUE(SameDirName(dialog.laFolder.Text(), root_));
        EXPECT_FALSE(dialog.btnDirUp.Enabled());
        dialog.btnDirUpClick();  // not above the start
        // Asks the list itself for its folder, so that a changed list under an unchanged label
        // would be noticed.
        EXPECT_TRUE(SameDirName(dialog.lvFiles.FolderPath(), root_));
        test::ClickButton(dialog.OKBtn.Handle());
    });
    dialog.Show(L"Backup", root_);
    EXPECT_TRUE(driver.Done());

    std::wstring message;
    test::DialogDriver missing;
    missing.Then([&](HWND hwnd) {
        for (HWND child : test::Children(hwnd)) message += test::WindowText(child);
        test::PressKey(nullptr, VK_ESCAPE);
    });
    // A missing folder brings up only the message, which the second driver closes with Escape.
    ShowDirectoryFiles(L"", root_ + L"\\gone");
    EXPECT_NE(message.find(L"Directory not found:\r\n" + root_ + L"\\gone!"), std::wstring::npos) << test::Narrow(message);
}


// A German user reads the file list's column titles in German, in the file browser and in the
// chooser's file half (both forms take their texts from the dialogs' catalogue).
TEST_F(DirectoryChooser, AGermanUserReadsGermanColumnTitles) {
    // The folder is set before the language, and both before the first dialog is built, because
    // the forms take their texts while they are created.
    i18n::SetLocaleFolder(test::BinaryDir() + L"\\bin\\locale");
    i18n::UseLanguage(L"de");
    // Reads the titles from the header control, so the test sees what is on the screen and not
    // what the catalogue holds.
    const auto titles = [](HWND list) {
        std::vector<std::wstring> texts;
        HWND header = ListView_GetHeader(list);
        for (int i = 0; i < Header_GetItemCount(header); ++i) {
            wchar_t text[64]{};
            HDITEMW item{};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = 64;
            Header_GetItem(header, i, &item);
            texts.emplace_back(text);
        }
        return texts;
    };
    const std::vector<std::wstring> german{L"Name", L"Größe", L"Typ", L"Geändert am"};
    TShowFilesDialog files;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_EQ(titles(files.lvFiles.Handle()), german);
        test::ClickButton(files.OKBtn.Handle());
    });
    files.Show(L"Sicherung", root_);
    EXPECT_TRUE(driver.Done());
    TShellDirDialog chooser;
    // The chooser's list has its titles as soon as the object exists, so no dialog has to be run
    // for this half.
    EXPECT_EQ(titles(chooser.ShellListView.Handle()), german);
    // The language applies to the whole process; resetting it keeps the following tests on their
    // usual texts.
    i18n::UseLanguage(L"");
}

}  // namespace

TEST_F(DirectoryChooser, TheMenuItemsAreDrawnInMenuOrHighlightColoursWithTheCaptionIndented) {
    TShellDirDialog chooser;
    ASSERT_TRUE(chooser.PopupMenu.OwnerDraw());
    // Stops here on any other count, as the items are taken by index below: 3 is Update and 2 the
    // separator.
    ASSERT_EQ(chooser.PopupMenu.Items().size(), 5u);
    for (const ui::MenuItem& item : chooser.PopupMenu.Items()) EXPECT_TRUE(item.onDrawItem && item.onMeasureItem);
    const ui::MenuItem& update = chooser.PopupMenu.Items()[3];
    ASSERT_EQ(update.caption, L"Update");
    struct Case {
        bool selected;
        TColor back, text;
    };
    for (const Case& c : {Case{false, clMenu, clMenuText}, Case{true, clHighlight, clHighlightText}}) {
        const COLORREF back = ColorToRGB(GetStyledSystemColor(c.back));
        const COLORREF text = ColorToRGB(GetStyledSystemColor(c.text));
        // The pixel counts can tell text from background only if the two colours differ.
        ASSERT_NE(back, text);
        PixelCanvas canvas(140, 30);
        const RECT item{0, 4, 140, 26};  // 22 high: the caption starts 22 pixels in
        chooser.pmiDrawItem(update, canvas.Dc(), item, c.selected);
        EXPECT_EQ(canvas.At(1, 5), back) << c.selected;
        EXPECT_EQ(canvas.Count({0, 4, 22, 26}, text), 0) << c.selected;
        // The exact number of pixels depends on the font, so it is enough that clearly more than a
        // few have the text colour.
        EXPECT_GT(canvas.Count({22, 4, 140, 26}, text), 10) << c.selected;
        // Nothing outside the item.
        EXPECT_EQ(canvas.Count({0, 0, 140, 4}, RGB(255, 0, 255)), 140 * 4) << c.selected;
        EXPECT_EQ(canvas.Count({0, 26, 140, 30}, RGB(255, 0, 255)), 140 * 4) << c.selected;
    }
    // The separator: a line in the active-border colour across the item's middle, an item
    // height away from either end. (Wine's light colours for both are white: seen in the dark.)
    ASSERT_TRUE(SetActiveStyle(DarkStyle));
    const ui::MenuItem& separator = chooser.PopupMenu.Items()[2];
    ASSERT_EQ(separator.caption, L"-");
    const COLORREF menu = ColorToRGB(GetStyledSystemColor(clMenu));
    const COLORREF border = ColorToRGB(GetStyledSystemColor(clSystemColor | COLOR_ACTIVEBORDER));
    ASSERT_NE(menu, border);
    PixelCanvas canvas(140, 30);
    // The item is 10 high, from 10 to 20, so the line lies at y = 15 and keeps 10 pixels away from
    // each end: from 10 to 130, which is 120 pixels.
    chooser.pmiDrawItem(separator, canvas.Dc(), {0, 10, 140, 20}, false);
    EXPECT_EQ(canvas.Count({10, 15, 130, 16}, border), 120);
    EXPECT_EQ(canvas.Count({0, 15, 10, 16}, border), 0);
    EXPECT_EQ(canvas.Count({130, 15, 140, 16}, border), 0);
    // The five rows above the line have the plain menu colour over the full width.
    EXPECT_EQ(canvas.Count({0, 10, 140, 15}, menu), 140 * 5);
    // The style is global too, so the native one is restored for the tests that follow.
    SetActiveStyle(NativeStyleName);
    // Both values go in by reference and must come back unchanged when there is no difference in
    // density to scale for.
    int width = 120, height = 20;
    chooser.pmiMeasureItem(update, nullptr, width, height);  // same monitor density as at creation
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 20);
}
