// The file-list dialog: files stored relative to the base folder or whole, quoted when they
// hold a blank or comma, replacing, removing, order, Cancel, and one run of the real file-open
// dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/ui/Application.h"
#include "suite/controls/lists/EditFileListDlg.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

using Texts = std::vector<std::wstring>;

class FileList : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

TEST_F(FileList, ChosenFilesAreStoredRelativeOrWholeAndQuoted) {
    TEditFileListDialog d;
    // Keeps every request for the checks after the dialog. Its size also picks the answer: the
    // first call takes answers[0], the second answers[1]. Another click that opens files needs
    // another answer here.
    std::vector<TOpenFileRequest> asked;
    std::vector<Texts> answers{{L"C:\\Tasks\\daily.buj", L"C:\\Tasks\\sub\\my task.buj", L"D:\\other\\a,b.buj"},
                               {L"C:\\Tasks\\weekly.buj"}};
    // Stands in for the real file-open dialog. The request is stored before the answer is looked
    // up, so size() - 1 is the index of the current call.
    d.OpenFiles = [&](HWND, const TOpenFileRequest& r, std::vector<std::wstring>& files) {
        asked.push_back(r);
        files = answers[asked.size() - 1];
        return true;
    };
    TObjectList list;
    list.Add(L"old.buj", std::make_shared<int>(7));
    // A weak pointer watches the object without keeping it alive, so it expires once the list and
    // the dialog have both let go of it.
    std::weak_ptr<void> oldObject = list.ObjectAt(0);
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // Adds three files behind old.buj, which puts the entry from drive D at index 3. The
        // clicks are sent, so each one is finished before the next line relies on the new order.
        SendMessageW(d.btnAdd.Handle(), BM_CLICK, 0, 0);
        d.lbxStringList.SetItemIndex(3);  // "D:\other\a,b.buj"
        // The second answer replaces the selected entry in place: old, daily, my task, weekly.
        SendMessageW(d.btnEdit.Handle(), BM_CLICK, 0, 0);
        d.lbxStringList.SetItemIndex(0);
        // Removing old.buj leaves daily.buj first and selected. The Up click cannot move it, and
        // the Down click swaps it with "sub\my task.buj", which gives the order checked below.
        SendMessageW(d.btnDelete.Handle(), BM_CLICK, 0, 0);
        SendMessageW(d.UpBtn.Handle(), BM_CLICK, 0, 0);  // at the top: nothing moves
        SendMessageW(d.DownBtn.Handle(), BM_CLICK, 0, 0);
        test::ClickButton(d.OKBtn.Handle());
    });
    ASSERT_TRUE(d.Execute(CenterOnMainFormPos, L"Tasks", L"Task files:", L"task files", L"C:\\Tasks",
                          L"Task files|*.buj", list, eoAdd | eoEdit | eoDelete | eoOrder));
    // Files below the base folder lose that part of the path. Only the name with a blank is
    // quoted.
    EXPECT_EQ(list.Texts(), (Texts{L"\"sub\\my task.buj\"", L"daily.buj", L"weekly.buj"}));
    EXPECT_TRUE(oldObject.expired());
    ASSERT_EQ(asked.size(), 2u);
    // The title is built from the verb and the name passed to Execute, here "task files".
    EXPECT_EQ(asked[0].title, L"Add task files");
    EXPECT_TRUE(asked[0].multiSelect);
    EXPECT_EQ(asked[0].initialDir, L"C:\\Tasks");
    EXPECT_EQ(asked[1].title, L"Replace task files");
    EXPECT_EQ(asked[1].initialDir, L"D:\\other") << "the folder of the selected absolute entry";
    EXPECT_FALSE(asked[1].multiSelect);
}

TEST_F(FileList, CancelKeepsTheListAndRemoveAllEmptiesIt) {
    TEditFileListDialog d;
    TObjectList list;
    list.Add(L"a.buj");
    list.Add(L"b.buj");
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // Only eoDelete is passed, so the button for adding is hidden.
        EXPECT_FALSE(d.btnAdd.Visible());
        SendMessageW(d.BitBtn1.Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(d.lbxStringList.Count(), 0);
        // The list box is already empty here, yet the caller's list keeps both entries: changes
        // reach it only on OK.
        test::PressKey(nullptr, VK_ESCAPE);
    });
    EXPECT_FALSE(d.Execute(CenterOnMainFormPos, L"", L"", L"files", L"C:\\", L"", list, eoDelete));
    EXPECT_EQ(list.Texts(), (Texts{L"a.buj", L"b.buj"}));
}

TEST_F(FileList, RealOpenDialogReturnsTheTypedFile) {
    test::TempDir dir;
    const std::wstring file = dir.File(L"job one.buj");
    test::WriteFileBytes(file, "[Task]\r\n");
    TEditFileListDialog d;
    TObjectList list;
    test::DialogDriver driver;
    // This click opens a second modal dialog, and the next step is the one that receives its
    // window.
    driver.Then([&](HWND) { test::ClickButton(d.btnAdd.Handle()); });
    driver.Then([&](HWND open) {
        const auto edits = test::Children(open, L"Edit");
        ASSERT_FALSE(edits.empty());
        // The full path is typed, so the result does not depend on the folder the open dialog
        // happens to show.
        SetWindowTextW(edits.front(), file.c_str());
        test::ClickButton(GetDlgItem(open, IDOK));
        // Meant for the dialog underneath, which can act on it only after the open dialog has
        // closed.
        test::ClickButton(d.OKBtn.Handle());
    });
    ASSERT_TRUE(d.Execute(CenterOnMainFormPos, L"", L"", L"files", dir.Path(), L"Tasks|*.buj", list, eoAdd));
    // The folder of the file is the base folder, so only its name is stored, quoted because of the
    // blank.
    EXPECT_EQ(list.Texts(), (Texts{L"\"job one.buj\""}));
}

}  // namespace
