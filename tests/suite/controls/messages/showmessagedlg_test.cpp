// The message form under real windows: kinds, buttons and answers, Escape and Enter, the
// title split at "|", the self-closing timer, layout at 96 and 144 DPI, nested messages,
// the F11 description and its look in the light and dark style.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "platform/ui/Application.h"
#include "platform/ui/look/Palette.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/StyleUtils.h"
#include "tests/support/CaptionIcon.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

// Switches the style the way a program does, so forms and owner-drawn buttons follow it.
void UseDarkStyle(bool dark) {
    // Only the dark pass sets a style name; the light pass leaves the names as they stand, and the
    // fixture's TearDown puts them back after the test.
    if (dark) SetDarkStyleName(DarkStyle);
    SetDarkMode(dark);
}

// Common ground for the message tests: the application object is initialised before a test opens a
// window, and the style is put back after it.
class MessageForm : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
    // The active style and the two style names outlive a test, so a test that ended in the dark
    // style would otherwise pass it on to the next one.
    void TearDown() override {
        SetActiveStyle(NativeStyleName);
        LightStyleName = DarkStyleName = StartStyleName;
    }
};

// Takes the first Static child in the order test::Children lists them. A dialog without one makes
// at(0) throw, which fails the test instead of reading a wrong window.
HWND InfoText(HWND dialog) { return test::Children(dialog, L"Static").at(0); }

// The shown buttons' captions from left to right as they stand on the screen (not in the order
// the form made them).
std::vector<std::wstring> VisibleButtons(HWND dialog) {
    std::vector<HWND> buttons = test::Children(dialog, L"Button");
    // Sorted by the left edge in the dialog's own coordinates, so the expected caption lists can
    // be written in reading order wherever the dialog stands.
    std::sort(buttons.begin(), buttons.end(),
              [dialog](HWND a, HWND b) { return test::RectIn(a, dialog).left < test::RectIn(b, dialog).left; });
    std::vector<std::wstring> captions;
    for (HWND button : buttons) captions.push_back(test::WindowText(button));
    return captions;
}

// The buttons are owner-drawn, so their window style keeps no default flag: ask the form's button.
bool IsDefaultPushButton(HWND button) {
    // The cast gives null both for a handle without a ui::Window and for a window that is no
    // ui::Button; either way the answer is false.
    const auto* control = dynamic_cast<ui::Button*>(ui::Window::FromHandle(button));
    return control && control->IsDefault();
}

