/*
 * Gives a popup menu owner-drawn items in the colours of the current style. SetStyledPopupMenu
 * installs two callbacks: one scales the item size for the form's DPI, the other paints
 * background, separator or caption. Both work from the same base DPI, so text and row size stay in
 * proportion.
 */
#include "suite/controls/MenuDraw.h"

#include "platform/i18n/Translate.h"
#include "platform/win32/Handles.h"
#include "suite/core/CvUtils.h"
#include "suite/core/StyleUtils.h"
#include "suite/core/WinUtils.h"

void SetStyledPopupMenu(ui::PopupMenu& menu, const ui::Window& form, int baseDpi) {
    SetPopupMenuOwnerDraw(
        menu,
        [&form, baseDpi](const ui::MenuItem& item, HDC dc, const RECT& rect, bool selected) {
            DrawStyledMenuItem(item, dc, rect, selected, form, baseDpi);
        },
        [&form, baseDpi](const ui::MenuItem& item, HDC, int& width, int& height) {
            MeasureStyledMenuItem(item, width, height, form, baseDpi);
        });
}

void MeasureStyledMenuItem(const ui::MenuItem&, int& width, int& height, const ui::Window& form, int baseDpi) {
    width = ScaleToFormDpiFrom(width, baseDpi, form);
    height = ScaleToFormDpiFrom(height, baseDpi, form);
}

void DrawStyledMenuItem(const ui::MenuItem& item, HDC dc, const RECT& rect, bool selected, const ui::Window& form,
                        int baseDpi) {
    const int height = rect.bottom - rect.top;
    w32::Brush brush(CreateSolidBrush(ColorToRGB(GetStyledSystemColor(selected ? clHighlight : clMenu))));
    FillRect(dc, &rect, brush.Get());
    if (item.caption == L"-") {
        w32::Pen pen(CreatePen(PS_SOLID, 1, ColorToRGB(GetStyledSystemColor(clSystemColor | COLOR_ACTIVEBORDER))));
        const HGDIOBJ old = SelectObject(dc, pen.Get());
        const int y = rect.top + height / 2;
        // The line is inset by one row height at both ends: in a row 200 wide and 24 high it runs
        // from 24 to 176, at y 12.
        MoveToEx(dc, rect.left + height, y, nullptr);
        LineTo(dc, rect.right - height, y);
        // The pen must leave the DC before its wrapper deletes it.
        SelectObject(dc, old);
        return;
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    metrics.lfMenuFont.lfHeight = ScaleToFormDpiFrom(metrics.lfMenuFont.lfHeight, baseDpi, form);
    w32::Font font(CreateFontIndirectW(&metrics.lfMenuFont));
    const HGDIOBJ oldFont = SelectObject(dc, font.Get());
    SetBkMode(dc, TRANSPARENT);
    // Disabled wins over selected, so a disabled item under the cursor has grey text on the
    // highlight colour.
    const TColor text = !item.enabled ? clGrayText : selected ? clHighlightText : clMenuText;
    SetTextColor(dc, ColorToRGB(GetStyledSystemColor(text)));
    RECT area = rect;
    area.left += height;
    const std::wstring caption = _(item.caption);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &area, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SelectObject(dc, oldFont);
}
