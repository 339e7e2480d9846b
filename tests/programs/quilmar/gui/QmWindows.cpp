/*
 * Finds the windows and controls of a running process by class, caption, text or position, and
 * drives them from the test process. A lookup starts from a process id, gets a top-level window
 * and narrows down to its child controls. Text and state of controls pass through Send, which
 * limits the wait for an answer, while windows that are still opening are polled with WaitUntil.
 * For the directory chooser, WaitForChooser comes first, then ChooseFolder or CancelChooser.
 */
#include "tests/programs/quilmar/gui/QmWindows.h"

#include <cstdlib>

#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/support/Gui.h"

namespace test {

namespace {

// A message that fails or gets no answer within 5 seconds yields 0, which reads the same as an
// unticked box or combo item 0.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_NORMAL, 5000, &result);
    return static_cast<LRESULT>(result);
}

}  // namespace

HWND MainWindowOf(DWORD pid) {
    for (HWND w : VisibleWindowsOf(pid)) {
        wchar_t cls[64]{};
        GetClassNameW(w, cls, 64);
        if (std::wstring(cls) == L"TQmMainForm") return w;
    }
    return nullptr;
}

HWND WaitForMainWindow(DWORD pid, const std::wstring& backupDir, const std::wstring& caption, HWND& button) {
    HWND main = nullptr;
    button = nullptr;
    if (!WaitUntil([&] { return (main = MainWindowOf(pid)) != nullptr; }, 60000)) return nullptr;
    // The window can exist before its contents do, so button and folder get 10 more seconds after
    // the 60 for the window. The button may be set even when null is returned.
    const bool shown = WaitUntil([&] {
        button = FindChild(main, caption, L"Button");
        return button && HasEditWithText(main, backupDir);
    }, 10000);
    return shown ? main : nullptr;
}

HWND WindowTitled(DWORD pid, const std::wstring& title) {
    for (HWND w : VisibleWindowsOf(pid))
        if (WindowText(w) == title) return w;
    return nullptr;
}

bool IsChecked(HWND box) { return Send(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Edit controls of another process keep their text themselves: it is read with WM_GETTEXT.
std::wstring RemoteText(HWND control) {
    // Holds 1023 characters and the terminator; longer text is cut. Zeroed, so no answer gives an
    // empty string.
    wchar_t buffer[1024]{};
    Send(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

void SetRemoteText(HWND control, const std::wstring& text) {
    Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool HasEditWithText(HWND parent, const std::wstring& text) {
    for (HWND edit : Children(parent, L"Edit"))
        if (RemoteText(edit) == text) return true;
    return false;
}

HWND ControlBelow(HWND dialog, const std::wstring& label, const wchar_t* cls) {
    HWND caption = FindChild(dialog, label, L"Static");
    if (!caption) return nullptr;
    const RECT l = RectIn(caption, dialog);
    HWND best = nullptr;
    LONG bestTop = 0;
    for (HWND c : Children(dialog, cls)) {
        const RECT r = RectIn(c, dialog);
        // With a label at left 10 and bottom 40, a control at left 13, top 40 counts; one at left
        // 14 or top 39 does not.
        if (r.top < l.bottom || std::abs(r.left - l.left) > 3) continue;
        if (!best || r.top < bestTop) {
            best = c;
            bestTop = r.top;
        }
    }
    return best;
}

HWND ButtonBesideField(HWND window, const std::wstring& fieldText) {
    HWND field = nullptr;
    for (HWND edit : Children(window, L"Edit"))
        if (RemoteText(edit) == fieldText) field = edit;
    if (!field) return nullptr;
    const RECT e = RectIn(field, window);
    HWND best = nullptr;
    for (HWND b : Children(window, L"Button")) {
        const RECT r = RectIn(b, window);
        // The button must start at or past the field's right edge and overlap it in height: for a
        // field from 100 to 120, a button starting at 120 is out.
        if (r.left >= e.right && r.top < e.bottom && r.bottom > e.top && (!best || r.left < RectIn(best, window).left))
            best = b;
    }
    return best;
}

HWND ShowOptionsPage(HWND main, int index, const wchar_t* cls) {
    const auto tabs = Children(main, L"SysTabControl32");
    if (tabs.empty()) return nullptr;
    for (int attempt = 0; attempt < 5; ++attempt) {
        RECT t{};
        GetWindowRect(tabs[0], &t);
        // Clicking the first tab again on every attempt makes the key presses count from page 0,
        // whatever an earlier attempt reached.
        RealClick({t.left + 12, t.top + 8});
        for (int i = 0; i < index; ++i) RealKey(VK_RIGHT);
        HWND shown = nullptr;
        if (WaitUntil([&] {
                auto controls = Children(main, cls);
                return !controls.empty() && (shown = controls[0]) != nullptr;
            }, 3000))
            return shown;
    }
    return nullptr;
}

void SelectComboItem(HWND combo, int index) {
    // CB_SETCURSEL sends no CBN_SELCHANGE by itself, so the parent has to be told separately.
    Send(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // Sent, not posted: handled in order with the other messages the test sends.
    SendNotifyMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

int ComboIndex(HWND combo) { return static_cast<int>(Send(combo, CB_GETCURSEL, 0, 0)); }

HWND WaitForChooser(DWORD pid, const std::wstring& title) {
    HWND chooser = nullptr;
    WaitUntil([&] {
        chooser = WindowTitled(pid, title);
        // ChooseFolder uses the OK button and the first combo box without checking for them, so
        // the wait covers both.
        return chooser && FindChild(chooser, L"OK", L"Button") && !Children(chooser, L"ComboBox").empty();
    }, 30000);
    return chooser;
}

void ChooseFolder(HWND chooser, const std::wstring& dir) {
    HWND field = Children(chooser, L"ComboBox").front();
    SetRemoteText(field, dir);
    // Sent before the click, so that the parent can take in the new text before OK is handled.
    Send(GetParent(field), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(field), CBN_EDITCHANGE), reinterpret_cast<LPARAM>(field));
    ClickButton(FindChild(chooser, L"OK", L"Button"));
}

void CancelChooser(HWND chooser) { ClickButton(FindChild(chooser, L"Cancel", L"Button")); }

}  // namespace test