// Every row is run once per key with a fresh dialog, because the key that is tested also ends the
// box.
TEST_F(MessageForm, KindsShowTheirButtonsAndAnswerEscapeAndEnter) {
    struct Case {
        TMsgDialogType kind;
        TMsgDlgBtn defaultButton;
        std::vector<std::wstring> buttons;
        const wchar_t* defaultCaption;  // nullptr: no default button
        int escape;
        // 0 marks a row in which Enter gives no answer, so there is no result to wait for.
        int enter;
    };
    // The requested default need not be a button of the kind. With the single "&Close" it becomes
    // the default whatever was asked for, while mdtConfirmRetry with mbYes ends up with no default
    // at all. Note also that "&Yes" answers mrOk for mdtConfirmError but mrYes for mdtConfirm.
    const Case cases[] = {
        {mdtInformation, mbYes, {L"&Close"}, L"&Close", ui::mrCancel, ui::mrCancel},
        {mdtWarning, mbCancel, {L"&Close"}, L"&Close", ui::mrCancel, ui::mrCancel},
        {mdtError, mbYes, {L"&Close"}, L"&Close", ui::mrCancel, ui::mrCancel},
        {mdtConfirm, mbYes, {L"&Yes", L"&No"}, L"&Yes", ui::mrNo, ui::mrYes},
        {mdtConfirm, mbNo, {L"&Yes", L"&No"}, L"&No", ui::mrNo, ui::mrNo},
        {mdtConfirmError, mbYes, {L"&Yes", L"Cancel"}, L"&Yes", ui::mrCancel, ui::mrOk},
        {mdtConfirmRetry, mbRetry, {L"&Retry", L"Cancel"}, L"&Retry", ui::mrCancel, ui::mrRetry},
        {mdtConfirmRetry, mbYes, {L"&Retry", L"Cancel"}, nullptr, ui::mrCancel, 0},
        {mdtConfirmCancel, mbCancel, {L"&Yes", L"Cancel"}, L"Cancel", ui::mrCancel, ui::mrCancel},
        {mdtConfirmYesNo, mbNo, {L"&Yes", L"&No", L"Cancel"}, L"&No", ui::mrCancel, ui::mrNo},
    };
    for (const Case& c : cases) {
        for (const UINT key : {VK_ESCAPE, VK_RETURN}) {
            const int expected = key == VK_ESCAPE ? c.escape : c.enter;
            // Enter would leave such a box open and Execute would not return;
            // NoDefaultButtonMeansEnterAnswersNothing covers that case by following Enter with
            // Escape.
            if (expected == 0) continue;
            TShowMsgDialog dialog;
            test::DialogDriver driver;
            // The step has to be queued before Execute, which returns only when the box has been
            // answered. The lambda holds references to the row and the dialog, and both outlive
            // the call.
            driver.Then([&](HWND hwnd) {
                EXPECT_EQ(VisibleButtons(hwnd), c.buttons) << "kind " << c.kind;
                for (HWND button : test::Children(hwnd, L"Button")) {
                    // The null check comes first because a row without a default button has no
                    // caption to compare with; there every button must report false.
                    const bool isDefault = c.defaultCaption && test::WindowText(button) == c.defaultCaption;
                    EXPECT_EQ(IsDefaultPushButton(button), isDefault) << "kind " << c.kind;
                }
                // Holds for all kinds in this table; mdtCustom, which hides the icon, is checked
                // in SelfClosingIntervalAndAnyKey.
                EXPECT_TRUE(dialog.imgIcon.Visible());
                test::PressKey(nullptr, key);
            });
            EXPECT_EQ(dialog.Execute(CenterOnMainFormPos, L"Question|Go on?", 0, c.kind, c.defaultButton, dmActiveForm),
                      expected)
                << "kind " << c.kind << " key " << key;
        }
    }
}

// The hint has no bar here, so the window title is the translated word for the kind and both the
// captions and the titles are tested.
TEST_F(MessageForm, GermanUserSeesGermanButtonsAndTitles) {
    i18n::SetLocaleFolder(test::BinaryDir() + L"\\bin\\locale");
    i18n::UseLanguage(L"de");
    struct Case {
        TMsgDialogType kind;
        std::vector<std::wstring> buttons;
        const wchar_t* title;
    };
    // A retry question carries the same title as an error, "Fehler", while the Yes/No/Cancel
    // question is titled "Bestätigung".
    const Case cases[] = {
        {mdtInformation, {L"&Schließen"}, L"Information"},
        {mdtError, {L"&Schließen"}, L"Fehler"},
        {mdtConfirmRetry, {L"&Wiederholen", L"Abbrechen"}, L"Fehler"},
        {mdtConfirmYesNo, {L"&Ja", L"&Nein", L"Abbrechen"}, L"Bestätigung"},
    };
    for (const Case& c : cases) {
        TShowMsgDialog dialog;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            EXPECT_EQ(VisibleButtons(hwnd), c.buttons) << "kind " << c.kind;
            EXPECT_EQ(test::WindowText(hwnd), c.title) << "kind " << c.kind;
            test::PressKey(nullptr, VK_ESCAPE);
        });
        dialog.Execute(CenterOnMainFormPos, L"Weiter?", 0, c.kind, mbCancel, dmActiveForm);
    }
    // The language is not tied to this test. Left at German, it would break the tests that expect
    // captions such as "&Close" or titles such as "Information".
    i18n::UseLanguage(L"");
}

