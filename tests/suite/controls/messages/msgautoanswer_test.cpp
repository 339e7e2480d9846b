// Unattended runs: with the auto-answer seam on, messages are not shown but recorded with the
// answer they got.
#include <windows.h>

#include <gtest/gtest.h>

#include "suite/controls/messages/SelectDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "tests/support/TestSupport.h"

namespace {

test::TempDir& JournalDir() {
    static test::TempDir dir;
    return dir;
}
const std::wstring& JournalPath() {
    static const std::wstring path = JournalDir().File(L"questions.log");
    return path;
}
// The seam is chosen at the first message, so the journal is named before any test runs.
const bool journalSet = [] {
    _wputenv_s(L"SUITE_MSG_JOURNAL", JournalPath().c_str());
    return true;
}();

TEST(MessageAutoAnswer, RecordsEachQuestionAndGivesTheDefaultAnswer) {
    ASSERT_TRUE(journalSet);
    EXPECT_TRUE(ConfirmDialog(L"Delete|Delete \"old.zip\"?"));
    EXPECT_FALSE(ConfirmDialogAt(CenterOnScreenPos, L"Really?", mbNo));
    EXPECT_EQ(ErrorDialog(L"Copy failed:\r\naccess denied"), 2);
    EXPECT_EQ(InfoDialog(L""), 0);
    EXPECT_EQ(ShowSelectDialog(L"Restore", L"Restore which?", mtConfirmation, 0, {L"All", L"New"}, L"", 0, 0, L""), -1);
    EXPECT_EQ(test::ReadFileBytes(JournalPath()),
              "confirm\tDelete\tDelete \"old.zip\"?\t6\t6\n"
              "confirm\tConfirm\tReally?\t7\t7\n"
              "error\tError\tCopy failed:\\naccess denied\t2\t2\n"
              "select\tRestore\tRestore which?\t-1\t-1\n");
}

}  // namespace
