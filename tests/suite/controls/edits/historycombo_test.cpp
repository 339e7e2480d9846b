// History combo boxes and the combo-box history functions under a real form: items follow the
// history, the style follows the number of items (the window is made anew), leaving the field
// adds its text, and the saved history is written only by the explicit step.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/runtime/files/MemIniFile.h"
#include "platform/runtime/files/Stream.h"
#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "suite/core/history/HListBox.h"
#include "suite/core/history/ListUtils.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

using Texts = std::vector<std::wstring>;

// Exercises the history combo class and the free functions that keep a history in an ordinary
// combo box. Each test works with an ini file in its own temporary folder, filled or read back by
// the history list functions, so the controls are checked against the file as well as against
// their own items. The style is checked along with the items, because changing the history can
// switch a combo between the simple and the drop-down form.
class HistoryCombo : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
    ui::FormParams Params() {
        ui::FormParams p;
        p.caption = L"History";
        p.clientWidth = 300;
        p.clientHeight = 100;
        return p;
    }
};

// The low two bits hold the combo type as a number from 1 to 3, so they are masked and compared as
// a whole. The handle is fetched on each call because a style change replaces the window.
bool IsSimple(const ui::ComboBox& combo) { return (GetWindowLongW(combo.Handle(), GWL_STYLE) & 3) == CBS_SIMPLE; }

TEST_F(HistoryCombo, ItemsAndStyleFollowTheHistory) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"h.ini");
    SaveHistoryList(path, L"Servers", L"", true, {L"smtp.a.org", L"mail.b.net"}, false);
    ui::Form form(Params());
    THistoryCombo combo;
    combo.Create(form, {.bounds = {10, 10, 200, 21}});
    EXPECT_TRUE(IsSimple(combo));
    combo.LoadFromIni(path, L"Servers");
    EXPECT_EQ(combo.Count(), 2);
    EXPECT_FALSE(IsSimple(combo));
    // The search ignores case and matches from the start of an entry: MAIL finds mail.b.net, but
    // b.net, which stands inside it, is not found.
    EXPECT_EQ(combo.FindItem(L"MAIL"), 1);
    EXPECT_EQ(combo.FindItem(L"b.net"), -1);
    // Read-only forces the simple style even with two items, and lifting it lets the number of
    // items decide again.
    combo.SetReadOnly(true);
    EXPECT_TRUE(IsSimple(combo));
    combo.SetReadOnly(false);
    // The limit drops entries from the end, so smtp.a.org is the one left for DeleteItem, which
    // also ignores case.
    combo.SetMaxItems(1);
    EXPECT_EQ(combo.Count(), 1);
    combo.DeleteItem(L"SMTP.A.ORG");
    EXPECT_EQ(combo.Count(), 0);
    EXPECT_TRUE(IsSimple(combo));
}