TEST_F(MessageForm, PlacedAtTheGivenPointFittedIntoTheWorkArea) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The point (0, 0) always lies on the primary monitor, whose top left corner is the origin of
    // the desktop coordinates.
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    struct Case {
        POINT pos;
        const char* what;
    };
    const Case cases[] = {
        {{work.left + 200, work.top + 150}, "top left corner at the point"},
        {{work.right - 5, work.bottom - 5}, "pushed back into the work area"},
        {CenterOnScreenPos, "centred on the screen"},
    };
    for (const Case& c : cases) {
        // Filled while the box is open and compared after Execute, when the window can no longer
        // be asked for its rectangle.
        RECT placed{};
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            GetWindowRect(hwnd, &placed);
            test::PressKey(nullptr, VK_ESCAPE);
        });
        TShowMsgDialog dialog;
        dialog.Execute(c.pos, L"Where am I?", 0, mdtInformation, mbCancel, dmActiveForm);
        // Names the row in the output of each failing check below, since the checks themselves
        // only show coordinates.
        SCOPED_TRACE(c.what);
        EXPECT_GE(placed.left, work.left);
        EXPECT_GE(placed.top, work.top);
        EXPECT_LE(placed.right, work.right);
        EXPECT_LE(placed.bottom, work.bottom);
        // The rows are told apart by their x coordinate, so a new row needs an x of its own or it
        // is checked by the wrong branch.
        if (c.pos.x == work.left + 200) {
            EXPECT_EQ(placed.left, c.pos.x);
            EXPECT_EQ(placed.top, c.pos.y);
        } else if (c.pos.x == work.right - 5) {
            // Fitted with the designed size; the laid-out message may then be smaller.
            EXPECT_LT(placed.left, c.pos.x);
            EXPECT_LT(placed.top, c.pos.y);
        } else {
            // The centre is that of the whole screen, not of the work area. With a screen 1080
            // high and a work area of 1032 above a taskbar, the centres are 540 and 516, so the
            // tolerance of 2 pixels allows for rounding but not for a mix-up of the two.
            const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
            EXPECT_NEAR((placed.left + placed.right) / 2, screenWidth / 2, 2);
            EXPECT_NEAR((placed.top + placed.bottom) / 2, screenHeight / 2, 2);
        }
    }
}

TEST_F(MessageForm, NoDefaultButtonMeansEnterAnswersNothing) {
    test::DialogDriver driver;
    driver.Then([](HWND dialog) {
        test::PressKey(nullptr, VK_RETURN);
        // Enter was handled first; Escape then closes the still open box.
        test::PressKey(nullptr, VK_ESCAPE);
        EXPECT_TRUE(IsWindowVisible(dialog));
    });
    // An Enter that had pressed "&Retry" would have made this true, so false shows that the box
    // was still there for Escape to cancel.
    EXPECT_FALSE(ConfirmRetryDialog(L"Copy failed."));
}

TEST_F(MessageForm, TitleIsTheHintBeforeTheFirstBar) {
    struct Case {
        std::wstring hint;
        const wchar_t* title;
        const wchar_t* text;
    };
    // Only the first bar splits: "a|b|c" gives the title "a" and the text "b|c". An empty part
    // before the bar falls back to the title of the kind, whereas an empty part after it leaves
    // the text empty and the box is still shown. PlainTextHint keeps a bar inside the message from
    // being taken for the separator.
    const Case cases[] = {
        {L"Saved|The settings were written.", L"Saved", L"The settings were written."},
        {L"The settings were written.", L"Information", L"The settings were written."},
        {L"Saved|", L"Saved", L""},
        {L"|Only text", L"Information", L"Only text"},
        {L"a|b|c", L"a", L"b|c"},
        {PlainTextHint(mdtInformation, L"\"x|y\" not found!"), L"Information", L"\"x|y\" not found!"},
    };
    for (const Case& c : cases) {
        test::DialogDriver driver;
        driver.Then([&](HWND dialog) {
            EXPECT_EQ(test::WindowText(dialog), c.title);
            EXPECT_EQ(test::WindowText(InfoText(dialog)), c.text);
            test::PressKey(nullptr, VK_ESCAPE);
        });
        EXPECT_EQ(InfoDialog(c.hint), ui::mrCancel);
    }
    // An empty hint opens no box, so no driver stands ready here; a box that did open would wait
    // with nobody to answer it. The result 0 is none of the button answers, and the confirming
    // call turns it into false.
    EXPECT_EQ(InfoDialog(L""), 0);
    EXPECT_FALSE(ConfirmDialog(L""));
}

