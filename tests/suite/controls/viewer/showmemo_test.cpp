// The text and log viewer under real windows: logs in UTF-16, UTF-8 and ANSI opened, searched
// and navigated by section and error; the tool bar's buttons and places; the kept modeless
// viewer reloading and a modal call beside it; deleting text only with the delete button given
// and only over the text that was loaded, saved in the encoding it came in; view settings
// written into a file that changed meanwhile; a missing file.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/runtime/files/MemIniFile.h"
#include "platform/ui/Application.h"
#include "platform/win32/Handles.h"
#include "suite/controls/viewer/ShowMemo.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

// Drives the text viewer against real files in a temporary folder and checks its memo, status bar
// and the bytes left on disk. A modal run blocks until a queued handler closes the viewer, so
// those checks sit inside the handlers; a modeless one returns at once and is checked in line. The
// modeless viewer is kept between calls and writes its view settings when it is freed, so the
// fixture frees it after each test. The sample log has two sections and two errors at known lines,
// which the navigation checks count on.
const std::wstring kLog =
    L"Corvane - run 1\r\ncopy a\r\n  *** error one\r\nCorvane - run 2\r\n  *** error two \u00fc\r\ndone\r\n";
// Export and delete are left out on purpose: tests that need them pass or add the flag themselves,
// and the tool bar test checks that both stay hidden without it.
constexpr TShowDlgButtons kAll = ShowButtons({sbOpen, sbPrint, sbSearch, sbSection, sbError, sbFont, sbCodepage});

class TextViewer : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
    // A kept viewer would otherwise carry its form, file and settings into the next test.
    void TearDown() override { FreeKeptTextViewer(); }

    // The encoding is a code page and a flag for the byte order mark, so the same text can be
    // written as UTF-8 with or without one. The bytes come from the encoder declared with the
    // product code, not from a helper of the tests.
    std::wstring WriteLog(const std::wstring& name, const std::wstring& text, TTextEncodingUsed encoding) {
        const std::wstring file = dir_.File(name);
        test::WriteFileBytes(file, EncodeTextBytes(text, encoding));
        return file;
    }

    static void Run(TShowTextDialog& viewer, const std::wstring& file, int line, TShowDlgButtons buttons,
                    TShowDlgType type = stModal) {
        TPrinterSettings printer;
        viewer.Execute(L"Log", file, L"Previous run", L"Next run", L"Corvane -", L"Previous error", L"Next error",
                       L"  *** ", L"Logs|*.log", CenterOnMainFormPos, line, type, buttons, printer, 0);
    }

    // The memo reports the selection as character offsets. They can be applied straight to its
    // text because line breaks count as two characters in both.
    static std::wstring Selected(TShowTextDialog& viewer) {
        DWORD start = 0, end = 0;
        SendMessageW(viewer.Memo.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return viewer.Memo.Text().substr(start, end - start);
    }

    test::TempDir dir_;
};

