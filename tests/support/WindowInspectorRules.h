#pragma once
// The window inspector's rules that look at a whole form at once rather than one control at a
// time; WindowInspector.cpp gathers their findings with the others.
#include <windows.h>

#include <string>
#include <vector>

namespace test::inspector {

// The helpers both parts of the inspector use.
bool IsClass(HWND hwnd, const wchar_t* cls);
inline LONG StyleOf(HWND hwnd) { return GetWindowLongW(hwnd, GWL_STYLE); }

struct ControlFinding {
    HWND control;
    const wchar_t* rule;
    std::wstring detail;
};

// The keyboard: the Tab key must go round every visible, enabled control that takes input (a
// radio group at one button, the arrow keys within its marks to the others; a page control's
// tabs), in an order that follows the screen but for the round's one step back to its
// beginning, and Shift+Tab the same way back; no control may keep the Tab key, and read-only
// fields are no Tab stops.
std::vector<ControlFinding> KeyboardFindings(HWND top);

}  // namespace test::inspector
