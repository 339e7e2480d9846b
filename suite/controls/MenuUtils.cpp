/*
 * Gives pop-up menu items a size and a look that follow the form's present density.
 * UseStyledPopupMenu installs a draw and a measure callback that forward to the two functions
 * above it. Both hold the form by reference, so its density is looked up at each call, not when
 * the menu is set up.
 */
#include "suite/controls/MenuUtils.h"

#include "platform/win32/Handles.h"
#include "suite/core/ui/StyleUtils.h"
#include "suite/core/ui/WinUtils.h"

namespace {

constexpr TColor kActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;

}  // namespace

void MeasureStyledMenuItem(const ui::Window& form, int dpiOnCreate, int& width, int& height) {
    // The sizes were measured at the density the form was made with; the monitor may differ.
    width = ScaleToFormDpiFrom(width, dpiOnCreate, form);
    height = ScaleToFormDpiFrom(height, dpiOnCreate, form);
}

void DrawStyledMenuItem(const ui::Window& form, int dpiOnCreate, const ui::MenuItem& item, HDC dc, const RECT& rect,
                        bool selected) {
    const int height = rect.bottom - rect.top;
    // A true result means the item is finished without a caption, so no font is made for it.
    if (DrawMenuItemBackground(dc, item, rect, selected, kActiveBorder, height)) return;
    w32::Font font = CreateScaledMenuFont(dpiOnCreate, form);
    const HGDIOBJ oldFont = SelectObject(dc, font.Get());
    SetBkMode(dc, TRANSPARENT);
    // A disabled item shows it: its click does nothing.
    const TColor text = !item.enabled ? clGrayText : selected ? clHighlightText : clMenuText;
    SetTextColor(dc, ColorToRGB(GetStyledSystemColor(text)));
    // The caption starts one item height in from the left, and 3/22 of the height down: 3 pixels
    // in a 22 pixel item, 6 in a 44 pixel one.
    ExtTextOutW(dc, rect.left + height, rect.top + height * 3 / 22, ETO_CLIPPED, &rect, item.caption.c_str(),
                static_cast<UINT>(item.caption.size()), nullptr);
    // Must come before `font` goes out of scope: a font may not be deleted while a DC has it
    // selected.
    SelectObject(dc, oldFont);
}

void UseStyledPopupMenu(ui::PopupMenu& menu, const ui::Window& form, int dpiOnCreate) {
    SetPopupMenuOwnerDraw(
        menu,
        [&form, dpiOnCreate](const ui::MenuItem& item, HDC dc, const RECT& rect, bool selected) {
            DrawStyledMenuItem(form, dpiOnCreate, item, dc, rect, selected);
        },
        [&form, dpiOnCreate](const ui::MenuItem&, HDC, int& width, int& height) {
            MeasureStyledMenuItem(form, dpiOnCreate, width, height);
        });
}
