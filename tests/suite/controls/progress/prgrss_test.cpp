// Progress bars and the status window: the bar's rectangle per style, the animation's steps and
// pauses, a few pixels of a rendered bar, path shortening, and the window's show and update
// rules with Cancel.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/progress/Prgrss.h"
#include "suite/controls/progress/StatWind.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the controls mostly by the values they compute, with one rendered bar and one live status
// window besides. The fixture initialises the application before each of its tests, and each bar
// test declares its form ahead of the control, so that the parent is destroyed last. The animation
// is moved by hand, through ProgressCurrent or Nudge, so no result hangs on timer ticks. The
// status window test is one long sequence: each ShowStatus call builds on whether the window is
// still visible from the call before. The path test needs no window, as it passes in its own
// measuring function.
class Progress : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
    // The client width of 460 leaves room for the widest bar used here, which runs from 10 to 431.
    ui::FormParams Params() {
        ui::FormParams p;
        p.caption = L"Progress";
        p.clientWidth = 460;
        p.clientHeight = 80;
        return p;
    }
};

// RECT has no operator==, so EXPECT_EQ cannot take it and the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Progress, PositionBarRectangles) {
    ui::Form form(Params());
    TNewProgressBar bar;
    bar.Create(form, {.bounds = {10, 10, 421, 11}});
    bar.SetBorder(0);
    bar.SetPosition(50);
    // The numbers fit an inset of 1: the inner width is 419, half of it is 209.5, MulDiv rounds
    // that to 210, and 1 + 210 gives the right edge 211.
    EXPECT_TRUE(SameRect(bar.BarRect(421, 11), RECT{1, 1, 211, 10}));
    bar.SetBorder(1);
    EXPECT_TRUE(SameRect(bar.BarRect(151, 3), RECT{0, 0, MulDiv(50, 151, 100), 3})) << "inset 3 / 2 - 1 = 0";
    bar.SetMin(100);
    bar.SetMax(100);
    // Equal limits leave a range of zero to divide by. The answer must be an inverted rectangle;
    // one with right equal to left would fail the check below.
    const RECT none = bar.BarRect(421, 11);
    EXPECT_LT(none.right, none.left) << "Max = Min draws no bar";
}

TEST_F(Progress, ReverseBlockTurnsAtTheEnd) {
    ui::Form form(Params());
    TNewProgressBar bar;
    bar.Create(form, {.bounds = {10, 10, 151, 11}});
    bar.SetStyle(npsReverse);
    EXPECT_EQ(bar.Status(), psOn);
    // With the timer stopped, only the assignments below move ProgressCurrent.
    bar.Pause(true);
    bar.ProgressCurrent = 98;
    EXPECT_EQ(bar.BarRect(151, 11).left, 2 + 98);
    EXPECT_TRUE(bar.BarForward());
    bar.ProgressCurrent = 99;
    // A block 50 wide that starts at 2 + 99 would end at 151, the full width, while at 98 it ends
    // at 150. The rectangle is taken before BarForward is read, so the turn has already happened
    // by then.
    const RECT turned = bar.BarRect(151, 11);
    EXPECT_FALSE(bar.BarForward());
    EXPECT_EQ(turned.left, 151 - 50 - 2);
    bar.SetStyle(npsContinuous);
    EXPECT_EQ(bar.ProgressCurrent, 5);
    bar.SetStyle(npsNormal);
    EXPECT_EQ(bar.Status(), psOff);
}

TEST_F(Progress, NudgeStepsEveryIntervalPlusOneCallsAndPauseKeepsTheStatus) {
    ui::Form form(Params());
    TCustomProgress p;
    p.Create(form, {});
    int steps = 0;
    p.OnIncrement = [&] { ++steps; };
    for (int i = 0; i < 30; ++i) p.Nudge();
    EXPECT_EQ(steps, 0) << "only in psNudge";
    p.SetStatus(psNudge);
    // 22 calls make two steps, which is one step for every 11 calls.
    for (int i = 0; i < 22; ++i) p.Nudge();
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(p.ProgressCurrent, 4);
    p.Start();
    EXPECT_TRUE(p.TimerRunning());
    p.Pause(true);
    EXPECT_FALSE(p.TimerRunning());
    EXPECT_EQ(p.Status(), psOn);
    p.Stop();
    // Pause acts on the timer alone: releasing it after Stop runs the timer although the status
    // stays psOff.
    p.Pause(false);
    EXPECT_TRUE(p.TimerRunning());
    EXPECT_EQ(p.Status(), psOff);
}

TEST_F(Progress, RenderedBarShowsItsColours) {
    ui::Form form(Params());
    TNewProgressBar bar;
    bar.Create(form, {.bounds = {10, 10, 421, 11}});
    bar.SetTransparent(false);
    bar.SetBackColor(RGB(255, 255, 255));
    bar.SetPosition(50);
    form.Show();
    const test::Pixels pixels = test::RenderWindow(bar.Handle());
    // At position 50 the bar ends near x = 211, so x = 100 lies in it and x = 300 on the
    // background. The bar's colour is not set here, so this is its default.
    EXPECT_EQ(pixels.At(100, 5), RGB(0, 112, 160));
    EXPECT_EQ(pixels.At(300, 5), RGB(255, 255, 255));
    form.Hide();
}