TEST_F(HistoryCombo, LeavingTheFieldAddsItsTextAndSaveIsAnExplicitStep) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"h.ini");
    ui::Form form(Params());
    {
        // The combo lives in an inner scope and is gone before the file is read back.
        THistoryCombo combo;
        combo.Create(form, {.bounds = {10, 10, 200, 21}});
        ui::Button other;
        other.Create(form, {.bounds = {10, 50, 80, 25}, .caption = L"Other"});
        combo.LoadFromIni(path, L"Names");  // a missing file: remembered, nothing loaded
        EXPECT_EQ(combo.IniFileName(), path);
        form.SetActiveControl(&combo);
        test::DialogDriver driver;
        // This step runs while ShowModal below is processing messages, so it must be registered
        // first.
        driver.Then([&](HWND) {
            SetWindowTextW(combo.Handle(), L"\u0141\u00F3d\u017A");
            other.SetFocus();
            // The text is added by way of the message queue after the focus has moved, so messages
            // are run until the item appears.
            ui::RunMessageLoop([&] { return combo.Count() > 0; });
            EXPECT_TRUE(combo.Modified());
            EXPECT_EQ(combo.HistoryList()[0], L"\u0141\u00F3d\u017A");
            combo.SetFocus();
            // Waits for the focus to leave the button. The combo's own handle is no good for this:
            // it can change, and the focus sits in the combo's inner edit.
            ui::RunMessageLoop([&] { return GetFocus() != other.Handle(); });
            EXPECT_EQ(combo.Text(), L"\u0141\u00F3d\u017A") << "text kept across the new window";
            form.Close();
        });
        form.ShowModal();
        // Adding the text and closing the form wrote nothing; SaveHistory creates the file.
        EXPECT_FALSE(test::FileExists(path));
        combo.SaveHistory();
    }
    Texts back;
    LoadHistoryList(path, L"Names", L"", back, false);
    EXPECT_EQ(back, (Texts{L"\u0141\u00F3d\u017A"}));

    THistoryCombo broken;
    broken.Create(form, {.bounds = {10, 10, 200, 21}});
    // The folder named missing does not exist, so the file cannot be created and saving must
    // throw.
    broken.SetIniFile(dir.File(L"missing\\h.ini"), L"S");
    broken.AddItem(L"x");
    EXPECT_THROW(broken.SaveHistory(), rtl::EWriteError);
}

TEST_F(HistoryCombo, ComboFunctionsLimitSelectAndSwitchStyle) {
    test::TempDir dir;
    const std::wstring path = dir.File(L"h.ini");
    ui::Form form(Params());
    ui::ComboBox combo;
    combo.Create(form, {.bounds = {10, 10, 200, 21}, .style = ui::ComboStyle::Simple, .dropDownCount = 15});
    // Each text goes to the top, so adding e11 down to e0 leaves e0 first and e11 last.
    for (int i = 11; i >= 0; --i) AddToComboHistory(combo, L"e" + std::to_wstring(i));
    EXPECT_EQ(combo.Count(), 12);
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(combo.Style(), ui::ComboStyle::DropDown);
    // The limit of 10 saves e0 to e9 out of the twelve items, under numbered keys starting at
    // History0.
    SaveComboHistory(path, L"S", false, combo, 10, false);
    const rtl::MemIniFile ini(path);
    EXPECT_EQ(ini.ReadSection(L"S").size(), 10u);
    EXPECT_EQ(ini.ReadString(L"S", L"History0", L""), L"e0");

    ui::ComboBox loaded;
    loaded.Create(form, {.bounds = {10, 40, 200, 21}, .style = ui::ComboStyle::DropDown, .dropDownCount = 3});
    // With -1 as the limit, the combo's dropDownCount of 3 decides how many entries are loaded.
    LoadComboHistory(path, L"S", loaded, -1, false);
    EXPECT_EQ(ComboItems(loaded), (Texts{L"e0", L"e1", L"e2"}));
    EXPECT_EQ(loaded.ItemIndex(), 0);
    // A single entry needs no list to drop down, so loading it turns the combo simple.
    SaveHistoryList(path, L"One", L"", true, {L"only"}, false);
    LoadComboHistory(path, L"One", loaded, -1, false);
    EXPECT_EQ(loaded.Style(), ui::ComboStyle::Simple);
    EXPECT_EQ(ComboItems(loaded), (Texts{L"only"}));

    ui::ComboBox fixed;
    fixed.Create(form, {.bounds = {10, 70, 200, 21}, .style = ui::ComboStyle::DropDownList});
    AddToComboHistory(fixed, L"a");
    AddToComboHistory(fixed, L"b");
    // A pure drop-down list keeps its style whatever the number of items, but new texts still go
    // to the top.
    EXPECT_EQ(fixed.Style(), ui::ComboStyle::DropDownList);
    EXPECT_EQ(ComboItems(fixed), (Texts{L"b", L"a"}));
}

}  // namespace