TEST_F(MessageForm, SelfClosingIntervalAndAnyKey) {
    const std::wstring fifty(50, L'x');
    struct Case {
        TMsgDialogType kind;
        std::wstring hint;
        int delay;
        bool timer;
        UINT interval;
    };
    // A positive delay counts in seconds, so 5 becomes an interval of 5000 ms. With delay 0 only
    // mdtCustom gets a timer, and the title does not lengthen it: 50 characters and "Short|" plus
    // the same 50 both give 8000. Zero and negative delays leave the other kinds open until they
    // are answered.
    const Case cases[] = {
        {mdtCustom, fifty, 0, true, 8000},
        {mdtCustom, L"Short|" + fifty, 0, true, 8000},
        {mdtInformation, L"Done", 5, true, 5000},
        {mdtInformation, L"Done", 0, false, 0},
        {mdtError, L"Failed", -3, false, 0},
    };
    for (const Case& c : cases) {
        TShowMsgDialog dialog;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            EXPECT_EQ(dialog.Timer.Enabled(), c.timer) << test::Narrow(c.hint);
            // The interval of a row without a timer is only a filler and is not compared.
            if (c.timer) {
                EXPECT_EQ(dialog.Timer.Interval(), c.interval);
            }
            // A custom box is bare: no buttons, no icon and, unlike the other kinds, an empty
            // title when the hint brings none of its own.
            if (c.kind == mdtCustom) {
                EXPECT_TRUE(VisibleButtons(hwnd).empty());
                EXPECT_FALSE(dialog.imgIcon.Visible());
                EXPECT_EQ(test::WindowText(hwnd), c.hint.find(L'|') == std::wstring::npos ? L"" : L"Short");
            }
            // With the timer any key closes the box; without it the key is ordinary and F11 closes it.
            test::PressKey(nullptr, c.timer ? 'A' : VK_F11);
        });
        // Closing by any key and closing by F11 give the same answer as Escape, whatever default
        // button was passed.
        EXPECT_EQ(dialog.Execute(CenterOnMainFormPos, c.hint, c.delay, c.kind, mbYes, dmActiveForm), ui::mrCancel);
    }
}

TEST_F(MessageForm, F11AnswersCancelSoConfirmGivesFalse) {
    test::DialogDriver driver;
    driver.Then([](HWND) { test::PressKey(nullptr, VK_F11); });
    // The box has only Yes and No, yet F11 counts as a refusal: a question left by this key must
    // never pass for a yes.
    EXPECT_FALSE(ConfirmDialog(L"Overwrite the file?"));
}

TEST_F(MessageForm, ClosesItselfAfterItsDelay) {
    test::DialogDriver driver;
    // The empty step receives the box without pressing a key, which leaves the timer as the only
    // thing that can close it.
    driver.Then([](HWND) {});
    const DWORD start = GetTickCount();
    EXPECT_EQ(InfoDialog(L"Backup finished", 1), ui::mrCancel);
    // The unsigned subtraction stays right even when the tick counter wraps round to zero between
    // the two readings.
    const DWORD elapsed = GetTickCount() - start;
    // The limit lies below the full 1000 ms because GetTickCount moves in coarse steps, and the
    // upper limit is generous so that a busy machine does not fail the test.
    EXPECT_GE(elapsed, 900u);
    EXPECT_LT(elapsed, 5000u);
}