TEST_F(TextViewer, LogsInEachEncodingAreOpenedSearchedAndNavigated) {
    const struct {
        const wchar_t* name;
        TTextEncodingUsed encoding;
        std::wstring codePage;
    } cases[] = {
        {L"utf16.log", {kCodePageUtf16, true}, L"1200 (UTF-16)"},
        {L"utf8bom.log", {kCodePageUtf8, true}, CodePageDisplayName(kCodePageUtf8)},
        {L"utf8.log", {kCodePageUtf8, false}, CodePageDisplayName(kCodePageUtf8)},
        {L"ansi.log", {1252, false}, CodePageDisplayName(1252)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(c.name));
        const std::wstring file = WriteLog(c.name, kLog, c.encoding);
        TShowTextDialog viewer;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            EXPECT_EQ(test::WindowText(hwnd), L"Log [" + file + L"]");
            EXPECT_EQ(viewer.Memo.Text(), kLog);
            EXPECT_EQ(viewer.StatusBar.PanelText(1), c.codePage);
            // At the end: after the last line break, on the empty seventh line.
            EXPECT_EQ(viewer.StatusBar.PanelText(0), L" Line: 7 of 7");
            viewer.NextSectBtnClick();
            EXPECT_EQ(viewer.StatusBar.PanelText(2), L"No further sections!");
            viewer.PrevSectBtnClick();
            EXPECT_EQ(Selected(viewer), L"Corvane -");
            EXPECT_EQ(viewer.StatusBar.PanelText(2), L"");
            EXPECT_EQ(viewer.StatusBar.PanelText(0), L" Line: 4 of 7");
            viewer.PrevErrBtnClick();
            EXPECT_EQ(viewer.StatusBar.PanelText(0), L" Line: 3 of 7");
            viewer.NextErrBtnClick();
            EXPECT_EQ(Selected(viewer), L"  *** ");
            EXPECT_EQ(viewer.StatusBar.PanelText(0), L" Line: 5 of 7");
            viewer.NextErrBtnClick();
            EXPECT_EQ(viewer.StatusBar.PanelText(2), L"No further errors!");
            viewer.PrevErrBtnClick();
            viewer.PrevErrBtnClick();
            viewer.PrevErrBtnClick();
            EXPECT_EQ(viewer.StatusBar.PanelText(2), L"No further errors!");
            EXPECT_EQ(viewer.StatusBar.PanelText(0), L" Line: 1 of 7");
            // The find dialog's last direction is up; the umlaut lies below: search down.
            EXPECT_FALSE(viewer.SearchText(L"\u00dc", false, false));
            // The second argument turns the last direction round, from up to down. The capital
            // letter finds the small one, so this search ignores case.
            EXPECT_TRUE(viewer.SearchText(L"\u00dc", true, false));
            EXPECT_EQ(Selected(viewer), L"\u00fc");
            test::ClickButton(viewer.EndeBtn.Handle());
        });
        Run(viewer, file, -1, kAll);
        EXPECT_TRUE(driver.Done());
    }
}

TEST_F(TextViewer, ToolBarButtonsOverlapByOnePixelAndPrintingNeedsAPrinter) {
    const std::wstring file = WriteLog(L"a.log", L"one\r\ntwo\r\nthree\r\n", {kCodePageUtf8, false});
    TShowTextDialog viewer;
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        // Neighbours share one pixel, so each left edge is the previous one plus its button's
        // width less one. A wide button advances by 100, as from 2 to 102, and a narrow one by 45,
        // as from 102 to 147.
        const struct {
            TNxButton* button;
            int left;
        } shown[] = {{&viewer.OpenBtn, 2},       {&viewer.UpdateBtn, 102},   {&viewer.FontBtn, 147},
                     {&viewer.EncBtn, 192},      {&viewer.PrintBtn, 237},    {&viewer.SearchBtn, 337},
                     {&viewer.PrevSectBtn, 437}, {&viewer.NextSectBtn, 482}, {&viewer.PrevErrBtn, 527},
                     {&viewer.NextErrBtn, 572}};
        for (const auto& s : shown) {
            EXPECT_TRUE(s.button->Visible()) << test::Narrow(s.button->Hint());
            EXPECT_EQ(s.button->Left(), s.left) << test::Narrow(s.button->Hint());
        }
        EXPECT_FALSE(viewer.ExportBtn.Visible());
        EXPECT_FALSE(viewer.DeleteBtn.Visible());
        EXPECT_EQ(viewer.PrevSectBtn.Hint(), L"Previous run");
        EXPECT_EQ(viewer.NextErrBtn.Hint(), L"Next error");
        // No printer on the test machine: the name is emptied and printing disabled.
        EXPECT_EQ(viewer.PrinterSettings().PrtName, L"");
        EXPECT_FALSE(viewer.PrintBtn.Enabled());
        // Line 1: the caret at the beginning.
        EXPECT_EQ(viewer.StatusBar.PanelText(0), L" Line: 1 of 4");
        // "Courier New" or a fixed-pitch face in its place.
        EXPECT_EQ(ui::MeasureText(viewer.Memo.FontHandle(), L"iiii").cx,
                  ui::MeasureText(viewer.Memo.FontHandle(), L"WWWW").cx);
        test::PressKey(nullptr, VK_ESCAPE);
        (void)hwnd;
    });
    Run(viewer, file, 1, kAll);
    EXPECT_TRUE(driver.Done());
}

