// The placeholder picker under real windows: answers per page, page switches and their heights,
// the cycle edit beside the alternating counters with its limits, the mail page's caption, and
// Cancel.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/ui/Application.h"
#include "suite/controls/inputs/PhDlg.h"
#include "tests/support/Gui.h"

namespace {

using D = TPlaceHolderDialog;

class Placeholders : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

// The click is sent, not posted, so any page switch or selection change has happened before Choose
// returns. That lets a step check the active page, or click on the new page, in its very next
// line. Items count from 0.
void Choose(D& d, D::Page page, int item) { SendMessageW(d.Group(page).Button(item).Handle(), BM_CLICK, 0, 0); }

// Runs one whole dialog and returns the text it yields. Execute is modal and does not return until
// the dialog closes, so the step is queued beforehand; it runs act on the open dialog and then
// presses OK.
std::wstring Pick(TPhType pt, const std::function<void(D&)>& act, const std::wstring& action = L"") {
    D d;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        act(d);
        test::ClickButton(d.OKBtn.Handle());
    });
    return d.Execute(CenterOnMainFormPos, pt, action);
}

TEST_F(Placeholders, OkAtOnce) {
    const auto nothing = [](D&) {};
    EXPECT_EQ(Pick(ptTime, nothing), L"%date%");
    EXPECT_EQ(Pick(ptPreEx, nothing), L"%taskname%");
    EXPECT_EQ(Pick(ptPostEx, nothing), L"%taskname%");
    // Pages without a design-time selection have nothing to insert.
    EXPECT_EQ(Pick(ptMail, nothing), L"");
    EXPECT_EQ(Pick(ptBuLog, nothing), L"");
}

TEST_F(Placeholders, ItemsOfEachPage) {
    EXPECT_EQ(Pick(ptPostEx, [](D& d) { Choose(d, D::tsPostExec, 10); }), L"%status%");
    EXPECT_EQ(Pick(ptBuLog, [](D& d) { Choose(d, D::tsBuLog, 9); }), L"%volume%");
    EXPECT_EQ(Pick(ptOtherLog, [](D& d) { Choose(d, D::tsOtherLog, 3); }), L"%yam%");
    EXPECT_EQ(Pick(ptPortable, [](D& d) { Choose(d, D::tsPortable, 0); }), L"%device%");
    EXPECT_EQ(Pick(ptPortable, [](D& d) { Choose(d, D::tsPortable, 12); }), L"%year%");
    EXPECT_EQ(Pick(ptMail, [](D& d) { Choose(d, D::tsMail, 5); }), L"%duration%");
    EXPECT_EQ(Pick(ptPath, [](D& d) { Choose(d, D::tsPath, 6); }), L"%progpath%");
}

// Item 12 of the date page yields no placeholder but opens the time page, so each case starts with
// it. Items 3, 5 and 7 there are counters whose result carries the cycle after a "#".
TEST_F(Placeholders, AlternatingCountersTakeTheCycleAndItsLimit) {
    EXPECT_EQ(Pick(ptTime,
                  [](D& d) {
                      Choose(d, D::tsDateTime, 12);
                      EXPECT_EQ(d.ActivePage(), D::tsTime);
                      EXPECT_FALSE(d.reCycle.Visible());
                      Choose(d, D::tsTime, 3);
                      EXPECT_TRUE(d.reCycle.Visible());
                      // The up-down control must sit flush against the right edge of the edit it
                      // belongs to.
                      EXPECT_EQ(d.udCycle.Left(), d.reCycle.Left() + d.reCycle.Width());
                      d.reCycle.SetValue(30);
                  }),
              L"%d#30%");
    EXPECT_EQ(Pick(ptTime,
                  [](D& d) {
                      Choose(d, D::tsDateTime, 12);
                      Choose(d, D::tsTime, 3);
                      d.reCycle.SetValue(30);
                      Choose(d, D::tsTime, 5);
                      // Going from item 3 to item 5 replaces the 30 with 12. The step up below
                      // cannot raise it further, so the result keeps 12 and shows the upper limit
                      // of this counter.
                      EXPECT_EQ(d.reCycle.Text(), L"12");
                      d.udCycle.UpStep();
                  }),
              L"%m#12%");
    EXPECT_EQ(Pick(ptTime,
                  [](D& d) {
                      Choose(d, D::tsDateTime, 12);
                      Choose(d, D::tsTime, 7);
                      // A value above the limit is cut, not refused: 150 ends up as 99 in the
                      // result.
                      d.reCycle.SetValue(150);
                  }),
              L"%v#99%");
}

TEST_F(Placeholders, PageSwitchesKeepTheirHeightRule) {
    D d;
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        // MulDiv rounds to the nearest integer: 231 * 105 / 100 is 242.55, so 243, and the client
        // height is 243 + 51 = 294. The system page below gives 222 + 51 = 273.
        EXPECT_EQ(test::ClientSizeOf(hwnd).cy, MulDiv(231, 105, 100) + 51);
        // Item 9 leads to the system page. Nothing is chosen there before OK, so %appdata% is that
        // page's own preselection.
        Choose(d, D::tsPath, 9);
        EXPECT_EQ(d.ActivePage(), D::tsSystem);
        EXPECT_EQ(test::ClientSizeOf(hwnd).cy, MulDiv(211, 105, 100) + 51);
        test::ClickButton(d.OKBtn.Handle());
    });
    EXPECT_EQ(d.Execute(CenterOnMainFormPos, ptPath, L""), L"%appdata%");

    EXPECT_EQ(Pick(ptTime,
                  [](D& d2) {
                      Choose(d2, D::tsDateTime, 12);
                      // Item 12 of the time page leads back. The date page must then stand on item
                      // 0 again and not on the item 12 that opened the time page, which is why OK
                      // gives %date%.
                      Choose(d2, D::tsTime, 12);
                      EXPECT_EQ(d2.ActivePage(), D::tsDateTime);
                      EXPECT_EQ(d2.Group(D::tsDateTime).ItemIndex(), 0);
                  }),
              L"%date%");
    EXPECT_EQ(Pick(ptPreEx,
                  [](D& d2) {
                      Choose(d2, D::tsPreExec, 0);
                      Choose(d2, D::tsDateTime, 11);
                  }),
              L"%year%");
}

TEST_F(Placeholders, MailCaptionNamesTheActionAndCancelGivesNothing) {
    D d;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // Only the caption of the mail page takes the action text; the path page shows the bare
        // wording although the same Execute call built both.
        EXPECT_EQ(test::WindowText(d.Group(D::tsMail).Handle()), L"Placeholder for Subject");
        EXPECT_EQ(test::WindowText(d.Group(D::tsPath).Handle()), L"Placeholder for");
        // An item is chosen first, because the mail page starts without one and OK would give an
        // empty text as well. Only so does the empty result prove that Escape drops the choice.
        Choose(d, D::tsMail, 1);
        test::PressKey(nullptr, VK_ESCAPE);
    });
    EXPECT_EQ(d.Execute(CenterOnMainFormPos, ptMail, L"Subject"), L"");
}

}  // namespace