TEST_F(MessageForm, SizesItselfToItsTextAt96And144Dpi) {
    TShowMsgDialog dialog;
    const std::wstring line(120, L'W');
    test::DialogDriver driver;
    driver.Then([&](HWND hwnd) {
        const SIZE client = test::ClientSizeOf(hwnd);
        const int textWidth = GetTextExtent(line, dialog.stInfo.FontHandle()).cx;
        // The width checked next follows the text only if the text is wide enough to decide it.
        // 120 wide letters should exceed 87 + 112 = 199 pixels with ease; if the font ever made
        // them narrower, the test stops here with a clear reason.
        ASSERT_GT(textWidth, 87 + 112);
        // The client area is the text plus 80 fixed pixels: a text of 1200 pixels gives 30 + 50 +
        // 1200 = 1280.
        EXPECT_EQ(client.cx, 2 * 15 + 50 + textWidth);
        EXPECT_EQ(dialog.stInfo.Height(), 36);  // one line: as high as the icon
        // For a single line this comes to 30 + 36 + 36 = 102 pixels at 96 DPI.
        EXPECT_EQ(client.cy, 2 * 15 + 36 + 36);
        // The button keeps its distance to the bottom right corner, so it has to move along when
        // the text widens the form.
        const RECT close = test::RectIn(dialog.btClose.Handle(), hwnd);
        EXPECT_EQ(client.cx - close.right, 4);
        EXPECT_EQ(client.cy - close.bottom, 5);
        EXPECT_GE(dialog.stInfo.Width(), textWidth);

        RECT window{};
        GetWindowRect(hwnd, &window);
        // Plays the part of Windows when a window moves to a 144 DPI monitor: the new DPI for both
        // axes in wParam and the proposed rectangle in lParam. It must be sent, not posted,
        // because the rectangle lives on this stack and is read while the message is handled.
        SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&window));
        // All sizes grow by 144 / 96 = 1.5: the button from 112 x 36 to 168 x 54, the icon from 36
        // to 54, and the image lists from 32 to 48 and from 24 to 36.
        EXPECT_EQ(dialog.btClose.Width(), 168);
        EXPECT_EQ(dialog.btClose.Height(), 54);
        EXPECT_EQ(dialog.imgIcon.Width(), 54);
        EXPECT_EQ(dialog.imlIcons.Size(), 48);
        EXPECT_EQ(dialog.imlGlyphs.Size(), 36);
        test::PressKey(nullptr, VK_ESCAPE);
    });
    dialog.Execute(CenterOnMainFormPos, line, 0, mdtWarning, mbYes, dmActiveForm);
}

TEST_F(MessageForm, MessageShownDuringAnotherKeepsBothForms) {
    HWND outer = nullptr;
    // Neither 0 nor 1, so a second question that was never answered cannot pass for one.
    int innerResult = -1;
    test::DialogDriver driver;
    // The steps are used in the order in which the boxes open. The first is still running, inside
    // its ConfirmDialog call, when the second is carried out for the inner box.
    driver
        .Then([&](HWND dialog) {
            outer = dialog;
            innerResult = ConfirmDialog(L"Inner|Second question") ? 1 : 0;
            // The inner box has gone by now; the outer one must have kept its window and its
            // title, which would fail if both messages shared one form.
            EXPECT_TRUE(IsWindowVisible(outer));
            EXPECT_EQ(test::WindowText(outer), L"Outer");
            test::PressKey(nullptr, VK_RETURN);
        })
        .Then([&](HWND dialog) {
            EXPECT_NE(dialog, outer);
            EXPECT_EQ(test::WindowText(dialog), L"Inner");
            test::PressKey(nullptr, VK_RETURN);
        });
    EXPECT_TRUE(ConfirmDialog(L"Outer|First question"));
    EXPECT_EQ(innerResult, 1);
    // The outer window lasts through the nested call but not beyond its own answer.
    EXPECT_FALSE(IsWindow(outer));
}