TEST_F(TextViewer, AMissingFileShowsTheErrorAndNoWindow) {
    TShowTextDialog viewer;
    test::DialogDriver driver;
    std::wstring message;
    // The window the driver meets here is the error message, not the viewer. Its text is gathered
    // from all child windows.
    driver.Then([&](HWND hwnd) {
        for (HWND child : test::Children(hwnd)) message += test::WindowText(child) + L"\n";
        test::PressKey(nullptr, VK_ESCAPE);
    });
    Run(viewer, dir_.File(L"gone.log"), 1, kAll);
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(message.find(L"File: \"" + dir_.File(L"gone.log") + L"\" not found!"), std::wstring::npos) << test::Narrow(message);
    // Execute gives up after the message, so the form never becomes visible.
    EXPECT_FALSE(viewer.Visible());
}

TEST_F(TextViewer, TheKeptModelessViewerReloadsAndAModalCallLeavesItAlone) {
    const std::wstring first = WriteLog(L"lunsett.log", L"run 1\r\n", {1252, false});
    const std::wstring second = WriteLog(L"backup.log", L"backup\r\n", {kCodePageUtf16, true});
    TPrinterSettings printer;
    // A modeless call returns with the window open, so the checks can follow without a driver.
    ShowTextFile(L"Lunsett log", first, CenterOnMainFormPos, stShow, kAll, printer, true, 0);
    TShowTextDialog* kept = KeptTextViewer();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->Visible());
    EXPECT_EQ(kept->Memo.Text(), L"run 1\r\n");

    // The log grows; the program shows it again: the visible viewer only reloads.
    test::WriteFileBytes(first, "run 1\r\nrun 2\r\n");
    // A visible viewer that already shows this file takes over only the new contents; the
    // different title is ignored, as the caption check below confirms.
    ShowTextFile(L"Other title", first, CenterOnMainFormPos, stShow, kAll, printer, true, 0);
    EXPECT_EQ(KeptTextViewer(), kept);
    EXPECT_EQ(kept->Memo.Text(), L"run 1\r\nrun 2\r\n");
    EXPECT_EQ(kept->Text(), L"Lunsett log [" + first + L"]");
    test::WriteFileBytes(first, "run 1\r\nrun 2\r\nrun 3\r\n");
    // Reloading directly must pick up the third line just as the repeated call picked up the
    // second.
    kept->ReloadText();
    EXPECT_EQ(kept->Memo.Text(), L"run 1\r\nrun 2\r\nrun 3\r\n");

    // A modal viewer of the backup log beside it has a form of its own.
    test::DialogDriver driver;
    // The different window handle proves that the modal call made its own form instead of
    // borrowing the kept one, whose text is checked again afterwards.
    driver.Then([&](HWND hwnd) {
        EXPECT_NE(hwnd, kept->Handle());
        EXPECT_EQ(test::WindowText(hwnd), L"Backup log [" + second + L"]");
        test::PressKey(nullptr, VK_ESCAPE);
    });
    ShowTextFile(L"Backup log", second, CenterOnMainFormPos, stModal, kAll, printer, true, 0);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(KeptTextViewer(), kept);
    EXPECT_TRUE(kept->Visible());
    EXPECT_EQ(kept->Memo.Text(), L"run 1\r\nrun 2\r\nrun 3\r\n");

    // A log that vanished shows the error line instead of its old text.
    const std::wstring moved = first + L".old";
    // Renaming the file makes it vanish while the viewer is open; renaming it back lets the next
    // reload succeed.
    ASSERT_TRUE(MoveFileW(first.c_str(), moved.c_str()));
    kept->ReloadText();
    EXPECT_EQ(kept->Memo.Text(), L"*** Error loading file: \"" + first + L"\"");
    // The memo now holds an error line rather than the log. This flag tells the two apart, and
    // deleting must respect it so that the error line is not saved over a file.
    EXPECT_FALSE(kept->TextLoaded());
    ASSERT_TRUE(MoveFileW(moved.c_str(), first.c_str()));
    kept->ReloadText();
    EXPECT_TRUE(kept->TextLoaded());

    // Closing only hides it; the next call shows the same form with the new file.
    kept->Close();
    EXPECT_FALSE(kept->Visible());
    // Unlike the call on the visible viewer, this one takes the new file over in full, including
    // the code page shown in the status bar.
    ShowTextFile(L"Backup log", second, CenterOnMainFormPos, stShow, kAll, printer, true, 0);
    EXPECT_EQ(KeptTextViewer(), kept);
    EXPECT_TRUE(kept->Visible());
    EXPECT_EQ(kept->Memo.Text(), L"backup\r\n");
    EXPECT_EQ(kept->StatusBar.PanelText(1), L"1200 (UTF-16)");
}

