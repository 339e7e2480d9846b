#include "suite/controls/MenuUtils.h"

#include "platform/win32/Handles.h"
#include "suite/core/StyleUtils.h"
#include "suite/core/WinUtils.h"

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
    w32::Brush brush(CreateSolidBrush(ColorToRGB(GetStyledSystemColor(selected ? clHighlight : clMenu))));
    FillRect(dc, &rect, brush.Get());
    if (item.caption == L"-") {
        w32::Pen pen(CreatePen(PS_SOLID, 1, ColorToRGB(GetStyledSystemColor(kActiveBorder))));
        const HGDIOBJ old = SelectObject(dc, pen.Get());
        const int y = rect.top + height / 2;
        MoveToEx(dc, rect.left + height, y, nullptr);
        LineTo(dc, rect.right - height, y);
        SelectObject(dc, old);
        return;
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    metrics.lfMenuFont.lfHeight = ScaleToFormDpiFrom(metrics.lfMenuFont.lfHeight, dpiOnCreate, form);
    w32::Font font(CreateFontIndirectW(&metrics.lfMenuFont));
    const HGDIOBJ oldFont = SelectObject(dc, font.Get());
    SetBkMode(dc, TRANSPARENT);
    // A disabled item shows it: its click does nothing.
    const TColor text = !item.enabled ? clGrayText : selected ? clHighlightText : clMenuText;
    SetTextColor(dc, ColorToRGB(GetStyledSystemColor(text)));
    ExtTextOutW(dc, rect.left + height, rect.top + height * 3 / 22, ETO_CLIPPED, &rect, item.caption.c_str(),
                static_cast<UINT>(item.caption.size()), nullptr);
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
