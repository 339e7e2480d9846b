/*
 * Draws a built-in icon at the small and large size for a window's DPI and sets both on the
 * window. An unknown name or a null window changes nothing.
 */
#include "suite/core/ui/ProgramIcon.h"

#include <commctrl.h>

#include <map>
#include <string>
#include <utility>

#include "platform/ui/controls/Images.h"
#include "platform/ui/look/Scale.h"
#include "platform/win32/Handles.h"
#include "suite/core/ui/BuiltinIcons.h"

namespace {

// One icon per name and pixel size, made once: the window only borrows it.
HICON IconOfSize(std::wstring_view name, int size96, int dpi) {
    static std::map<std::pair<std::wstring, int>, w32::Icon> made;
    // Size 16 at 144 DPI gives 24 pixels.
    const int pixels = MulDiv(size96, dpi, 96);
    // The lookup inserts an empty entry on first use; if drawing fails it stays empty, and the
    // next call tries again.
    auto& icon = made[{std::wstring(name), pixels}];
    if (!icon) {
        ui::ImageList list(size96, dpi);
        AddBuiltinIcons(list, {name});
        // ImageList_GetIcon creates a separate icon, so it outlives the temporary list.
        icon.Reset(ImageList_GetIcon(list.Handle(), 0, ILD_NORMAL));
    }
    return icon.Get();
}

}  // namespace

void SetProgramIcon(HWND window, std::wstring_view name) {
    if (!window || BuiltinIconSvg(name).empty()) return;
    const int dpi = ui::DpiOfWindow(window);
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(IconOfSize(name, 16, dpi)));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(IconOfSize(name, 32, dpi)));
}
