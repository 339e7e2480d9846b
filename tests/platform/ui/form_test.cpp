// The form base under real windows: modal loop with default and cancel buttons, key preview,
// reflection of notifications to the control's own object, anchors and align, DPI rescaling,
// the guard at the window procedure, a named window class.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "tests/support/Gui.h"

namespace {

// Each test starts with the application initialised and an error handler that stores messages in
// errors_, so a failure inside a handler becomes something a test can check. The tests build a
// SampleForm, queue steps on a DialogDriver and then enter the modal loop, where the steps run.
class UiTest : public testing::Test {
protected:
    void SetUp() override {
        ui::App().Initialize();
        // The lambda captures this, so it must not stay installed after the fixture is gone. The
        // handler it replaces is kept for TearDown to put back.
        previous_ = ui::SetErrorHandler([this](const std::wstring&, const std::wstring& message) { errors_.push_back(message); });
    }
    void TearDown() override { ui::SetErrorHandler(previous_); }
    std::vector<std::wstring> errors_;
    ui::ErrorHandler previous_;
};

// A small dialog as the suite builds them: a table of controls at 96-DPI positions.
class SampleForm : public ui::Form {
public:
    // The controls are members of the derived class, so they are destroyed before the ui::Form
    // base they were created on.
    SampleForm()
        : ui::Form({.className = L"SuiteSampleForm", .caption = L"Sample", .clientWidth = 300, .clientHeight = 120,
                    .border = ui::Border::Sizeable, .keyPreview = true}) {
        // Spans 10 to 290 of the 300 pixel client width. Being anchored on both sides, it keeps 10
        // pixels free left and right and changes its width instead.
        name.Create(*this, {.bounds = {10, 10, 280, 22}, .anchors = ui::akLeft | ui::akTop | ui::akRight, .text = L"abc"});
        check.Create(*this, {.bounds = {10, 40, 200, 20}, .caption = L"&Option"});
        // The resize and DPI tests depend on these numbers: both buttons end at 80 + 28 = 108, 12
        // pixels above the client bottom of 120, and cancel ends at 210 + 80 = 290, 10 pixels from
        // the right edge.
        ok.Create(*this, {.bounds = {120, 80, 80, 28}, .anchors = ui::akRight | ui::akBottom, .caption = L"OK",
                          .modalResult = ui::mrOk, .isDefault = true});
        cancel.Create(*this, {.bounds = {210, 80, 80, 28}, .anchors = ui::akRight | ui::akBottom,
                              .caption = L"Cancel", .modalResult = ui::mrCancel, .isCancel = true});
        // Only the height of 16 matters here; the bottom alignment supplies position and width.
        status.Create(*this, {.bounds = {0, 0, 0, 16}, .align = ui::Align::Bottom, .caption = L"status"});
        SetActiveControl(&name);
    }
    ui::Edit name;
    ui::CheckBox check;
    ui::Button ok;
    ui::Button cancel;
    ui::Label status;
};

TEST_F(UiTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
    struct Case {
        UINT key;
        int expected;
    };
    for (const Case c : {Case{VK_RETURN, ui::mrOk}, Case{VK_ESCAPE, ui::mrCancel}}) {
        // A fresh form for each key, so no modal result or visibility carries over from the
        // previous case.
        SampleForm form;
        test::DialogDriver driver;
        // The step has to be queued before ShowModal, which does not return until the dialog has
        // ended.
        driver.Then([&](HWND dialog) {
            EXPECT_EQ(dialog, form.Handle());
            // The key goes to the edit and not to a button, so the result can only come from the
            // form's own handling of default and cancel buttons.
            test::PressKey(form.name.Handle(), c.key);
        });
        EXPECT_EQ(form.ShowModal(), c.expected) << "key " << c.key;
        EXPECT_FALSE(form.Visible());
    }
}

TEST_F(UiTest, ClicksAndNotificationsReachTheControlsOwnHandlers) {
    SampleForm form;
    int okClicks = 0, checkClicks = 0, changes = 0;
    form.ok.OnClick = [&] { ++okClicks; };
    form.check.OnClick = [&] { ++checkClicks; };
    form.name.OnChange = [&] { ++changes; };
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // BM_CLICK is sent, so the check box has notified its parent and OnClick has run before
        // the next line.
        SendMessageW(form.check.Handle(), BM_CLICK, 0, 0);
        SetWindowTextW(form.name.Handle(), L"typed");
        // This click comes last because the modal result of ok ends the loop.
        test::ClickButton(form.ok.Handle());
    });
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(checkClicks, 1);
    EXPECT_TRUE(form.check.Checked());
    // A lower bound only: the test does not fix how many change notifications one text replacement
    // causes.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(form.name.Text(), L"typed");
}

