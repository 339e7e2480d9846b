#pragma once
// Checks of a dialog on the real display: controls placed inside a group box's frame must be
// its children (a sibling is covered by the group's background), and every captioned control
// must show more than one colour on the screen.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace hendra_test {

inline bool IsGroupBox(HWND hwnd) {
    wchar_t cls[32]{};
    GetClassNameW(hwnd, cls, 32);
    return _wcsicmp(cls, L"Button") == 0 && (GetWindowLongW(hwnd, GWL_STYLE) & 0x0F) == BS_GROUPBOX;
}

inline std::string NameOf(HWND hwnd) {
    wchar_t cls[64]{};
    GetClassNameW(hwnd, cls, 64);
    return test::Narrow(std::wstring(cls) + L" \"" + test::WindowText(hwnd) + L"\"");
}

// The visible controls that overlap a visible group box of the dialog, being neither inside
// it nor containing it.
inline std::vector<std::string> ControlsCoveredByGroupBoxes(HWND dialog) {
    std::vector<std::string> covered;
    for (HWND group : test::Children(dialog)) {
        if (!IsGroupBox(group)) continue;
        RECT frame{};
        GetWindowRect(group, &frame);
        for (HWND other : test::Children(dialog)) {
            if (other == group || IsChild(group, other) || IsChild(other, group)) continue;
            RECT r{}, both{};
            GetWindowRect(other, &r);
            if (IntersectRect(&both, &frame, &r)) covered.push_back(NameOf(other) + " under " + NameOf(group));
        }
    }
    return covered;
}

// The visible captioned buttons, check boxes, radio buttons and labels whose pixels on the
// screen are all one colour: covered or not drawn.
inline std::vector<std::string> BlankCaptionedControls(HWND dialog) {
    std::vector<std::string> blank;
    for (HWND control : test::Children(dialog)) {
        wchar_t cls[32]{};
        GetClassNameW(control, cls, 32);
        const bool captioned = _wcsicmp(cls, L"Button") == 0 || _wcsicmp(cls, L"Static") == 0;
        if (!captioned || IsGroupBox(control) || test::WindowText(control).empty()) continue;
        const test::Pixels pixels = test::ScreenPixels(control);
        std::set<COLORREF> colours;
        for (int y = 0; y < pixels.Height() && colours.size() < 2; ++y)
            for (int x = 0; x < pixels.Width() && colours.size() < 2; ++x) colours.insert(pixels.At(x, y));
        if (colours.size() < 2) blank.push_back(NameOf(control));
    }
    return blank;
}

}  // namespace hendra_test
