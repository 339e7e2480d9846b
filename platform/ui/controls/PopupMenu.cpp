#include "platform/ui/controls/PopupMenu.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "platform/ui/Guard.h"
#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
#include "platform/win32/Handles.h"

namespace ui {
namespace {

struct Command {
    const MenuItem* item;
    int topIndex;
};

// What one shown menu needs: its commands and the items it made owner-drawn (by their own
// handlers when `useHandlers`, else in the dark style's colours).
struct Shown {
    std::vector<Command> commands;
    std::vector<const MenuItem*> ownerDrawn;
    bool useHandlers = false;

    const MenuItem* OwnerDrawn(ULONG_PTR data) const {
        const auto* item = reinterpret_cast<const MenuItem*>(data);
        return std::find(ownerDrawn.begin(), ownerDrawn.end(), item) != ownerDrawn.end() ? item : nullptr;
    }
};

// Menus take no colours from anyone: in the dark style every item is drawn here, unless the
// menu's own handlers draw it.
bool DrawnByOwner(const MenuItem& item, bool ownerDraw) { return (ownerDraw && item.onDrawItem) || IsDarkStyle(); }

HMENU Build(const std::vector<MenuItem>& items, bool ownerDraw, int topIndex, Shown& shown) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        const int top = topIndex < 0 ? static_cast<int>(i) : topIndex;
        if (item.caption == L"-") {
            if (DrawnByOwner(item, ownerDraw)) {
                // Drawn by its handler like the other items, still skipped by the keyboard.
                shown.ownerDrawn.push_back(&item);
                AppendMenuW(menu, MF_SEPARATOR | MF_OWNERDRAW, 0, reinterpret_cast<const wchar_t*>(&item));
            } else {
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            }
            continue;
        }
        UINT flags = (item.enabled ? MF_ENABLED : MF_GRAYED) | (item.checked ? MF_CHECKED : 0);
        UINT_PTR id = 0;
        if (!item.items.empty()) {
            HMENU sub = Build(item.items, ownerDraw, top, shown);
            if (!sub) continue;
            flags |= MF_POPUP;
            id = reinterpret_cast<UINT_PTR>(sub);
        } else {
            shown.commands.push_back({&item, top});
            id = shown.commands.size();
        }
        if (DrawnByOwner(item, ownerDraw)) {
            // For an owner-drawn item the last argument is the item's data: the item itself.
            shown.ownerDrawn.push_back(&item);
            AppendMenuW(menu, flags | MF_OWNERDRAW, id, reinterpret_cast<const wchar_t*>(&item));
        } else {
            AppendMenuW(menu, flags | MF_STRING, id, _(item.caption).c_str());
        }
    }
    return menu;
}

void Measure(const MenuItem& item, bool useHandler, MEASUREITEMSTRUCT& mis) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    w32::Font font(CreateFontIndirectW(&metrics.lfMenuFont));
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font.Get());
    const std::wstring caption = _(item.caption);
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    const bool separator = item.caption == L"-";
    int width = separator ? 2 * GetSystemMetrics(SM_CXMENUCHECK) : size.cx + 2 * GetSystemMetrics(SM_CXMENUCHECK);
    // A separator is half as high as an item, as Windows draws its own.
    int height = separator ? GetSystemMetrics(SM_CYMENU) / 2 : std::max<int>(size.cy, GetSystemMetrics(SM_CYMENU));
    if (useHandler && item.onMeasureItem) Guard(L"MeasureItem", [&] { item.onMeasureItem(item, dc, width, height); });
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    mis.itemWidth = static_cast<UINT>(std::max(0, width));
    mis.itemHeight = static_cast<UINT>(std::max(0, height));
}