TEST_F(MessageForm, F11ShowsTheFocusedControlsHintAsSelfClosingBox) {
    InstallHintDescriptions();
    ui::Form form({.caption = L"Settings", .clientWidth = 300, .clientHeight = 100});
    ui::Edit name(form, {.bounds = {10, 10, 200, 22}, .hint = L"Name|The name the backup job is saved under."});
    // The edit has to be the active control, since F11 describes the control that has the focus.
    form.SetActiveControl(&name);
    test::DialogDriver driver;
    // This key opens the description box, for which the driver then uses the second step.
    driver.Then([&](HWND) { test::PressKey(name.Handle(), VK_F11); })
        .Then([&](HWND box) {
            EXPECT_EQ(test::WindowText(box), L"Name");
            EXPECT_EQ(test::WindowText(InfoText(box)), L"The name the backup job is saved under.");
            EXPECT_TRUE(VisibleButtons(box).empty());
            // The description closes itself after a while, and so any key, here the space bar,
            // closes it at once.
            test::PressKey(nullptr, VK_SPACE);
            // Posted so that the form closes only after this step has returned; sending it would
            // close the form while its description box is still being handled.
            PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
        });
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
}

TEST_F(MessageForm, PaintsWithTheLightAndTheDarkPalette) {
    for (const bool dark : {false, true}) {
        // The style is switched before the palette is read and the dialog is built, so that both
        // belong to the same pass.
        UseDarkStyle(dark);
        const ui::Palette& palette = ui::CurrentPalette();
        TShowMsgDialog dialog;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            const test::Pixels pixels = test::RenderWindow(hwnd);
            POINT origin{0, 0};
            ClientToScreen(hwnd, &origin);
            RECT window{};
            GetWindowRect(hwnd, &window);
            // The picture covers the whole window with frame and caption, while RectIn and the
            // layout use client coordinates. For a window at (100, 100) whose client area starts
            // at (108, 131), the shift is 8 and 31.
            const int cx = origin.x - window.left, cy = origin.y - window.top;
            EXPECT_EQ(pixels.At(cx + 2, cy + 2), palette.face) << "dark " << dark;
            // The information icon: a blue disc left of its letter.
            const RECT icon = test::RectIn(dialog.imgIcon.Handle(), hwnd);
            // Eight pixels left of the centre still lies on the disc but misses the letter in its
            // middle.
            const COLORREF disc = pixels.At(cx + (icon.left + icon.right) / 2 - 8, cy + (icon.top + icon.bottom) / 2);
            EXPECT_GT(GetBValue(disc), 150) << "dark " << dark;
            EXPECT_LT(GetRValue(disc), 100) << "dark " << dark;
            // The text is drawn in the palette's text colour.
            const RECT text = test::RectIn(dialog.stInfo.Handle(), hwnd);
            // Read from the display, as a person sees it; smoothed glyphs come near the colour
            // without always meeting it.
            const test::Pixels screen = test::ScreenPixels(hwnd);
            // One pixel near the text colour is enough. The loops also stop at the edge of the
            // captured picture, so a text area reaching beyond it is not read out of range.
            bool drawn = false;
            for (int y = cy + text.top; y < cy + text.bottom && y < screen.Height(); ++y)
                for (int x = cx + text.left; x < cx + text.right && x < screen.Width(); ++x)
                    drawn = drawn || test::NearColour(screen.At(x, y), palette.faceText, 40);
            EXPECT_TRUE(drawn)
                << "dark " << dark;
            // The close button's face left of its glyph: the dark palette's face in the dark
            // style, a light face otherwise.
            const test::Pixels button = test::RenderWindow(dialog.btClose.Handle());
            const COLORREF face = button.At(4, button.Height() / 2);
            if (dark) {
                EXPECT_EQ(face, palette.face);
            } else {
                // A sum above 480 means the three channels average more than 160, which asks for a
                // light face without fixing its exact colour.
                EXPECT_GT(GetRValue(face) + GetGValue(face) + GetBValue(face), 3 * 160);
            }
            test::PressKey(nullptr, VK_ESCAPE);
        });
        dialog.Execute(CenterOnMainFormPos, L"Saved|The settings were written.", 0, mdtInformation, mbYes, dmActiveForm);
    }
}

