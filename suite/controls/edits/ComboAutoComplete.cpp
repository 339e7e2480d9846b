/*
 * Completes what is typed in a combo's edit field by subclassing that field. After a character has
 * gone in, the combo is searched for an entry that starts with the text; the entry replaces the
 * text with its added part selected, and the combo's parent is told of the change.
 */
#include "suite/controls/edits/ComboAutoComplete.h"

#include <commctrl.h>

#include <string>

namespace {

constexpr UINT_PTR kSubclassId = 0x41434D42;  // one subclass per edit, whatever calls it

std::wstring TextOf(HWND hwnd) {
    // One place more for the terminating null, cut off again by the length actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

LRESULT CALLBACK EditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(edit, EditProc, kSubclassId);
        return DefSubclassProc(edit, msg, wp, lp);
    }
    // Backspace and other control characters pass through, or a deleted ending would be filled in
    // again at once.
    if (msg != WM_CHAR || wp < 0x20 || wp == 0x7F) return DefSubclassProc(edit, msg, wp, lp);
    const LRESULT result = DefSubclassProc(edit, msg, wp, lp);
    const std::wstring typed = TextOf(edit);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Only while typing at the end: an insertion in the middle is left alone.
    if (typed.empty() || start != end || end != typed.size()) return result;
    HWND combo = reinterpret_cast<HWND>(data);
    const LRESULT index = SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(typed.c_str()));
    if (index == CB_ERR) return result;
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // An entry no longer than the text has nothing to add.
    if (length == CB_ERR || static_cast<size_t>(length) <= typed.size()) return result;
    std::wstring item(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<size_t>(length));
    // The whole text is replaced, so the entry's letter case wins: "be" becomes "Berlin" with
    // characters 2 to 6 selected.
    SetWindowTextW(edit, item.c_str());
    SendMessageW(edit, EM_SETSEL, typed.size(), item.size());
    // The field changed: tell the combo's owner as typing would.
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    return result;
}

}  // namespace

void EnableComboAutoComplete(ui::ComboBox& combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (!combo.Handle() || !GetComboBoxInfo(combo.Handle(), &info) || !info.hwndItem) return;
    // A second call for the same field replaces the stored combo handle instead of adding another
    // subclass.
    SetWindowSubclass(info.hwndItem, EditProc, kSubclassId, reinterpret_cast<DWORD_PTR>(combo.Handle()));
}