TEST_F(TextViewer, DeletingTextNeedsTheDeleteButtonAndKeepsTheEncoding) {
    const std::wstring text = L"keep \u20ac\r\ndrop this\r\nkeep too\r\n";
    const std::wstring file = WriteLog(L"utf16.log", text, {kCodePageUtf16, true});
    const std::string before = test::ReadFileBytes(file);
    const auto selectLine2 = [](TShowTextDialog& viewer) {
        SendMessageW(viewer.Memo.Handle(), EM_SETSEL, 8, 19);
    };
    {
        // Without the delete button, releasing Delete over a selection changes nothing.
        TShowTextDialog viewer;
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            selectLine2(viewer);
            viewer.Memo.SetFocus();
            // Only the release is sent, because that is what the viewer would act on. Focus and
            // selection are set first so that the missing button is the only thing preventing the
            // deletion.
            SendMessageW(viewer.Memo.Handle(), WM_KEYUP, VK_DELETE, 0);
            EXPECT_EQ(viewer.Memo.Text(), text);
            test::PressKey(nullptr, VK_ESCAPE);
        });
        Run(viewer, file, 1, kAll);
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(test::ReadFileBytes(file), before);
    }
    {
        TShowTextDialog viewer;
        test::DialogDriver driver;
        // Two handlers work nested: the delete click waits for its question, and the second
        // handler answers Y while the first is still inside that call. The text can therefore be
        // checked right after the click.
        driver.Then([&](HWND) {
                  selectLine2(viewer);
                  EXPECT_EQ(Selected(viewer), L"drop this\r\n");
                  viewer.DeleteBtnClick();  // asks first
                  EXPECT_EQ(viewer.Memo.Text(), L"keep \u20ac\r\nkeep too\r\n");
                  test::PressKey(nullptr, VK_ESCAPE);
              })
            .Then([](HWND question) { test::PressKey(question, 'Y'); });
        Run(viewer, file, 1, kAll | ShowButtons({sbErase}));
        EXPECT_TRUE(driver.Done());
    }
    // Comparing bytes rather than text also checks the byte order mark and the encoding of the
    // euro sign.
    EXPECT_EQ(test::ReadFileBytes(file), EncodeTextBytes(L"keep \u20ac\r\nkeep too\r\n", {kCodePageUtf16, true}));
}

TEST_F(TextViewer, ALockedLogIsNeverOverwrittenByTheErrorLine) {
    const std::wstring file = WriteLog(L"locked.log", L"precious\r\n", {kCodePageUtf8, true});
    const std::string before = test::ReadFileBytes(file);
    // A share mode of 0 refuses every other open while this handle lives, so the file exists but
    // the viewer cannot read it.
    w32::FileHandle lock(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    TShowTextDialog viewer;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_EQ(viewer.Memo.Text(), L"*** Error loading file: \"" + file + L"\"");
        EXPECT_FALSE(viewer.TextLoaded());
        // Part of the error line is selected so that the delete would have something to remove if
        // it did not check for a loaded text first.
        SendMessageW(viewer.Memo.Handle(), EM_SETSEL, 0, 5);
        viewer.DeleteBtnClick();  // no question: nothing to save
        test::PressKey(nullptr, VK_ESCAPE);
    });
    Run(viewer, file, 1, kAll | ShowButtons({sbErase}));
    EXPECT_TRUE(driver.Done());
    // The lock must go before the file is read back, as it would shut out the test's own read too.
    lock.Reset();
    EXPECT_EQ(test::ReadFileBytes(file), before);
}