TEST_F(UiTest, KeyPreviewSeesKeysBeforeTheFocusedControl) {
    SampleForm form;
    std::vector<WORD> seen;
    // VK_F2 is only recorded and passes on. 'Q' sets the modal result, which ends the loop, and is
    // marked as handled so that it goes no further.
    form.OnKeyDown = [&](WORD key, bool& handled) {
        seen.push_back(key);
        if (key == 'Q') {
            form.SetModalResult(ui::mrAbort);
            handled = true;
        }
    };
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        test::PressKey(form.name.Handle(), VK_F2);
        test::PressKey(form.name.Handle(), 'Q');
    });
    EXPECT_EQ(form.ShowModal(), ui::mrAbort);
    EXPECT_EQ(seen, (std::vector<WORD>{VK_F2, 'Q'}));
    // The unchanged text shows that the handled 'Q' did not get through to the edit.
    EXPECT_EQ(form.name.Text(), L"abc");
}

TEST_F(UiTest, CloseBoxEndsTheModalLoopWithCancel) {
    SampleForm form;
    test::DialogDriver driver;
    // Posted, not sent, so the step returns before the modal loop takes up the close.
    driver.Then([](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); });
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
}

TEST_F(UiTest, FormCarriesTheGivenWindowClassName) {
    SampleForm form;
    // FindWindowW searches top-level windows, hidden ones too, so the form need not be shown. A
    // second live form of this class would make the match ambiguous.
    EXPECT_EQ(FindWindowW(L"SuiteSampleForm", nullptr), form.Handle());
    wchar_t name[64];
    GetClassNameW(form.name.Handle(), name, 64);
    EXPECT_STREQ(name, L"Edit");
}

TEST_F(UiTest, AnchorsAndAlignFollowAResize) {
    SampleForm form;
    const SIZE before = form.ClientSize();
    const RECT okBefore = form.ok.BoundsRect();
    // With 100 more in width and 50 more in height, ok moves from 120, 80 to 220, 130 and keeps
    // its size.
    form.SetClientSize(before.cx + 100, before.cy + 50);
    EXPECT_EQ(form.ok.Left(), okBefore.left + 100);
    EXPECT_EQ(form.ok.Top(), okBefore.top + 50);
    EXPECT_EQ(form.ok.Width(), okBefore.right - okBefore.left);
    // 300 + 100 - 10 - 10 = 380. This literal assumes a client width of 300 at the start, while
    // the other checks are relative to the measured sizes.
    EXPECT_EQ(form.name.Width(), 380);  // stretched with the form, left and right distances kept
    EXPECT_EQ(form.status.Top(), before.cy + 50 - 16);
    EXPECT_EQ(form.status.Width(), before.cx + 100);
}

