/*
 * Makes child controls and routes window messages to their C++ objects. A window of our own class
 * is bound to its object in WM_NCCREATE, through the pointer passed at creation; a window of a
 * system class is attached once it exists and then subclassed. After that both procedures work
 * alike: they find the object from the handle, offer it the message through Dispatch, and pass on
 * what it does not handle. Both undo the binding at WM_NCDESTROY, so the object does not keep a
 * dead handle.
 */
#include "platform/ui/windows/Control.h"

#include <commctrl.h>

#include <map>

#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"
#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"

namespace ui {
namespace {

constexpr UINT_PTR kSubclassId = 0x5355;  // one subclass of ours per control

// Our own classes bind the object given at creation; system classes get no creation data.
bool IsOwnClass(const wchar_t* className) {
    // Finding the class is not enough, as system classes can be found too; the window procedure
    // decides.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    return GetClassInfoExW(GetModuleHandleW(nullptr), className, &wc) && wc.lpfnWndProc == WindowProcOfOwnClass;
}

int NextControlId() {
    // Starts well above IDOK and IDCANCEL, whose WM_COMMANDs a form swallows when they carry no
    // control handle.
    static int next = 1000;
    return next++;
}

}  // namespace

LRESULT CALLBACK WindowProcOfControl(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    Window* self = Window::FromHandle(hwnd);
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, WindowProcOfControl, kSubclassId);
        if (self) {
            RemovePropW(hwnd, L"SuiteUiWindow");
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->hwnd_ = nullptr;
        }
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
    if (!self) return DefSubclassProc(hwnd, msg, wp, lp);
    LRESULT result = 0;
    bool handled = false;
    Guard(L"Control", [&] { handled = self->Dispatch(msg, wp, lp, result); });
    return handled ? result : DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK WindowProcOfOwnClass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        // Messages that come earlier, such as WM_GETMINMAXINFO, have no object yet and get the
        // default. The creator must pass a Window*, the type cast to here, because a void pointer
        // keeps no type.
        auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        if (self) {
            self->hwnd_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            SetPropW(hwnd, L"SuiteUiWindow", reinterpret_cast<HANDLE>(1));
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    Window* self = Window::FromHandle(hwnd);
    if (msg == WM_NCDESTROY) {
        if (self) {
            RemovePropW(hwnd, L"SuiteUiWindow");
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            self->hwnd_ = nullptr;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT result = 0;
    bool handled = false;
    Guard(L"Window", [&] { handled = self->Dispatch(msg, wp, lp, result); });
    return handled ? result : DefWindowProcW(hwnd, msg, wp, lp);
}

const wchar_t* OwnWindowClass(const wchar_t* name, UINT classStyle, HICON icon) {
    static std::map<std::wstring, bool> registered;
    // Class style and icon count only at a name's first registration. A failed one leaves false in
    // the map, so the next call tries again.
    if (!registered[name]) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = classStyle;
        wc.lpfnWndProc = WindowProcOfOwnClass;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = icon;
        wc.lpszClassName = name;
        if (RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) registered[name] = true;
    }
    return name;
}

Control::~Control() { DestroyHandle(); }

namespace {

bool IsRadioButton(const wchar_t* className, DWORD style) {
    // Button types are numbers in the low bits, not flags, so they are compared under the mask. In
    // other classes the same bits mean other things, hence the class test.
    const DWORD type = style & BS_TYPEMASK;
    return _wcsicmp(className, L"BUTTON") == 0 && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

bool IsRadioButton(HWND hwnd) {
    wchar_t cls[16] = L"";
    GetClassNameW(hwnd, cls, 16);
    return IsRadioButton(cls, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)));
}

}  // namespace

void Control::CreateControl(Window& parent, const wchar_t* className, DWORD style, DWORD exStyle,
                            const std::wstring& text, const Placement& placement, bool translate) {
    id_ = NextControlId();
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (placement.visible) style |= WS_VISIBLE;
    if (!placement.enabled) style |= WS_DISABLED;
    if (placement.tabStop) style |= WS_TABSTOP;
    // The arrow keys move the focus within a group, from a window marked WS_GROUP up to the next:
    // a run of radio buttons begins a group, and the window after it one of its own.
    if (const HWND first = GetWindow(parent.Handle(), GW_CHILD)) {
        // For a label, two radio buttons and an edit, the first radio button and the edit differ
        // from the sibling before them and get WS_GROUP; the second radio button does not, so the
        // arrow keys stay within the two.
        if (IsRadioButton(className, style) != IsRadioButton(GetWindow(first, GW_HWNDLAST))) style |= WS_GROUP;
    } else if (IsRadioButton(className, style)) {
        style |= WS_GROUP;
    }
    const int dpi = parent.Dpi();
    const Bounds& b = placement.bounds;
    const std::wstring caption = translate ? parent.Translate(text) : text;
    // Bounds are in 96-DPI units: a width of 80 becomes 120 at 144 DPI.
    HWND hwnd = CreateWindowExW(exStyle, className, caption.c_str(), style, MulDiv(b.left, dpi, 96),
                                MulDiv(b.top, dpi, 96), MulDiv(b.width, dpi, 96), MulDiv(b.height, dpi, 96),
                                parent.Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                                GetModuleHandleW(nullptr), IsOwnClass(className) ? static_cast<Window*>(this) : nullptr);
    if (!hwnd) throw NoWindowError("control");
    Attach(hwnd, &parent, placement);
    // Our own classes already route to the object; system classes are subclassed.
    if (GetWindowLongPtrW(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(WindowProcOfOwnClass))
        SetWindowSubclass(hwnd, WindowProcOfControl, kSubclassId, 0);
    if (IsDarkStyle()) ApplyStyleToControl(hwnd);
    if (placement.align != Align::None) parent.Realign();
}

}  // namespace ui
