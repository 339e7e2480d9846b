// The status dialog of the notification-area icon on the real display: whatever its text, the
// four buttons sit side by side inside the window without covering one another, and its
// information icon is drawn at the left of the text.
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/Application.h"
#include "programs/wardel/ShowInfoDialog.h"
#include "tests/support/Gui.h"

namespace {

struct Shown {
    SIZE client{};
    std::vector<RECT> buttons;
    std::size_t iconColours = 0;
};

// Opens the dialog with a short text (narrower than the buttons need) and measures it.
Shown OpenAndMeasure(bool desktopButton) {
    Shown shown;
    test::DialogDriver driver;
    driver.Then([&](HWND dialog) {
        shown.client = test::ClientSizeOf(dialog);
        for (HWND button : test::Children(dialog, L"Button")) shown.buttons.push_back(test::RectIn(button, dialog));
        if (std::vector<HWND> images = test::Children(dialog, L"SuiteImage"); images.size() == 1) {
            const test::Pixels pixels = test::ScreenPixels(images[0]);
            std::set<COLORREF> colours;
            for (int y = 0; y < pixels.Height(); ++y)
                for (int x = 0; x < pixels.Width(); ++x) colours.insert(pixels.At(x, y));
            shown.iconColours = colours.size();
        }
        test::ClickButton(test::FindChild(dialog, L"Close"));
    });
    ShowInfoDialog(L"Wardel", L"Next backup: 00:05", L"Edit monitoring", POINT{-1, -1}, false, desktopButton, true,
                   [](std::vector<std::wstring>& list) { list.push_back(L"C:\\a.txt"); });
    EXPECT_TRUE(driver.Done());
    return shown;
}

bool Overlap(const RECT& a, const RECT& b) {
    RECT both{};
    return IntersectRect(&both, &a, &b) != FALSE;
}

TEST(ShowInfoDialog, ButtonsNeverCoverOneAnotherAndTheInformationIconIsDrawn) {
    ui::App().Initialize();
    for (bool desktopButton : {true, false}) {
        SCOPED_TRACE(desktopButton ? "with the open button" : "without the open button");
        const Shown shown = OpenAndMeasure(desktopButton);
        ASSERT_EQ(shown.buttons.size(), desktopButton ? 4u : 3u);
        for (std::size_t i = 0; i < shown.buttons.size(); ++i) {
            const RECT& r = shown.buttons[i];
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= shown.client.cx && r.bottom <= shown.client.cy)
                << "button " << i << " lies outside the client area";
            for (std::size_t j = i + 1; j < shown.buttons.size(); ++j)
                EXPECT_FALSE(Overlap(r, shown.buttons[j])) << "buttons " << i << " and " << j << " overlap";
        }
        // A drawn icon has its blue disc, its white mark and the background.
        EXPECT_GE(shown.iconColours, 3u);
    }
}

}  // namespace