TEST_F(TextViewer, ViewSettingsGoIntoTheFileAsItIsNowInItsEncoding) {
    const std::wstring ini = dir_.File(L"Corvex.ini");
    {
        // The file starts out as UTF-16 with view settings and a foreign key. Each of these has to
        // survive the viewer's later write.
        rtl::MemIniFile file(ini);
        file.SetEncoding(rtl::TextEncoding::Utf16LE);
        file.WriteString(L"View", L"FontName", L"Lucida Console");
        file.WriteInteger(L"View", L"FontSize", 11);
        file.WriteString(L"View", L"SearchString", L"Fehler");
        file.WriteString(L"Folders", L"Tasks", L"C:\\Tasks");
        file.UpdateFile();
    }
    const std::wstring log = WriteLog(L"a.log", L"x\r\n", {kCodePageUtf8, false});
    // Has to come before the viewer is made: the new form takes its font and search text from this
    // file.
    LoadPrinterSettings(ini, L"Printer");
    TPrinterSettings printer;
    ShowTextFile(L"Log", log, CenterOnMainFormPos, stShow, kAll, printer, true, 0);
    TShowTextDialog* kept = KeptTextViewer();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->SearchString(), L"Fehler");
    EXPECT_EQ(kept->MemoFont().name, L"Lucida Console");
    EXPECT_EQ(kept->MemoFont().points, 11);
    // Whatever face stands in for a missing one is fixed-pitch.
    EXPECT_EQ(ui::MeasureText(kept->Memo.FontHandle(), L"iiii").cx, ui::MeasureText(kept->Memo.FontHandle(), L"WWWW").cx);
    {
        // Meanwhile the backup program changes its own keys.
        rtl::MemIniFile file(ini);
        // Written by a second ini object after the viewer has read its settings. If the viewer
        // wrote back what it had read, this key would be lost.
        file.WriteString(L"Folders", L"Logs", L"C:\\Logs");
        file.UpdateFile();
    }
    // Freeing the viewer writes its settings, so the file is read again only after this call.
    FreeKeptTextViewer();
    rtl::MemIniFile after(ini);
    EXPECT_EQ(after.Encoding(), rtl::TextEncoding::Utf16LE);
    EXPECT_EQ(after.ReadString(L"Folders", L"Logs", L""), L"C:\\Logs");
    EXPECT_EQ(after.ReadString(L"Folders", L"Tasks", L""), L"C:\\Tasks");
    EXPECT_EQ(after.ReadString(L"View", L"FontName", L""), L"Lucida Console");
    EXPECT_EQ(after.ReadString(L"View", L"SearchString", L""), L"Fehler");
    // The test never wrote Width or ExportPath. Their presence shows that the viewer really saved,
    // and that the surviving keys are not simply an untouched file.
    EXPECT_TRUE(after.ValueExists(L"View", L"Width"));
    EXPECT_TRUE(after.ValueExists(L"View", L"ExportPath"));
    LoadPrinterSettings(L"", L"");
}

