#pragma once
// Where a placeholder goes in an editable combo box: the caret position as the user left the
// box. Entering the box (with the keyboard focus or the mouse) forgets the position, leaving it
// keeps the caret's position when none is kept, and every released key keeps it anew, so a
// caret placed by the keyboard or by a click survives the click on the placeholder button.
#include <windows.h>

#include "platform/ui/controls/StdControls.h"

class TComboCaret {
public:
    TComboCaret() = default;
    ~TComboCaret();
    TComboCaret(const TComboCaret&) = delete;
    TComboCaret& operator=(const TComboCaret&) = delete;

    // Follows the edit field of `combo` (a combo box with an edit field, already made).
    void Attach(ui::ComboBox& combo);
    // Follows the new edit field after the combo box was made anew (a change of its style,
    // as the history helpers do).
    void Follow();
    // The kept position; 0 when none is kept.
    int Position() const { return position_; }
    void Clear() { position_ = 0; }

private:
    static LRESULT CALLBACK EditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data);
    int Caret() const;

    ui::ComboBox* combo_ = nullptr;
    HWND edit_ = nullptr;
    int position_ = 0;
    bool mouseInside_ = false;
};