TEST_F(UiTest, DpiChangeRescalesPositionsFontsAndAnchors) {
    SampleForm form;
    // The expected values below are 96-DPI positions times 1.5, so the test stops here if the form
    // starts at another scale.
    ASSERT_EQ(form.Dpi(), 96);
    int reported = 0;
    // Packs both arguments into one number: 96 * 1000 + 144 = 96144. It stays 0 if the event does
    // not fire.
    form.OnAfterMonitorDpiChanged = [&](int oldDpi, int newDpi) { reported = oldDpi * 1000 + newDpi; };
    RECT window{};
    GetWindowRect(form.Handle(), &window);
    // Windows passes a suggested window rectangle with this message. Here it keeps the top left
    // corner and grows both sides by 144 / 96 = 3 / 2.
    RECT suggested{window.left, window.top, window.left + MulDiv(window.right - window.left, 3, 2),
                   window.top + MulDiv(window.bottom - window.top, 3, 2)};
    // The low and high words carry the horizontal and vertical DPI. Sending makes the call
    // synchronous, so suggested is still alive while the form reads it.
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form.Dpi(), 144);
    EXPECT_EQ(reported, 96144);
    EXPECT_EQ(form.check.Left(), 15);
    EXPECT_EQ(form.check.Top(), 60);
    EXPECT_EQ(form.check.Width(), 300);
    EXPECT_EQ(form.ok.Width(), 120);
    // Anchored right and bottom: the 96-DPI distance of 10 pixels is 15 at 144 DPI.
    const SIZE client = form.ClientSize();
    EXPECT_EQ(client.cx - (form.cancel.Left() + form.cancel.Width()), 15);
    // The bottom distance is 120 - 108 = 12 at 96 DPI, hence 18 at 144.
    EXPECT_EQ(client.cy - (form.cancel.Top() + form.cancel.Height()), 18);
    LOGFONTW after{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form.name.Handle(), WM_GETFONT, 0, 0)), sizeof(after), &after);
    // A negative lfHeight means character height without internal leading. 8 * 144 / 72 gives -16
    // here; at 96 DPI it would be -11.
    EXPECT_EQ(after.lfHeight, -MulDiv(8, 144, 72));  // Tahoma 8 pt at 144 DPI
}

TEST_F(UiTest, AnExceptionInAHandlerIsReportedAndDoesNotEscape) {
    SampleForm form;
    form.ok.OnClick = [] { throw std::runtime_error("handler failed"); };
    // No modal loop is needed: the click runs the handler inside this call, and the exception must
    // be caught before it would leave the window procedure.
    SendMessageW(form.ok.Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], L"handler failed");
    EXPECT_TRUE(IsWindow(form.Handle()));
}

TEST_F(UiTest, DestroyedControlIsUnboundBeforeItsWindowGoes) {
    auto form = std::make_unique<SampleForm>();
    // The raw handle is copied because the control object no longer exists when IsWindow is asked.
    HWND edit = form->name.Handle();
    ASSERT_EQ(ui::Window::FromHandle(edit), &form->name);
    form.reset();
    EXPECT_FALSE(IsWindow(edit));
}

}  // namespace

namespace {

TEST_F(UiTest, ApplicationRunsUntilTheMainFormCloses) {
    SampleForm main;
    ui::App().SetMainForm(&main);
    main.SetPosition(ui::Position::ScreenCenter);
    int dialogResult = -1;
    test::DialogDriver driver;
    // The two steps run nested: the first opens a second modal loop, and the other step runs
    // inside that loop while the first is still waiting in ShowModal.
    driver
        .Then([&](HWND hwnd) {
            EXPECT_EQ(hwnd, main.Handle());
            // A dialog opened from the main form is centred on it and disables it meanwhile.
            SampleForm dialog;
            dialogResult = dialog.ShowModal();
            EXPECT_TRUE(IsWindowEnabled(main.Handle()));
            // Closing the main form is what lets Run return. It is posted only after the inner
            // dialog is done.
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        })
        .Then([&](HWND hwnd) {
            EXPECT_FALSE(IsWindowEnabled(main.Handle()));
            RECT a{}, b{};
            GetWindowRect(main.Handle(), &a);
            GetWindowRect(hwnd, &b);
            // Halving the integer sums can round the two centres differently by one pixel, hence
            // the tolerance.
            EXPECT_NEAR((a.left + a.right) / 2, (b.left + b.right) / 2, 1);
            test::PressKey(hwnd, VK_ESCAPE);
        });
    main.Show();
    EXPECT_EQ(ui::App().Run(), 0);
    // main is a local object, so the application must drop its pointer before the test returns.
    ui::App().SetMainForm(nullptr);
    EXPECT_EQ(dialogResult, ui::mrCancel);
    EXPECT_FALSE(main.Visible());
}

}  // namespace
