/*
 * Builds a native menu from the item list for each call, waits for the choice, destroys the menu
 * and only then runs the chosen item's handler.
 */
#include "platform/ui/PopupMenu.h"

#include "platform/i18n/Translate.h"

namespace ui {

int PopupMenu::Popup(HWND owner, int x, int y) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        const MenuItem& item = items_[i];
        if (item.caption == L"-") {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED) | (item.checked ? MF_CHECKED : 0);
        // Ids are index + 1 because TrackPopupMenu returns 0 for no choice: item 2 has id 3.
        // Separators use up an index too.
        AppendMenuW(menu, flags, i + 1, _(item.caption).c_str());
    }
    SetForegroundWindow(owner);
    const int chosen = static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr));
    DestroyMenu(menu);
    if (chosen <= 0) return -1;
    const size_t index = static_cast<size_t>(chosen - 1);
    if (items_[index].onClick) items_[index].onClick();
    return static_cast<int>(index);
}

}  // namespace ui
