// The owner-drawn and speed buttons as windows on a form: draw requests reach the button's own
// object, the dialog manager's default-button changes are recorded, a double click is a second
// press, and speed buttons of a group stay exclusive when clicked with the mouse.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/buttons/NxSpeedButton.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/StyleUtils.h"
#include "tests/support/Gui.h"
#include "tests/support/WindowInspector.h"

namespace {

class ButtonForm : public ui::Form {
public:
    ButtonForm() : ui::Form({.className = L"SuiteButtonForm", .caption = L"Buttons", .clientWidth = 320, .clientHeight = 110}) {
        AddBuiltinIcons(glyphs, {L"ok", L"cancel"});
        ok.Create(*this, {.bounds = {10, 60, 112, 36}, .caption = L"OK", .modalResult = ui::mrOk, .isDefault = true,
                          .layout = blGlyphLeft, .images = &glyphs, .imageIndex = 0});
        repeat.Create(*this, {.bounds = {130, 60, 87, 36}, .caption = L"Again", .layout = blGlyphLeft});
        cancel.Create(*this, {.bounds = {225, 60, 87, 36}, .caption = L"Cancel", .modalResult = ui::mrCancel,
                              .isCancel = true, .layout = blGlyphLeft, .images = &glyphs, .imageIndex = 1});
        left.Create(*this, {.bounds = {10, 10, 23, 22}, .caption = L"&L", .groupIndex = 1});
        right.Create(*this, {.bounds = {40, 10, 23, 22}, .caption = L"&R", .groupIndex = 1});
    }
    ui::ImageList glyphs{24};
    TNxButton ok, repeat, cancel;
    TNxSpeedButton left, right;
};

class ButtonWindows : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
    void TearDown() override {
        SetActiveStyle(NativeStyleName);
        LightStyleName = DarkStyleName = StartStyleName;
    }
};

