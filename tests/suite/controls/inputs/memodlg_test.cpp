// The memo dialog under real windows: lines come back each with CR LF, soft wraps never become
// line breaks, comma texts go both ways, a wide line widens the dialog up to half the work area,
// and Cancel leaves the text alone.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "suite/controls/inputs/MemoDlg.h"
#include "suite/core/ui/WinUtils.h"
#include "tests/support/Gui.h"

namespace {

class MemoDialog : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

TEST_F(MemoDialog, TwoLinesComeBackEachWithALineBreak) {
    std::wstring text = L"first line\r\nsecond";
    test::DialogDriver driver;
    driver.Then([](HWND hwnd) {
        EXPECT_EQ(test::WindowText(hwnd), L"Event query");
        EXPECT_TRUE(test::FindChild(hwnd, L"Query:"));
        test::PressKey(nullptr, VK_RETURN);  // a line break at the end of the text, not OK
        test::ClickButton(test::FindChild(hwnd, L"OK", L"Button"));
    });
    EXPECT_TRUE(EditMemoText(CenterOnMainFormPos, L"Event query", L"Query:", text));
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(text, L"first line\r\nsecond\r\n");
}

TEST_F(MemoDialog, SoftWrapsAreNotLineBreaksAndWideTextsWidenTheDialog) {
    const std::wstring longLine(400, L'w');
    std::wstring text = longLine + L" end";
    test::DialogDriver driver;
    int width = 0;
    driver.Then([&](HWND hwnd) {
        width = test::ClientSizeOf(hwnd).cx;
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
        EXPECT_EQ(width, (info.rcWork.right - info.rcWork.left) / 2);
        test::ClickButton(test::FindChild(hwnd, L"OK", L"Button"));
    });
    EXPECT_TRUE(EditMemoText(CenterOnMainFormPos, L"Wide", L"", text));
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(text, longLine + L" end\r\n");
}

TEST_F(MemoDialog, CommaTextBothWaysAndCancelKeepsTheText) {
    TMemoDialog dialog;
    std::wstring text = L"one,\"two words\"";
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        EXPECT_EQ(dialog.Memo.Lines(), (std::vector<std::wstring>{L"one", L"two words"}));
        test::ClickButton(test::FindChild(hwnd, L"OK", L"Button"));
    });
    EXPECT_TRUE(dialog.Execute(CenterOnMainFormPos, L"List", L"Entries:", text, true));
    EXPECT_EQ(text, L"one,\"two words\"");

    std::wstring kept = L"unchanged";
    TMemoDialog second;
    test::DialogDriver cancel;
    cancel.Then([&](HWND) {
        second.Memo.SetText(L"typed");
        test::PressKey(nullptr, VK_ESCAPE);
    });
    EXPECT_FALSE(second.Execute(CenterOnMainFormPos, L"List", L"", kept, false));
    EXPECT_EQ(kept, L"unchanged");
}

}  // namespace
