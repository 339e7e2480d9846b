// The inspector's keyboard rule. The suite's forms hand their keys to IsDialogMessage, whose
// Tab goes through GetNextDlgTabItem (into the children of a window marked as a control parent:
// panels, group boxes, pages), unless the focused control asks for the key itself: walking
// GetNextDlgTabItem and asking each control for its dialog code is what the Tab key does, for a
// form of this process or of another.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>
#include <string>

#include "tests/support/Gui.h"
#include "tests/support/WindowInspector.h"
#include "tests/support/WindowInspectorRules.h"

namespace test::inspector {

bool IsClass(HWND hwnd, const wchar_t* cls) { return _wcsicmp(ClassOf(hwnd).c_str(), cls) == 0; }

namespace {

bool IsAnyClass(HWND hwnd, std::initializer_list<const wchar_t*> classes) {
    return std::any_of(classes.begin(), classes.end(), [&](const wchar_t* cls) { return IsClass(hwnd, cls); });
}

bool IsEdit(HWND hwnd) { return IsAnyClass(hwnd, {L"Edit", L"RichEdit20W", L"RICHEDIT50W"}); }

bool IsReadOnlyEdit(HWND hwnd) { return IsEdit(hwnd) && (StyleOf(hwnd) & ES_READONLY); }

bool IsRadio(HWND hwnd) {
    const LONG type = StyleOf(hwnd) & BS_TYPEMASK;
    return IsClass(hwnd, L"Button") && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

// A control a user works with from the keyboard.
bool TakesInput(HWND hwnd) {
    if (IsClass(hwnd, L"Button")) return (StyleOf(hwnd) & BS_TYPEMASK) != BS_GROUPBOX;
    if (IsEdit(hwnd)) return !(StyleOf(hwnd) & ES_READONLY);
    // A page control's tabs are switched from the keyboard (arrows, Ctrl+Tab) once Tab stops on them.
    return IsAnyClass(hwnd, {L"ComboBox", L"ComboBoxEx32", L"ListBox", WC_LISTVIEWW, WC_TREEVIEWW, L"SysDateTimePick32",
                             L"SysMonthCal32", L"msctls_trackbar32", L"msctls_hotkey32", WC_TABCONTROLW});
}

// Windows whose children are parts of their own (a combo box's edit, a list view's header); a
// page control's children are its pages.
bool HasParts(HWND hwnd) { return (TakesInput(hwnd) && !IsClass(hwnd, WC_TABCONTROLW)) || IsEdit(hwnd); }

// Shown and usable: it and every window up to the form visible and enabled.
bool Usable(HWND hwnd, HWND top) {
    if (!IsWindowVisible(hwnd)) return false;
    for (HWND up = hwnd; up && up != top; up = GetParent(up))
        if (StyleOf(up) & WS_DISABLED) return false;
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r.right > r.left && r.bottom > r.top;
}

void Collect(HWND parent, HWND top, std::vector<HWND>& controls) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!Usable(child, top)) continue;
        controls.push_back(child);
        if (!HasParts(child)) Collect(child, top, controls);
    }
}

// The Tab key's way round the form from its first stop, as GetNextDlgTabItem gives it (Shift+Tab:
// `backwards`, from the same first stop). It ends where it comes back to a stop it has passed.
std::vector<HWND> TabWalk(HWND top, HWND first, bool backwards) {
    std::vector<HWND> walk;
    std::set<HWND> seen;
    for (HWND at = first; at && at != top && seen.insert(at).second && walk.size() < 1000;
         at = GetNextDlgTabItem(top, at, backwards))
        walk.push_back(at);
    return walk;
}

// The control's answer to WM_GETDLGCODE for a Tab key typed into it: IsDialogMessage asks it so
// before it moves the focus. The system carries the message it hands over to the control's
// process, as it does for its own messages' pointers.
LRESULT DialogCodeForTab(HWND control) {
    // A combo box types into its edit part.
    if (HWND edit = FindWindowExW(control, nullptr, L"Edit", nullptr); edit && IsClass(control, L"ComboBox")) control = edit;
    MSG msg{};
    msg.hwnd = control;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    DWORD_PTR code = 0;
    SendMessageTimeoutW(control, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&msg), SMTO_NORMAL, 30000, &code);
    return static_cast<LRESULT>(code);
}