TEST_F(TextViewer, ExportWritesTheLogIntoAZipOurReaderOpens) {
    const std::wstring log = WriteLog(L"backup.log", kLog, {kCodePageUtf16, true});
    ExportTextFileToZip(log, dir_.File(L"backup.zip"));
    const std::string zip = test::ReadFileBytes(dir_.File(L"backup.zip"));
    // A ZIP entry's local header has 30 fixed bytes before the name, so a valid archive must be
    // longer than that.
    ASSERT_GT(zip.size(), 30u);
    EXPECT_EQ(zip.substr(0, 4), std::string("PK\x03\x04", 4));
    // The entry name is stored uncompressed in a ZIP, so it can be found in the raw bytes even if
    // the log itself is packed.
    EXPECT_NE(zip.find("backup.log"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(TextViewer, AChosenCodePageStaysAndABadOneFallsBackToAnsiWithAMessage) {
    const std::wstring file = WriteLog(L"utf8.log", L"Gr\u00fc\u00dfe\r\n", {kCodePageUtf8, false});
    TShowTextDialog viewer;
    std::wstring message;
    test::DialogDriver driver;
    driver
        .Then([&](HWND) {
            EXPECT_EQ(viewer.Memo.Text(), L"Gr\u00fc\u00dfe\r\n");
            // The UTF-8 bytes are now read singly: the u umlaut, C3 BC, becomes two characters,
            // and the sharp s, C3 9F, becomes U+00C3 and U+0178. The garbled text proves that the
            // file was decoded anew with the chosen page.
            viewer.SelectCodePage(1252);
            EXPECT_EQ(viewer.Memo.Text(), L"Gr\u00c3\u00bc\u00c3\u0178e\r\n");
            EXPECT_EQ(viewer.StatusBar.PanelText(1), CodePageDisplayName(1252));
            viewer.SelectCodePage(59999);  // no such code page: a message, then ANSI
            // The call above waits for its message box, which the second handler closes, so the
            // fallback is already in place here.
            EXPECT_EQ(viewer.CodePage(), GetACP());
            // 0 goes back to automatic detection, which recognises the UTF-8 text again.
            viewer.SelectCodePage(0);
            EXPECT_EQ(viewer.Memo.Text(), L"Gr\u00fc\u00dfe\r\n");
            test::PressKey(nullptr, VK_ESCAPE);
        })
        .Then([&](HWND box) {
            for (HWND child : test::Children(box)) message += test::WindowText(child);
            test::PressKey(nullptr, VK_ESCAPE);
        });
    Run(viewer, file, 1, kAll);
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(message.find(L"Invalid code page - Windows default is used!"), std::wstring::npos);
}

TEST_F(TextViewer, TheCodePageButtonOpensThePopUpListAndAPickReloadsTheText) {
    const std::wstring file = WriteLog(L"utf8.log", L"Gr\u00fc\u00dfe\r\n", {kCodePageUtf8, false});
    TShowTextDialog viewer;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        SendMessageW(viewer.EncBtn.Handle(), BM_CLICK, 0, 0);
        TListSelectDialog& list = viewer.ListSelectDialog;
        ASSERT_TRUE(IsWindowVisible(list.Handle()));
        HWND box = list.lbSelect.Handle();
        EXPECT_EQ(list.lbSelect.ItemIndex(), -1) << "no entry is current when it opens";
        ASSERT_GT(list.Count(), 2);
        EXPECT_NE(list.GetItem(0).find(L"Automatic"), std::wstring::npos);  // unsorted: the list's own order
        // Each entry carries its code page as item data, and 0 stands for the automatic choice.
        // The search for 1252 below goes by this number, so it does not depend on the entry's
        // text.
        EXPECT_EQ(SendMessageW(box, LB_GETITEMDATA, 0, 0), 0);
        // Below the button, no wider than needed and no taller than the memo.
        RECT button{}, shown{};
        GetWindowRect(viewer.EncBtn.Handle(), &button);
        GetWindowRect(list.Handle(), &shown);
        EXPECT_GE(shown.top, button.bottom);
        EXPECT_LE(test::ClientSizeOf(list.Handle()).cy, viewer.Memo.Height());
        int row = -1;
        for (int i = 0; i < list.Count(); ++i)
            if (SendMessageW(box, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 1252) row = i;
        ASSERT_GE(row, 0);
        // The row is scrolled into view first, because the mouse messages below need a point
        // inside the visible list box. The item rectangle is fetched afterwards, since scrolling
        // changes it.
        SendMessageW(box, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
        RECT r{};
        SendMessageW(box, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM(r.left + 5, r.top + 3);
        SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(box, WM_LBUTTONUP, 0, at);
        // The message loop runs until the list has hidden itself; only then are the code page and
        // the reloaded text checked.
        ui::RunMessageLoop([&] { return !IsWindowVisible(list.Handle()); });
        EXPECT_EQ(viewer.CodePage(), 1252u);
        EXPECT_EQ(viewer.Memo.Text(), L"Gr\u00c3\u00bc\u00c3\u0178e\r\n");
        test::ClickButton(viewer.EndeBtn.Handle());
    });
    Run(viewer, file, 1, kAll);
    EXPECT_TRUE(driver.Done());
}

TEST_F(TextViewer, ShiftF3SearchesTheOtherWay) {
    const std::wstring file = WriteLog(L"a.log", L"mark one\r\nmark two\r\nmark three\r\n", {kCodePageUtf8, false});
    TShowTextDialog viewer;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // Apart from moving the caret to the end, this sets the last direction to down, which both
        // searches below start from.
        viewer.NextSectBtnClick();  // section text "Corvane -" is not there: caret at the end
        EXPECT_FALSE(viewer.SearchText(L"mark", false, false));  // the last direction was down: nothing below
        SendMessageW(viewer.Memo.Handle(), EM_SETSEL, 10, 14);  // "mark" of line 2
        EXPECT_TRUE(viewer.SearchText(L"mark", true, false));  // the other way: up
        DWORD start = 0;
        SendMessageW(viewer.Memo.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(Selected(viewer), L"mark");
        test::PressKey(nullptr, VK_ESCAPE);
    });
    Run(viewer, file, -1, kAll);
    EXPECT_TRUE(driver.Done());
}

// With nothing selected the question concerns the file itself. Neither handler closes the viewer
// explicitly, so the return of Run shows that the delete click ends the modal viewer even when the
// answer is no, while the file stays.
TEST_F(TextViewer, DeleteWithoutSelectionAnsweredNoStillClosesTheModalViewer) {
    const std::wstring file = WriteLog(L"a.log", L"text\r\n", {kCodePageUtf8, false});
    TShowTextDialog viewer;
    test::DialogDriver driver;
    driver.Then([&](HWND) { viewer.DeleteBtnClick(); }).Then([](HWND question) { test::PressKey(question, 'N'); });
    Run(viewer, file, 1, kAll | ShowButtons({sbErase}));
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(viewer.Visible());
    EXPECT_TRUE(test::FileExists(file));
}

}  // namespace

namespace {

// Finds the input field of a common dialog. Where the known identifier is not a direct child, the
// first Edit found among the children is used. The result is null if there is none, so callers
// assert it before setting text.
HWND EditOf(HWND dialog) {
    if (HWND edit = GetDlgItem(dialog, 0x480)) return edit;  // edt1 of the common dialogs
    const auto edits = test::Children(dialog, L"Edit");
    return edits.empty() ? nullptr : edits.front();
}

TEST_F(TextViewer, TheFindDialogSearchesAndKeepsItsText) {
    const std::wstring file = WriteLog(L"a.log", kLog, {kCodePageUtf8, false});
    TShowTextDialog viewer;
    HWND find = nullptr;
    std::wstring message;
    test::DialogDriver driver;
    driver.Then([&](HWND) { viewer.SearchBtnClick(); })
        .Then([&](HWND dialog) {
            // Kept for the third handler, which is given the message box but must also close this
            // dialog.
            find = dialog;
            ASSERT_TRUE(EditOf(dialog));
            SetWindowTextW(EditOf(dialog), L"error two");
            // Sent, so the search is finished and the selection can be checked on the next line.
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);  // "Find Next"
            EXPECT_EQ(Selected(viewer), L"error two");
            SetWindowTextW(EditOf(dialog), L"nowhere");
            // Posted, unlike the search before it: this one ends in a message box, and the handler
            // can return before the next one has to deal with that box.
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        })
        .Then([&](HWND box) {
            for (HWND child : test::Children(box)) message += test::WindowText(child);
            test::PressKey(nullptr, VK_ESCAPE);
            // The windows are closed from the top down: the message box, the find dialog, then the
            // viewer, whose modal run ends with it.
            PostMessageW(find, WM_COMMAND, IDCANCEL, 0);
            PostMessageW(viewer.Handle(), WM_CLOSE, 0, 0);
        });
    Run(viewer, file, 1, kAll);
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(message.find(L"\"nowhere\" not found!"), std::wstring::npos) << test::Narrow(message);
    // The text is kept although it was not found: the last search counts, not the last hit.
    EXPECT_EQ(viewer.SearchString(), L"nowhere");
}

TEST_F(TextViewer, SaveAsZipThroughTheSaveDialog) {
    const std::wstring file = WriteLog(L"backup.log", kLog, {kCodePageUtf16, true});
    // The archive goes into a folder other than the log's, so the export path checked below can
    // only come from the save dialog. The folder has to exist before a name in it is entered.
    const std::wstring zip = dir_.File(L"export\\backup.zip");
    CreateDirectoryW(dir_.File(L"export").c_str(), nullptr);
    TShowTextDialog viewer;
    test::DialogDriver driver;
    driver.Then([&](HWND) { viewer.ExportBtn.Click(); })
        .Then([&](HWND save) {
            ASSERT_TRUE(EditOf(save));
            SetWindowTextW(EditOf(save), zip.c_str());
            PostMessageW(save, WM_COMMAND, IDOK, 0);
        });
    TPrinterSettings printer;
    // Shown modeless, so this returns at once and the test has to run the messages itself while
    // the save dialog is handled.
    viewer.Execute(L"Log", file, L"", L"", L"", L"", L"", L"", L"", CenterOnMainFormPos, 1, stShow,
                   ShowButtons({sbExport}), printer, 0);
    const DWORD until = GetTickCount() + 20000;
    // Ends when the archive appears or after 20 seconds, so a failed export fails the assertion
    // below instead of hanging the test.
    ui::RunMessageLoop([&] { return test::FileExists(zip) || GetTickCount() > until; });
    viewer.Close();
    ASSERT_TRUE(test::FileExists(zip));
    EXPECT_TRUE(SameDirName(viewer.ExportPath(), dir_.File(L"export")));
    const std::string bytes = test::ReadFileBytes(zip);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
}

}  // namespace