// Whether some pixel of the rendered window passes `test`.
template <typename Test>
bool AnyPixel(const test::Pixels& pixels, Test test) {
    // Stops at the first match, so a hit costs little and only a miss reads the whole picture.
    for (int y = 0; y < pixels.Height(); ++y)
        for (int x = 0; x < pixels.Width(); ++x)
            if (test(pixels.At(x, y))) return true;
    return false;
}

// The limits exclude every grey: its channels are equal, so a red above 150 brings a green above
// 150 with it and fails the second condition.
bool Reddish(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100; }

TEST_F(MessageForm, IconsAndGlyphsComeFromTheDialogsGroupElseTheBuiltInSet) {
    // The built-in set draws a blue information disc and a red cross on "&Close"; the plain
    // design of the group "dialogs" draws both in grey.
    test::TempDir dir;
    const std::wstring images = dir.Path() + L"\\images";
    CreateDirectoryW(images.c_str(), nullptr);
    // The folder receives just the plain design, so design 1 finds its images there while design 0
    // has to fall back to the built-in set.
    ASSERT_TRUE(CopyFileW((test::BinaryDir() + L"\\bin\\images\\dialogs-plain.zip").c_str(),
                          (images + L"\\dialogs-plain.zip").c_str(), FALSE));
    for (const BYTE design : {BYTE{0}, BYTE{1}}) {
        // Loaded before the dialog is built, so that the dialog takes its icons and glyphs from
        // the design of this pass.
        LoadImageGroups(images, {L"dialogs"}, design);
        TShowMsgDialog dialog;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            const test::Pixels pixels = test::RenderWindow(hwnd);
            POINT origin{0, 0};
            ClientToScreen(hwnd, &origin);
            RECT window{};
            GetWindowRect(hwnd, &window);
            const RECT icon = test::RectIn(dialog.imgIcon.Handle(), hwnd);
            const COLORREF disc = pixels.At(origin.x - window.left + (icon.left + icon.right) / 2 - 8,
                                            origin.y - window.top + (icon.top + icon.bottom) / 2);
            // Compares two truths: the disc must be blue for design 0 and must not be blue for
            // design 1. The red cross below is tested the same way.
            EXPECT_EQ(GetBValue(disc) > 150 && GetRValue(disc) < 100, design == 0) << "design " << int{design};
            const test::Pixels close = test::RenderWindow(dialog.btClose.Handle());
            EXPECT_EQ(AnyPixel(close, Reddish), design == 0) << "design " << int{design};
            test::PressKey(nullptr, VK_ESCAPE);
        });
        dialog.Execute(CenterOnMainFormPos, L"Saved|The settings were written.", 0, mdtInformation, mbYes, dmActiveForm);
        CloseImageZips();
    }
    // The chosen design is global and would otherwise stay in force for the tests that follow.
    IconDesign = 0;
}

}  // namespace

namespace {

// For a person to look at: saves the display with a confirmation box in the light and the dark
// style to <build>/screenshots. Run with --gtest_also_run_disabled_tests.
TEST_F(MessageForm, DISABLED_ScreenshotsForReview) {
    const std::wstring folder = test::BinaryDir() + L"\\screenshots";
    // The result is ignored because the folder may already exist from an earlier run; a folder
    // that is really missing shows up when the picture cannot be saved.
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const bool dark : {false, true}) {
        UseDarkStyle(dark);
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            // Let the box paint before the display is read.
            ui::RunMessageLoop([start = GetTickCount()] { return GetTickCount() - start > 300; });
            EXPECT_TRUE(test::SaveScreenshot(folder + (dark ? L"\\message-dark.png" : L"\\message-light.png")));
            test::PressKey(nullptr, VK_ESCAPE);
        });
        ExecuteMessageDialog(CenterOnScreenPos, L"Overwrite|The file \"report.txt\" exists.\r\nReplace it with the new copy?",
                             0, mdtConfirmYesNo, mbYes, dmPrimary);
    }
}

}  // namespace