TEST(PathShortening, FirstFoldersGiveWayThenTheDrive) {
    // Counting characters instead of pixels makes the widths below exact and independent of any
    // font.
    const auto chars = [](const std::wstring& t) { return static_cast<int>(t.size()); };
    struct Case {
        const wchar_t* text;
        int width;
        const wchar_t* result;
    };
    // The full path has 26 characters and fits 26. At 25 the first folder becomes "...", at 15 the
    // 15 characters of C:\...\name.txt still fit, and at 14 the drive goes as well. The bare file
    // name is the last resort and is returned even when it is too long, as with width 3.
    const Case cases[] = {
        {L"C:\\longfolder\\two\\name.txt", 26, L"C:\\longfolder\\two\\name.txt"},
        {L"C:\\longfolder\\two\\name.txt", 25, L"C:\\...\\two\\name.txt"},
        {L"C:\\longfolder\\two\\name.txt", 15, L"C:\\...\\name.txt"},
        {L"C:\\longfolder\\two\\name.txt", 14, L"...\\name.txt"},
        {L"C:\\longfolder\\two\\name.txt", 3, L"name.txt"},
        {L"\\\\server\\share\\name.txt", 14, L"\\...\\name.txt"},
        {L"name.txt", 3, L"name.txt"},
        {L"C:name.txt", 5, L"name.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(MinimizePathName(c.text, c.width, chars), c.result) << c.width;
}

TEST_F(Progress, StatusWindowUpdatesKeepTheBarAndAnEarlyCancel) {
    TStatusWindow w;
    w.ShowStatus(POINT{50, 50}, L"Sending", L"Connecting", true, -1);
    EXPECT_TRUE(IsWindowVisible(w.Handle()));
    EXPECT_TRUE(w.btnCancel.Visible());
    EXPECT_EQ(w.ProgressBar.Style(), npsNormal);
    EXPECT_EQ(w.btnCancel.Left(), (test::ClientSizeOf(w.Handle()).cx - w.btnCancel.Width()) / 2);
    // A value beyond the range ends at the maximum of 100 and is not rejected.
    w.SetProgress(150);
    EXPECT_EQ(w.ProgressBar.Position(), 100);
    w.SetInfo(L"C:\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o\\p\\q\\r\\s\\t\\u\\v\\w\\x\\y\\z\\aa\\bb\\cc\\dd\\ee\\ff\\gg"
              L"\\hh\\ii\\jj\\kk\\ll\\mm\\nn\\oo\\pp\\qq\\rr\\ss\\tt\\uu\\vv\\ww\\xx\\yy\\zz\\last-file-name.eml");
    const std::wstring info = test::WindowText(w.ProgLabel.Handle());
    EXPECT_NE(info.find(L"\\...\\"), std::wstring::npos) << test::Narrow(info);
    // 18 is the length of the file name, which must survive the shortening whole.
    EXPECT_EQ(info.substr(info.size() - 18), L"last-file-name.eml");
    EXPECT_LE(GetTextWidth(info, w.ProgLabel.FontHandle()), w.ProgressBar.Width());
    RECT before{};
    GetWindowRect(w.Handle(), &before);
    test::ClickButton(w.btnCancel.Handle());
    ui::RunMessageLoop([&] { return w.Stopped; });
    // The window is still visible, so this call only updates it: the empty caption keeps
    // "Sending", the new point does not move it, and the 20 leaves the bar's style and position
    // alone.
    w.ShowStatus(POINT{300, 300}, L"", L"Sending mail", false, 20);
    EXPECT_TRUE(w.Stopped) << "a Cancel before the update is kept";
    EXPECT_EQ(test::WindowText(w.Handle()), L"Sending");
    EXPECT_EQ(test::WindowText(w.StatusLabel.Handle()), L"Sending mail");
    EXPECT_EQ(test::WindowText(w.ProgLabel.Handle()), L"");
    EXPECT_EQ(w.ProgressBar.Style(), npsNormal);
    EXPECT_EQ(w.ProgressBar.Position(), 100);
    EXPECT_FALSE(w.btnCancel.Visible());
    RECT after{};
    GetWindowRect(w.Handle(), &after);
    EXPECT_EQ(after.left, before.left);
    w.Hide();
    // After Hide the same call starts afresh: Stopped is cleared and the last argument chooses the
    // bar again. Here 20 gives the running continuous bar, -1 gave the normal one above, and 0
    // below shows none.
    w.ShowStatus(POINT{300, 300}, L"Again", L"Start", true, 20);
    EXPECT_FALSE(w.Stopped);
    EXPECT_EQ(w.ProgressBar.Style(), npsContinuous);
    EXPECT_TRUE(w.ProgressBar.TimerRunning());
    w.Hide();
    w.ShowStatus(POINT{300, 300}, L"No bar", L"Start", false, 0);
    EXPECT_FALSE(w.ProgressBar.Visible());
    w.Hide();
}

}  // namespace
