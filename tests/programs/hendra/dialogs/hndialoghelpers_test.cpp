// The question box with Yes, No and Cancel under real windows, and the two history helpers of
// combo boxes on a real combo box.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/ui/Application.h"
#include "platform/ui/windows/Form.h"
#include "programs/hendra/dialogs/HnDialogHelpers.h"
#include "suite/core/ui/WinUtils.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

// The tests here run against real windows: one opens the modal question box and answers it from a
// callback prepared beforehand, the other feeds a combo box through the history helpers and reads
// its items back. SetUp initialises the application object before each test body creates a window.
class DeviceToolHelpers : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

// Button captions can carry an ampersand as the mark of their access key, so "&Yes" has to become
// "Yes" before it is compared.
std::wstring WithoutAmpersand(std::wstring text) {
    std::erase(text, L'&');
    return text;
}

TEST_F(DeviceToolHelpers, QuestionBoxAnswersYesNoOrCancel) {
    struct Case {
        const wchar_t* press;  // a button's caption, or nullptr for Escape
        int answer;
    };
    // The answers are the Windows results IDYES, IDNO and IDCANCEL; Escape must give the same 2 as
    // Cancel.
    const Case cases[] = {{L"Yes", 6}, {L"No", 7}, {L"Cancel", 2}, {nullptr, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press ? test::Narrow(c.press) : "Escape");
        test::DialogDriver driver;
        // Registered before the box opens, because the call below returns only once the box has
        // been answered.
        driver.Then([&](HWND box) {
            std::vector<std::wstring> captions;
            HWND target = nullptr;
            for (HWND button : test::Children(box, L"Button")) {
                captions.push_back(WithoutAmpersand(test::WindowText(button)));
                if (c.press && captions.back() == c.press) target = button;
            }
            EXPECT_EQ(captions, (std::vector<std::wstring>{L"Yes", L"No", L"Cancel"}));
            std::wstring text;
            for (HWND label : test::Children(box, L"Static")) text += test::WindowText(label);
            EXPECT_NE(text.find(L"Save the changed task?"), std::wstring::npos);
            if (c.press) {
                ASSERT_NE(target, nullptr);
                test::ClickButton(target);
            } else {
                test::PressKey(box, VK_ESCAPE);
            }
        });
        EXPECT_EQ(ConfirmYesNoDialogAt(CenterOnMainFormPos, L"Hendra|Save the changed task?", mbYes, dmActiveForm),
                  c.answer);
    }
}

TEST_F(DeviceToolHelpers, HistoryHelpersPutTheNewestTextOnTop) {
    ui::FormParams params;
    ui::Form form(params);
    ui::ComboBox combo;
    combo.Create(form, {.bounds = {10, 10, 200, 21}, .style = ui::ComboStyle::DropDown, .dropDownCount = 3});
    for (const wchar_t* item : {L"a", L"b", L"c"}) combo.Add(item);
    AddHistoryItem(combo, L"b");
    AddHistoryItem(combo, L"d");  // the oldest goes: the list holds its drop-down count
    AddHistoryItem(combo, L"");   // nothing
    combo.SetText(L"c");
    AddTextToHistory(combo);
    std::vector<std::wstring> items;
    for (int i = 0; i < combo.Count(); ++i) items.push_back(combo.Item(i));
    // From a, b, c the list becomes b, a, c, then d, b, a, and finally c, d, b: a repeated text
    // moves up instead of appearing twice.
    EXPECT_EQ(items, (std::vector<std::wstring>{L"c", L"d", L"b"}));
}

}  // namespace
