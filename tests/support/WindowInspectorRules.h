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

// The keyboard: the Tab key, from the form's first control on, must reach every visible,
// enabled control that takes input, in an order that follows the screen, and go back the same
// way with Shift+Tab; no control may keep the Tab key, and read-only fields are no Tab stops.
std::vector<ControlFinding> KeyboardFindings(HWND top);

}  // namespace test::inspector
