/*
 * Checks switching between the light and dark style, the colours that follow from the active
 * style, and the decision whether dark mode is wanted. The style and its names are shared by the
 * whole process and the theme setting lies in the user's registry, so two fixtures put them back
 * after each test. Tests name a dark style first and then switch, because switching without a name
 * has no effect.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/ui/look/Palette.h"
#include "suite/core/ui/StyleUtils.h"
#include "tests/support/TestSupport.h"

namespace {

class Styles : public ::testing::Test {
protected:
    Styles() {
        // Style errors are collected here, so a test can count them and look at their text.
        StyleErrorHandler = [this](const std::wstring& text) { errors.push_back(text); };
    }
    ~Styles() override {
        // Both names go back to the start style, which is the state "no dark style named" that the
        // first test relies on.
        SetActiveStyle(NativeStyleName);
        LightStyleName = DarkStyleName = StartStyleName;
    }
    std::vector<std::wstring> errors;
};

TEST_F(Styles, DarkModeSwitchesBetweenTheNamedStyles) {
    EXPECT_EQ(StartStyleName, L"Windows");
    SetDarkMode(true);  // no dark style named yet: nothing changes
    EXPECT_EQ(ActiveStyleName(), L"Windows");

    // The name is matched without regard to case, and the active style then reports its own
    // spelling.
    SetDarkStyleName(L"windows10 dark");
    SetDarkMode(true);
    EXPECT_EQ(ActiveStyleName(), L"Windows10 Dark");
    EXPECT_FALSE(IsNativeStyle());
    EXPECT_TRUE(ui::IsDarkStyle());  // the forms paint with the dark palette
    SetDarkMode(false);
    EXPECT_EQ(ActiveStyleName(), L"Windows");
    EXPECT_FALSE(ui::IsDarkStyle());
    EXPECT_TRUE(errors.empty());

    // An unknown style leaves the native one active and is reported exactly once, with its name in
    // the message.
    SetDarkStyleName(L"Carbon");
    SetDarkMode(true);
    EXPECT_EQ(ActiveStyleName(), L"Windows");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(L"Carbon"), std::wstring::npos);
}

TEST_F(Styles, SwitchingRedrawsTheWindowsOfTheThread) {
    // The window must be visible, as a hidden one collects no update region. Validating it clears
    // the painting due since creation, so a region found after the switch can come only from the
    // switch.
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ValidateRect(window, nullptr);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
    SetDarkStyleName(DarkStyle);
    SetDarkMode(true);
    EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
    DestroyWindow(window);
}

TEST_F(Styles, ColoursComeFromTheActiveStyle) {
    // Under the native style the given defaults and system colours come back unchanged.
    EXPECT_EQ(GetStyleColorDef(scButtonNormal, clBtnFace), clBtnFace);
    EXPECT_EQ(GetStyleFontColorDef(sfButtonTextNormal, clBtnText), clBtnText);
    EXPECT_EQ(GetStyledSystemColor(clWindowText), clWindowText);

    SetDarkStyleName(DarkStyle);
    SetDarkMode(true);
    const TColor face = GetStyleColorDef(scButtonNormal, clBtnFace);
    const TColor text = GetStyleFontColorDef(sfButtonTextNormal, clBtnText);
    // System colour constants are marked in their high byte and lie above this limit.
    EXPECT_LT(face, 0x1000000u);  // an RGB value of the palette
    EXPECT_GT(ColorDistance(face, text), 150);  // light text on a dark face
    // The lowest byte is the red part; below 0x80 it belongs to a dark colour.
    EXPECT_LT(GetStyledSystemColor(clBtnFace) & 0xFF, 0x80u);
    EXPECT_EQ(GetStyledSystemColor(clWindowText), ui::DarkPalette().windowText);  // the forms' palette
    EXPECT_GT(ColorDistance(GetStyledSystemColor(clWindowText), clBlack), 200);
    EXPECT_EQ(GetStyledSystemColor(clRed), clRed);  // RGB values pass unchanged
}

// The result is the root of the mean squared difference, rounded. Red against lime differs by 255,
// 255 and 0: sqrt(130050 / 3) = 208.2, so 208. Low bytes 5 and 15 give sqrt(100 / 3) = 5.8, so 6.
// A system colour against black is expected at 255, not at the small distance of its low bytes.
TEST(ColorDistance, ByRootMeanSquareOfTheThreeBytes) {
    const struct {
        TColor a, b;
        int expected;
    } cases[] = {
        {clRed, clRed, 0},         {clRed, clLime, 208},      {clBtnFace, clBlack, 255},
        {clBlack, clWindow, 255},  {clBlack, clWhite, 255},   {0x000010, 0x000000, 9},
        {clBtnFace, clBtnFace, 0}, {clWindow, clBtnFace, 6},  // system colours: by their low bytes (5 and 15)
    };
    for (const auto& c : cases) EXPECT_EQ(ColorDistance(c.a, c.b), c.expected) << std::hex << c.a << " " << c.b;
}

// The app-theme value lives in the test prefix's registry; each case writes it and it is removed
// afterwards.
class AppTheme : public ::testing::Test {
protected:
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    ~AppTheme() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme"); }
    void SetDword(DWORD value) {
        // ASSERT_EQ leaves only this helper, not the calling test.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme", REG_DWORD, &value, sizeof value), ERROR_SUCCESS);
    }
};

TEST_F(AppTheme, DarkOnlyWhenAppsUseLightThemeIsZero) {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme");
    EXPECT_FALSE(IsSystemDarkMode());
    SetDword(1);
    EXPECT_FALSE(IsSystemDarkMode());
    SetDword(0);
    EXPECT_TRUE(IsSystemDarkMode());
    // The four bytes are the character 0 and its NUL. A value of the wrong type counts as not
    // dark, although its text reads zero.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppsUseLightTheme", REG_SZ, L"0", 4), ERROR_SUCCESS);
    EXPECT_FALSE(IsSystemDarkMode());
}

TEST_F(AppTheme, MainFormsChooseDarkByTheirOptionOrByConfigurationAndTheme) {
    test::TempDir dir;
    const std::wstring on = dir.File(L"on.cfg"), off = dir.File(L"off.cfg");
    test::WriteFileBytes(on, "[Config]\r\nDarkMode=1\r\n");
    test::WriteFileBytes(off, "[Config]\r\nDarkMode=0\r\n");
    SetDword(1);
    // The first argument alone is enough, whatever the file or theme says. Without it both
    // DarkMode=1 and a dark theme are needed, and a missing file counts as DarkMode=0.
    EXPECT_TRUE(WantDarkMode(true, off));
    EXPECT_TRUE(WantDarkMode(true, dir.File(L"missing.cfg")));
    EXPECT_FALSE(WantDarkMode(false, on));
    SetDword(0);
    EXPECT_TRUE(WantDarkMode(false, on));
    EXPECT_FALSE(WantDarkMode(false, off));
    EXPECT_FALSE(WantDarkMode(false, dir.File(L"missing.cfg")));
}

}  // namespace
