#include "platform/ui/controls/PopupMenu.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "platform/ui/Guard.h"
#include "platform/win32/Handles.h"

namespace ui {
namespace {

struct Command {
    const MenuItem* item;
    int topIndex;
};

// What one shown menu needs: its commands and the items it made owner-drawn.
struct Shown {
    std::vector<Command> commands;
    std::vector<const MenuItem*> ownerDrawn;

    const MenuItem* OwnerDrawn(ULONG_PTR data) const {
        const auto* item = reinterpret_cast<const MenuItem*>(data);
        return std::find(ownerDrawn.begin(), ownerDrawn.end(), item) != ownerDrawn.end() ? item : nullptr;
    }
};

HMENU Build(const std::vector<MenuItem>& items, bool ownerDraw, int topIndex, Shown& shown) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        const int top = topIndex < 0 ? static_cast<int>(i) : topIndex;
        if (item.caption == L"-") {
            if (ownerDraw && item.onDrawItem) {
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
        if (ownerDraw && item.onDrawItem) {
            // For an owner-drawn item the last argument is the item's data: the item itself.
            shown.ownerDrawn.push_back(&item);
            AppendMenuW(menu, flags | MF_OWNERDRAW, id, reinterpret_cast<const wchar_t*>(&item));
        } else {
            AppendMenuW(menu, flags | MF_STRING, id, _(item.caption).c_str());
        }
    }
    return menu;
}

void Measure(const MenuItem& item, MEASUREITEMSTRUCT& mis) {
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
    if (item.onMeasureItem) Guard(L"MeasureItem", [&] { item.onMeasureItem(item, dc, width, height); });
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    mis.itemWidth = static_cast<UINT>(std::max(0, width));
    mis.itemHeight = static_cast<UINT>(std::max(0, height));
}

// The owner receives WM_MEASUREITEM and WM_DRAWITEM for the shown menu's owner-drawn items;
// it is subclassed only while the menu is up, so any window can own the menu.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    const Shown& shown = *reinterpret_cast<const Shown*>(data);
    if (msg == WM_MEASUREITEM) {
        auto& mis = *reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        if (mis.CtlType == ODT_MENU)
            if (const MenuItem* item = shown.OwnerDrawn(mis.itemData)) {
                Measure(*item, mis);
                return TRUE;
            }
    } else if (msg == WM_DRAWITEM) {
        const auto& dis = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (dis.CtlType == ODT_MENU)
            if (const MenuItem* item = shown.OwnerDrawn(dis.itemData)) {
                Guard(L"DrawItem", [&] { item->onDrawItem(*item, dis.hDC, dis.rcItem, (dis.itemState & ODS_SELECTED) != 0); });
                return TRUE;
            }
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

int PopupMenu::Popup(HWND owner, int x, int y) {
    Shown shown;
    HMENU menu = Build(items_, ownerDraw_, -1, shown);
    if (!menu) return -1;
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
