#pragma once
// The program's own icon in its window's title bar, the task bar and Alt+Tab: a picture of the
// built-in icon set, drawn at the sizes the window's DPI asks for.
#include <windows.h>

#include <string_view>

// Gives `window` the built-in icon `name` as its small and its large icon. The icons live as
// long as the program.
void SetProgramIcon(HWND window, std::wstring_view name);