void ClickAt(HWND window, int x, int y, UINT down = WM_LBUTTONDOWN) {
    SendMessageW(window, down, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TEST_F(ButtonWindows, DrawRequestsDefaultStyleAndDoubleClicksReachTheButton) {
    ButtonForm form;
    int repeats = 0;
    form.repeat.OnClick = [&] { ++repeats; };
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // Drawn by the button's object: the glyph of the image list shows.
        const test::Pixels ok = test::RenderWindow(form.ok.Handle());
        EXPECT_TRUE(ok.Contains({0, 0, ok.Width(), ok.Height()}, RGB(0x2e, 0x8b, 0x37)));

        SendMessageW(form.repeat.Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        EXPECT_TRUE(form.repeat.IsFocused);
        EXPECT_EQ(GetWindowLongW(form.repeat.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        EXPECT_EQ(SendMessageW(form.repeat.Handle(), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
        SendMessageW(form.repeat.Handle(), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        EXPECT_FALSE(form.repeat.IsFocused);

        ClickAt(form.repeat.Handle(), 20, 10);
        ClickAt(form.repeat.Handle(), 20, 10, WM_LBUTTONDBLCLK);
        EXPECT_EQ(repeats, 2);

        SetDarkStyleName(DarkStyle);
        SetDarkMode(true);
        const test::Pixels dark = test::RenderWindow(form.repeat.Handle());
        EXPECT_EQ(dark.At(4, 18), ColorToRGB(GetStyleColorDef(scButtonNormal, clBtnFace)));
        test::ClickButton(form.cancel.Handle());
    });
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
}

TEST_F(ButtonWindows, SpeedButtonsOfAGroupStayExclusiveUnderTheMouse) {
    ButtonForm form;
    int clicks = 0;
    form.right.OnClick = [&] { ++clicks; };
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        ClickAt(form.left.Handle(), 5, 5);
        EXPECT_TRUE(form.left.Down());
        ClickAt(form.right.Handle(), 5, 5);
        EXPECT_TRUE(form.right.Down());
        EXPECT_FALSE(form.left.Down());
        EXPECT_EQ(clicks, 1);
        // Released outside: no click.
        SendMessageW(form.right.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(form.right.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(60, 5));
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(GetCapture(), nullptr);
        // The capture taken away mid-press: the press is off.
        SendMessageW(form.left.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(form.left.State(), bsDown);
        SetCapture(form.Handle());
        EXPECT_EQ(form.left.State(), bsUp);
        ReleaseCapture();
        SendMessageW(form.left.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_FALSE(form.left.Down());
        EXPECT_NE(GetFocus(), form.right.Handle());  // a speed button never takes the focus
        test::ClickButton(form.cancel.Handle());
    });
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
}

// Shows and paints the form, then names the controls whose captions the inspector sees cut.
std::vector<std::wstring> ShownCutCaptions(ui::Form& form) {
    form.Show();
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::PumpMessages();
    std::vector<std::wstring> clipped;
    for (const test::Finding& f : test::InspectWindow(form.Handle()))
        if (f.rule == test::kRuleCaptionClipped) clipped.push_back(f.control);
    return clipped;
}

// A caption that fits its button alone but not beside the glyph is cut where the user sees it:
// the window inspector, looking from outside, learns it from what the button kept of its drawing.
TEST_F(ButtonWindows, ACaptionCutBesideItsGlyphIsSeenFromOutside) {
    ui::Form form({.className = L"SuiteButtonForm", .caption = L"Buttons", .clientWidth = 320, .clientHeight = 60});
    ui::ImageList glyphs{24};
    AddBuiltinIcons(glyphs, {L"ok"});
    TNxButton cut, whole;
    cut.Create(form, {.bounds = {10, 10, 100, 36}, .caption = L"Save under a name", .layout = blGlyphLeft,
                      .images = &glyphs, .imageIndex = 0});
    whole.Create(form, {.bounds = {120, 10, 190, 36}, .caption = L"Save under a name", .layout = blGlyphLeft,
                        .images = &glyphs, .imageIndex = 0});
    EXPECT_EQ(ShownCutCaptions(form), std::vector<std::wstring>{test::DescribeControl(cut.Handle())});
    form.Hide();
}

// A button sized to FitWidth shows its caption whole beside the glyph, whatever its margin,
// spacing and layout; a few pixels less and the inspector sees the caption run into the frame.
TEST_F(ButtonWindows, AButtonAsWideAsItsFitWidthShowsItsCaptionWhole) {
    struct Case {
        const wchar_t* caption;
        TButtonLayout layout;
        int margin, spacing;
    };
    const Case cases[] = {
        {L"Zur\u00fccksetzen", blGlyphLeft, 4, 4},
        {L"Sicherung starten", blGlyphLeft, 8, 4},
        {L"Men\u00fc", blGlyphLeft, 4, 4},
        {L"Alle entfernen", blGlyphLeft, -1, 4},
        {L"Fertig stellen", blGlyphRight, -1, -1},
        {L"Abbrechen", blGlyphTop, -1, 4},
    };
    ui::ImageList glyphs{24};
    AddBuiltinIcons(glyphs, {L"ok"});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.layout) << " margin " << c.margin);
        ui::Form form({.className = L"SuiteButtonForm", .caption = L"Buttons", .clientWidth = 400, .clientHeight = 140});
        TNxButton fit, narrow;
        const int height = c.layout == blGlyphTop ? 60 : 36;
        fit.Create(form, {.bounds = {10, 10, 100, height}, .caption = c.caption, .layout = c.layout, .margin = c.margin,
                          .spacing = c.spacing, .images = &glyphs, .imageIndex = 0});
        narrow.Create(form, {.bounds = {10, 74, 100, height}, .caption = c.caption, .layout = c.layout,
                             .margin = c.margin, .spacing = c.spacing, .images = &glyphs, .imageIndex = 0});
        const int width = fit.FitWidth();
        fit.SetBounds(10, 10, width, height);
        narrow.SetBounds(10, 74, width - 12, height);
        EXPECT_EQ(ShownCutCaptions(form), std::vector<std::wstring>{test::DescribeControl(narrow.Handle())});
        form.Hide();
    }
}

}  // namespace