// An item in the colours of the style: the selection's when highlighted, a line for a
// separator, a check mark in the left column; hot-key letters are underlined while the keyboard
// is in use, as Windows shows them.
void DrawInStyle(const MenuItem& item, const DRAWITEMSTRUCT& dis) {
    const bool selected = (dis.itemState & ODS_SELECTED) != 0 && item.enabled;
    ControlColors colors = ColorsOf(ControlKind::Face, item.enabled);
    if (selected) colors = {CurrentPalette().highlightText, CurrentPalette().highlight, colors.border};
    const RECT& rect = dis.rcItem;
    FillColor(dis.hDC, rect, colors.back);
    const int column = GetSystemMetrics(SM_CXMENUCHECK);
    if (item.caption == L"-") {
        const int y = (rect.top + rect.bottom) / 2;
        FillColor(dis.hDC, RECT{rect.left + column / 2, y, rect.right - column / 2, y + 1}, colors.border);
        return;
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    w32::Font font(CreateFontIndirectW(&metrics.lfMenuFont));
    w32::SelectObjectScope selectFont(dis.hDC, font.Get());
    SetBkMode(dis.hDC, TRANSPARENT);
    SetTextColor(dis.hDC, colors.text);
    if (item.checked) {
        // A tick drawn with lines: the check glyph of the menu font is not in every font.
        w32::Pen pen(CreatePen(PS_SOLID, std::max(1, column / 8), colors.text));
        w32::SelectObjectScope selectPen(dis.hDC, pen.Get());
        const int x = rect.left + column / 4, y = (rect.top + rect.bottom) / 2;
        const POINT tick[] = {{x, y}, {x + column / 4, y + column / 4}, {x + column * 3 / 4, y - column / 4}};
        Polyline(dis.hDC, tick, 3);
    }
    RECT text = rect;
    text.left += column + column / 3;
    text.right -= column / 2;
    const std::wstring caption = _(item.caption);
    DrawTextW(dis.hDC, caption.c_str(), -1, &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | ((dis.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0));
}

// The letter after "&" of a caption, as typed ("&&" is a plain "&").
wchar_t HotKeyOf(const std::wstring& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] != L'&') return caption[i + 1];
        ++i;
    }
    return 0;
}

// Windows finds the hot key of an item only in a caption it holds itself: for owner-drawn items
// the owner names the item whose letter was typed.
LRESULT MenuChar(const Shown& shown, wchar_t typed, HMENU menu) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        const MenuItem* item = shown.OwnerDrawn(info.dwItemData);
        if (!item || !item->enabled) continue;
        const wchar_t key = HotKeyOf(_(item->caption));
        if (key && CharUpperW(reinterpret_cast<wchar_t*>(static_cast<ULONG_PTR>(key))) ==
                       CharUpperW(reinterpret_cast<wchar_t*>(static_cast<ULONG_PTR>(typed))))
            return MAKELRESULT(i, MNC_EXECUTE);
    }
    return MAKELRESULT(0, MNC_IGNORE);
}

// The owner receives WM_MEASUREITEM and WM_DRAWITEM for the shown menu's owner-drawn items;
// it is subclassed only while the menu is up, so any window can own the menu.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    const Shown& shown = *reinterpret_cast<const Shown*>(data);
    if (msg == WM_MEASUREITEM) {
        auto& mis = *reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        if (mis.CtlType == ODT_MENU)
            if (const MenuItem* item = shown.OwnerDrawn(mis.itemData)) {
                Measure(*item, shown.useHandlers, mis);
                return TRUE;
            }
    } else if (msg == WM_DRAWITEM) {
        const auto& dis = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (dis.CtlType == ODT_MENU)
            if (const MenuItem* item = shown.OwnerDrawn(dis.itemData)) {
                Guard(L"DrawItem", [&] {
                    if (shown.useHandlers && item->onDrawItem)
                        item->onDrawItem(*item, dis.hDC, dis.rcItem, (dis.itemState & ODS_SELECTED) != 0);
                    else
                        DrawInStyle(*item, dis);
                });
                return TRUE;
            }
    } else if (msg == WM_MENUCHAR && !(HIWORD(wp) & MF_SYSMENU)) {
        return MenuChar(shown, LOWORD(wp), reinterpret_cast<HMENU>(lp));
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

int PopupMenu::Popup(HWND owner, int x, int y) {
    Shown shown;
    shown.useHandlers = ownerDraw_;
    HMENU menu = Build(items_, ownerDraw_, -1, shown);
    if (!menu) return -1;
    // The menu's own background (its frame and the room around the items) in the style's face.
    w32::Brush back(IsDarkStyle() ? CreateSolidBrush(ColorsOf(ControlKind::Face).back) : nullptr);
    if (back.Get()) {
        MENUINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = MIM_BACKGROUND | MIM_APPLYTOSUBMENUS;
        info.hbrBack = back.Get();
        SetMenuInfo(menu, &info);
    }
    const bool subclassed = !shown.ownerDrawn.empty() &&
                            SetWindowSubclass(owner, OwnerProc, reinterpret_cast<UINT_PTR>(&shown), reinterpret_cast<DWORD_PTR>(&shown));
    SetForegroundWindow(owner);
    const int chosen = static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr));
    if (subclassed) RemoveWindowSubclass(owner, OwnerProc, reinterpret_cast<UINT_PTR>(&shown));
    DestroyMenu(menu);  // destroys the sub-menus too
    if (chosen <= 0 || static_cast<size_t>(chosen) > shown.commands.size()) return -1;
    const Command& command = shown.commands[static_cast<size_t>(chosen - 1)];
    if (command.item->onClick) command.item->onClick();
    return command.topIndex;
}

}  // namespace ui
