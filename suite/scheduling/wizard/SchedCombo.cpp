#include "suite/scheduling/wizard/SchedCombo.h"

#include "suite/core/ui/StyleUtils.h"

void DrawBlankPrefixedItem(const ui::ComboBox& combo, const DRAWITEMSTRUCT& item) {
    const bool inList = (item.itemState & ODS_COMBOBOXEDIT) == 0;
    const bool selected = (item.itemState & ODS_SELECTED) != 0 && inList;
    TColor back = GetStyledSystemColor(selected ? clHighlight : clWindow);
    TColor text = clWindowText;
    if (!combo.Enabled()) {
        // The dark style shows a disabled field on the face, as the system does its own
        // drop-downs there; the native look keeps the window colour.
        back = GetStyleColorDef(scEditDisabled, back);
        text = clGrayText;
    }
    HBRUSH brush = CreateSolidBrush(ColorToRGB(back));
    FillRect(item.hDC, &item.rcItem, brush);
    DeleteObject(brush);
    if (static_cast<int>(item.itemID) < 0) return;
    const std::wstring caption = L" " + combo.Item(static_cast<int>(item.itemID));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, ColorToRGB(GetStyledSystemColor(text)));
    RECT r = item.rcItem;
    DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void UseBlankPrefixedItems(ui::ComboBox& combo) {
    combo.OnDrawItem = [&combo](const DRAWITEMSTRUCT& item) { DrawBlankPrefixedItem(combo, item); };
}