// The ancestor of `control` (or itself) that is a child of `parent`.
HWND BelowParent(HWND control, HWND parent) {
    while (control && GetParent(control) != parent) control = GetParent(control);
    return control;
}

// The nearest window that holds both (the form at most).
HWND CommonParent(HWND a, HWND b, HWND top) {
    for (HWND up = GetParent(a); up; up = GetParent(up))
        if (up == top || IsChild(up, b)) return up;
    return top;
}

// Rows a pixel or two apart (rounded at a high DPI) are one row.
int Tolerance(HWND top) { return MulDiv(2, static_cast<int>(GetDpiForWindow(top) ? GetDpiForWindow(top) : 96), 96); }

// Whether going from `from` to `to` follows the screen: rows top to bottom, left to right in a
// row, a group's controls together. Both are compared as the windows that hold them side by
// side, so a step out of a group compares the group. A step up is a new column: it must go to
// the right.
bool FollowsTheScreen(HWND from, HWND to, HWND top) {
    const HWND parent = CommonParent(from, to, top);
    RECT a{}, b{};
    GetWindowRect(BelowParent(from, parent), &a);
    GetWindowRect(BelowParent(to, parent), &b);
    const int tolerance = Tolerance(top);
    const bool below = b.top >= a.bottom - tolerance;
    const bool above = b.bottom <= a.top + tolerance;
    if (below) return true;
    if (above) return b.left >= (a.left + a.right) / 2;
    return b.left >= a.left;  // the same row
}

// Whether `a` lies before `b` on the screen: in a higher row, or further left in the same row;
// compared as the windows that hold them side by side (a group before the column beside it).
bool ComesFirst(HWND a, HWND b, HWND top) {
    const HWND parent = CommonParent(a, b, top);
    RECT ra{}, rb{};
    GetWindowRect(BelowParent(a, parent), &ra);
    GetWindowRect(BelowParent(b, parent), &rb);
    if (std::abs(ra.top - rb.top) > Tolerance(top)) return ra.top < rb.top;
    return ra.left < rb.left;
}

bool IsRadioOfGroup(HWND hwnd) { return hwnd && IsRadio(hwnd) && !(StyleOf(hwnd) & WS_GROUP); }

// The first button of the radio group `radio` belongs to: the arrow keys move through the
// buttons from one marked WS_GROUP up to the next window so marked.
HWND GroupOf(HWND radio) {
    HWND at = radio;
    while (!(StyleOf(at) & WS_GROUP)) {
        HWND before = GetWindow(at, GW_HWNDPREV);
        if (!before || !IsRadio(before)) break;
        at = before;
    }
    return at;
}

// Why the arrow keys cannot bring every button of the group that begins at `first` (and only
// those), or nothing: the group must begin with WS_GROUP on its first button and end with
// WS_GROUP on the window after its last.
std::optional<std::wstring> GroupFault(HWND first) {
    if (!(StyleOf(first) & WS_GROUP))
        return L"its group's first button " + DescribeControl(first) + L" does not begin a group";
    HWND last = first;
    while (IsRadioOfGroup(GetWindow(last, GW_HWNDNEXT))) last = GetWindow(last, GW_HWNDNEXT);
    if (HWND after = GetWindow(last, GW_HWNDNEXT); after && !(StyleOf(after) & WS_GROUP))
        return L"the window after its group, " + DescribeControl(after) + L", begins no group: the arrow keys run on into it";
    return std::nullopt;
}

}  // namespace

