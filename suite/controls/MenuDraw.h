#pragma once
// The suite's look of owner-drawn pop-up menus: items in the active style's menu colours, the
// highlighted one in its highlight colours, a disabled one in grey, separators as a centred
// line. Sizes measured at the density a form was made with are scaled to the one it has now.
#include <windows.h>

#include "platform/ui/PopupMenu.h"
#include "platform/ui/Window.h"

// Makes every item of `menu` owner-drawn in this look for `form` (which outlives the menu);
// `baseDpi` is the form's density when it was made.
void SetStyledPopupMenu(ui::PopupMenu& menu, const ui::Window& form, int baseDpi);

void MeasureStyledMenuItem(const ui::MenuItem& item, int& width, int& height, const ui::Window& form, int baseDpi);
void DrawStyledMenuItem(const ui::MenuItem& item, HDC dc, const RECT& rect, bool selected, const ui::Window& form,
                        int baseDpi);
