/*
 * Hooks the edit field inside a combo box and watches its focus, mouse and key messages to keep a
 * caret position. Attach remembers the combo box and Follow hooks its present edit window, so
 * Follow has to run again whenever that window is replaced. EditProc finds its object through the
 * pointer stored with the hook.
 */
#include "programs/hendra/main/ComboCaret.h"

#include <commctrl.h>

namespace {

constexpr UINT_PTR kSubclassId = 0x48434152;  // one per edit field

}  // namespace

// The hook holds a raw pointer to this object, so it has to go first when the window outlives the
// object.
TComboCaret::~TComboCaret() {
    if (edit_ && IsWindow(edit_)) RemoveWindowSubclass(edit_, EditProc, kSubclassId);
}

void TComboCaret::Attach(ui::ComboBox& combo) {
    combo_ = &combo;
    Follow();
}

void TComboCaret::Follow() {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (!combo_ || !combo_->Handle() || !GetComboBoxInfo(combo_->Handle(), &info) || !info.hwndItem ||
        info.hwndItem == edit_)
        return;
    edit_ = info.hwndItem;
    mouseInside_ = false;
    SetWindowSubclass(edit_, EditProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

int TComboCaret::Caret() const {
    DWORD start = 0, end = 0;
    SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The start of the selection: with characters 2 to 5 selected the position is 2.
    return static_cast<int>(start);
}

LRESULT CALLBACK TComboCaret::EditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<TComboCaret*>(data);
    switch (msg) {
        case WM_NCDESTROY:
            RemoveWindowSubclass(edit, EditProc, kSubclassId);
            // Forgetting the dead window lets Follow hook its successor.
            self->edit_ = nullptr;
            break;
        case WM_SETFOCUS:
            self->position_ = 0;
            break;
        // Read before the combo box handles the leave: it may drop the selection then.
        case WM_KILLFOCUS:
            if (self->position_ == 0) self->position_ = self->Caret();
            break;
        case WM_MOUSEMOVE:
            if (!self->mouseInside_) {
                // Windows ends a leave request once it is reported, so each entry asks anew.
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, edit, 0};
                self->mouseInside_ = TrackMouseEvent(&track) != FALSE;
                self->position_ = 0;
            }
            break;
        case WM_MOUSELEAVE:
            self->mouseInside_ = false;
            if (self->position_ == 0) self->position_ = self->Caret();
            break;
        case WM_KEYUP: {
            const LRESULT result = DefSubclassProc(edit, msg, wp, lp);
            self->position_ = self->Caret();
            return result;
        }
        default: break;
    }
    return DefSubclassProc(edit, msg, wp, lp);
}