std::vector<ControlFinding> KeyboardFindings(HWND top) {
    std::vector<ControlFinding> findings;
    std::vector<HWND> controls;
    Collect(top, top, controls);
    const std::vector<HWND> forward = TabWalk(top, GetNextDlgTabItem(top, nullptr, FALSE), false);
    const HWND first = forward.empty() ? nullptr : forward.front();
    const std::set<HWND> reached(forward.begin(), forward.end());
    // Tab reaches a radio group at one of its buttons, the arrow keys the others.
    std::set<HWND> radioGroupsReached;
    for (HWND stop : forward)
        if (IsRadio(stop)) radioGroupsReached.insert(GroupOf(stop));

    for (HWND control : controls) {
        if (IsReadOnlyEdit(control) && reached.count(control))
            findings.push_back({control, kRuleKeyboard, L"a read-only field is a Tab stop"});
        if (TakesInput(control) && !reached.count(control)) {
            std::wstring detail = L"the Tab key never reaches it";
            std::optional<std::wstring> groupFault;
            if (IsRadio(control) && radioGroupsReached.count(GroupOf(control)) && !(groupFault = GroupFault(GroupOf(control))))
                continue;
            if (groupFault)
                detail += L", nor the arrow keys from its group: " + *groupFault;
            else if (GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
                detail += L" (Tab goes into it for the controls it holds and never stops on it)";
            else if (!(StyleOf(control) & WS_TABSTOP))
                detail += L" (it is no Tab stop)";
            findings.push_back({control, kRuleKeyboard, detail});
        }
        // A read-only field can still take the focus from the mouse: Tab must leave it too.
        if ((TakesInput(control) || IsEdit(control)) && (DialogCodeForTab(control) & (DLGC_WANTTAB | DLGC_WANTMESSAGE)))
            findings.push_back({control, kRuleKeyboard, L"keeps the Tab key: Tab typed there never moves on"});
    }

    // Tab goes round, whichever stop the form made first: one step goes back against the
    // screen, the round's end, to the stop first on the screen; every other such step is a fault.
    std::vector<std::pair<HWND, HWND>> against;
    for (size_t i = 0; forward.size() > 1 && i < forward.size(); ++i)
        if (const HWND to = forward[(i + 1) % forward.size()]; !FollowsTheScreen(forward[i], to, top))
            against.emplace_back(forward[i], to);
    if (!against.empty())
        against.erase(std::min_element(against.begin(), against.end(),
                                       [&](const auto& a, const auto& b) { return ComesFirst(a.second, b.second, top); }));
    for (const auto& [from, to] : against)
        findings.push_back({to, kRuleKeyboard, L"Tab comes here from " + DescribeControl(from) + L", against the screen's order"});

    // Shift+Tab from the first stop goes the same round the other way: to the last stop, and on back.
    const std::vector<HWND> backward = TabWalk(top, first, true);
    for (size_t i = 0; i < std::max(forward.size(), backward.size()); ++i) {
        const HWND expected = i < forward.size() ? forward[(forward.size() - i) % forward.size()] : nullptr;
        const HWND got = i < backward.size() ? backward[i] : nullptr;
        if (expected == got) continue;
        findings.push_back({expected ? expected : got, kRuleKeyboard, L"Shift+Tab does not go back the way Tab came"});
        break;
    }
    return findings;
}

}  // namespace test::inspector

namespace test {

std::vector<HWND> KeyboardControls(HWND top) {
    std::vector<HWND> controls;
    inspector::Collect(top, top, controls);
    std::erase_if(controls, [](HWND control) { return !inspector::TakesInput(control); });
    return controls;
}

HWND RadioGroupOf(HWND control) { return inspector::IsRadio(control) ? inspector::GroupOf(control) : control; }

TabWalk WalkWithRealTab(HWND top, bool backwards, std::size_t limit) {
    TabWalk walk;
    const auto press = [&](HWND from) {
        TypeKey(VK_TAB, backwards ? std::initializer_list<UINT>{VK_SHIFT} : std::initializer_list<UINT>{});
        HWND next = from;
        WaitForCondition([&] { return (next = FocusOfThread(top)) != from; }, 3000);
        return next;
    };
    HWND at = FocusOfThread(top);
    // The window itself has the focus until a first Tab gives it to a control.
    if (at == top) at = press(top);
    if (!at || at == top) return walk;
    walk.focused.push_back(at);
    while (walk.focused.size() <= limit) {
        const HWND next = press(at);
        if (next == at) {
            walk.stuck = true;
            break;
        }
        // Round once: back where it began (or, when it began outside the round, where it came
        // round to).
        if (const auto seen = std::find(walk.focused.begin(), walk.focused.end(), next); seen != walk.focused.end()) {
            walk.roundStart = static_cast<std::size_t>(seen - walk.focused.begin());
            break;
        }
        walk.focused.push_back(at = next);
    }
    return walk;
}

}  // namespace test
