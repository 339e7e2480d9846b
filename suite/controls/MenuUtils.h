#pragma once
// Owner drawing for pop-up menus: one draw and one measure handler for every item at any depth.
// The core library's helper is the one implementation; dialogs include it under this name.
#include <windows.h>

#include "platform/ui/controls/PopupMenu.h"
#include "platform/ui/windows/Window.h"
#include "suite/core/settings/CvUtils.h"  // SetPopupMenuOwnerDraw

// The suite's look of a form's pop-up menu: item sizes and the menu font scaled from the density
// the form was made with (`dpiOnCreate`) to the form's present one, a separator drawn as a line,
// the colours of the active style.
void MeasureStyledMenuItem(const ui::Window& form, int dpiOnCreate, int& width, int& height);
void DrawStyledMenuItem(const ui::Window& form, int dpiOnCreate, const ui::MenuItem& item, HDC dc, const RECT& rect,
                        bool selected);
// Makes `menu` owner-drawn in that look (`form` must outlive the menu's use).
void UseStyledPopupMenu(ui::PopupMenu& menu, const ui::Window& form, int dpiOnCreate);
