#include "platform/ui/controls/PathField.h"

namespace ui {

void SetPathText(Edit& field, const std::wstring& path) {
    field.SetText(path);
    // The caret at the end scrolls the end into view.
    const auto length = static_cast<WPARAM>(path.size());
    SendMessageW(field.Handle(), EM_SETSEL, length, static_cast<LPARAM>(length));
    SendMessageW(field.Handle(), EM_SCROLLCARET, 0, 0);
}

}  // namespace ui
