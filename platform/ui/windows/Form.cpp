/*
 * Runs top-level windows: creates and places them, shows them plainly or modally, and handles
 * their keys, painting, closing and DPI changes. Closing goes through WM_CLOSE, which a handler
 * can refuse and which hides the window instead of destroying it; in a modal run it only sets the
 * modal result, which the loop in ShowModal watches. PreTranslateMessage sees keys before they are
 * dispatched, so the form can act on Enter, Escape and F11 ahead of the focused control.
 */
#include "platform/ui/windows/Form.h"

#include <commctrl.h>

#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
#include "platform/ui/look/Scale.h"
#include "platform/ui/windows/Control.h"

namespace ui {
namespace {

struct Styles {
    DWORD style;
    DWORD exStyle;
};

Styles StylesOf(const FormParams& p) {
    // Clipping the children keeps Paint, which fills the whole client area, from drawing over the
    // controls. WS_EX_CONTROLPARENT lets Tab navigation go into child windows.
    Styles s{WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    switch (p.border) {
        case Border::Sizeable:
            s.style |= WS_CAPTION | WS_THICKFRAME;
            break;
        case Border::Dialog:
            s.style |= WS_CAPTION;
            s.exStyle |= WS_EX_DLGMODALFRAME;
            break;
        case Border::ToolWindow:
            s.style |= WS_CAPTION;
            s.exStyle |= WS_EX_TOOLWINDOW;
            break;
        case Border::Single:
            s.style |= WS_CAPTION;
            break;
        case Border::None:
            s.style |= WS_POPUP;
            break;
    }
    if (p.border != Border::None) {
        if (p.systemMenu) s.style |= WS_SYSMENU;
        if (p.minimizeBox) s.style |= WS_MINIMIZEBOX;
        if (p.maximizeBox) s.style |= WS_MAXIMIZEBOX;
    }
    if (p.stayOnTop) s.exStyle |= WS_EX_TOPMOST;
    return s;
}

RECT WorkAreaOf(HMONITOR monitor) {
    MONITORINFO mi{sizeof(mi), {}, {}, 0};
    GetMonitorInfoW(monitor, &mi);
    return mi.rcWork;
}

}  // namespace

Form::Form(const FormParams& params) : keyPreview_(params.keyPreview), position_(params.position) {
    textDomain_ = params.textDomain;
    owner_ = params.owner;
    if (!owner_ && App().MainForm() && App().MainForm() != this) owner_ = App().MainForm()->Handle();
    const Styles s = StylesOf(params);
    const wchar_t* cls = OwnWindowClass(params.className.empty() ? L"SuiteForm" : params.className.c_str());
    // Made hidden at a provisional 100 by 100, because the DPI is known only once the window
    // exists. The real size follows at the end, after the DPI and the font are set.
    HWND hwnd = CreateWindowExW(s.exStyle, cls, params.caption.c_str(), s.style, params.left, params.top, 100, 100,
                                owner_, nullptr, GetModuleHandleW(nullptr), static_cast<Window*>(this));
    if (!hwnd) throw NoWindowError("form");
    Attach(hwnd, nullptr, Placement{});
    if (IsDarkStyle()) ApplyTitleBarStyle(hwnd);
    SetDpi(DpiOfWindow(hwnd));
    SetFont(params.font);
    SetText(Translate(params.caption));
    SetClientSize(Scale(params.clientWidth), Scale(params.clientHeight));
}

Form::~Form() {
    // Goes first, while its handle is still valid: Windows destroys an owned popup together with
    // its owner.
    if (tooltip_) DestroyWindow(tooltip_);
    DestroyHandle();
}

void Form::SetClientSize(int width, int height) {
    if (!Handle()) return;
    // Adding the frame to a client area at 0,0 makes left and top negative, so the outer size is
    // the difference of the edges.
    RECT r{0, 0, width, height};
    AdjustWindowRectExForDpi(&r, static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE)), static_cast<UINT>(Dpi()));
    SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetLeftTop(int left, int top) {
    SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetDefaultButton(Button* button) {
    // The old button gives up the default state before the new one takes it; null leaves the form
    // without a default button.
    if (defaultButton_ && defaultButton_ != button) defaultButton_->SetDefault(false);
    defaultButton_ = button;
    if (button) button->SetDefault(true);
}

void Form::SetActiveControl(Window* control) {
    // Remembered even while the form is hidden; Show then gives it the focus.
    activeControl_ = control;
    if (control && Visible()) control->SetFocus();
}

void Form::PlaceBeforeShow() {
    RECT r{};
    GetWindowRect(Handle(), &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    RECT around{};
    // Centring on the main form needs another form that is visible; failing that, the work area of
    // a monitor is used. Position::Designed leaves the window where it is.
    if (position_ == Position::MainFormCenter && App().MainForm() && App().MainForm() != this &&
        App().MainForm()->Visible())
        GetWindowRect(App().MainForm()->Handle(), &around);
    else if (position_ != Position::Designed)
        around = WorkAreaOf(defaultMonitor_ ? defaultMonitor_
                                            : MonitorFromWindow(owner_ ? owner_ : Handle(), MONITOR_DEFAULTTONEAREST));
    else
        return;
    // A 400 by 300 window over an area from 0,0 to 1000,800 goes to 300,250.
    SetLeftTop(around.left + (around.right - around.left - w) / 2, around.top + (around.bottom - around.top - h) / 2);
}

void Form::Show() {
    // Runs before placement, so a size the handler sets is the one that gets centred.
    if (OnShow) OnShow();
    PlaceBeforeShow();
    ShowWindow(Handle(), SW_SHOW);
    // Only the first show falls back to the first tab stop; later ones set the focus only when
    // there is an active control.
    if (!shownOnce_) {
        shownOnce_ = true;
        if (activeControl_ && activeControl_->Handle())
            activeControl_->SetFocus();
        else if (HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE))
            ::SetFocus(first);
    } else if (activeControl_) {
        activeControl_->SetFocus();
    }
}

void Form::Hide() { ShowWindow(Handle(), SW_HIDE); }

void Form::Close() { SendMessageW(Handle(), WM_CLOSE, 0, 0); }

int Form::ShowModal() {
    if (modal_) throw std::logic_error("form is already modal");
    HWND previous = GetActiveWindow();
    std::vector<HWND> disabled;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* list = reinterpret_cast<std::vector<HWND>*>(lp);
            // Only windows enabled now are listed, so those an outer modal form has disabled stay
            // disabled when this one ends.
            if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) list->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&disabled));
    for (HWND hwnd : disabled)
        if (hwnd != Handle()) EnableWindow(hwnd, FALSE);
    modal_ = true;
    modalResult_ = mrNone;
    // Makes each modal run choose its first focus afresh.
    shownOnce_ = false;
    Guard(L"ShowModal", [&] { Show(); });
    RunMessageLoop([this] {
        // As in the class library, a modal result closes the form only when the close query agrees
        // (a dialog that checks its entries refuses OK and stays open).
        if (modalResult_ != mrNone && OnCloseQuery) {
            bool canClose = true;
            Guard(L"CloseQuery", [&] { OnCloseQuery(canClose); });
            if (!canClose) modalResult_ = mrNone;
        }
        // The window may also be hidden or destroyed without a result; the loop then ends too, and
        // that counts as mrCancel below.
        return modalResult_ != mrNone || !Handle() || !IsWindowVisible(Handle());
    });
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    // Enable the other windows before hiding, so Windows activates the previous one again.
    for (HWND hwnd : disabled)
        if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
    if (Handle()) Hide();
    if (previous && IsWindow(previous)) SetActiveWindow(previous);
    modal_ = false;
    return modalResult_;
}

bool Form::PressButton(Button* button) {
    // False tells the caller that nothing was clicked, so Enter can go on to the default button.
    if (!button || !button->Visible() || !button->Enabled()) return false;
    button->Click();
    return true;
}

bool Form::PreTranslateMessage(MSG& msg) {
    if (msg.hwnd != Handle() && !IsChild(Handle(), msg.hwnd)) return false;
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        const WORD key = static_cast<WORD>(msg.wParam);
        if (keyPreview_ && OnKeyDown) {
            bool handled = false;
            OnKeyDown(key, handled);
            // A key whose handler set a modal result goes no further, so it cannot also press a
            // button.
            if (handled || modalResult_ != mrNone) return true;
        }
        if (key == VK_F11 && msg.message == WM_KEYDOWN) {
            Window* focused = Window::FromHandle(GetFocus());
            if (focused && !focused->Hint().empty() && App().OnHintDescription) App().OnHintDescription(focused->Hint());
            return true;
        }
        if (key == VK_RETURN || key == VK_ESCAPE) {
            HWND focus = GetFocus();
            // The focused control is asked about this very key: a multi-line edit that wants Enter
            // gets it by normal dispatch.
            const LRESULT code = focus ? SendMessageW(focus, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg)) : 0;
            if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
            if (key == VK_ESCAPE) {
                // Escape is used up even without a usable cancel button, so IsDialogMessageW makes
                // no IDCANCEL of it.
                PressButton(cancelButton_);
                return true;
            }
            // A focused push button takes Enter before the default one; if it is no Button object
            // of ours, or cannot be pressed, the default button has its turn.
            if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
                if (auto* button = dynamic_cast<Button*>(Window::FromHandle(focus)); button && PressButton(button))
                    return true;
            PressButton(defaultButton_);
            return true;
        }
    }
    return IsDialogMessageW(Handle(), &msg) != FALSE;
}

HBRUSH Form::FaceBrush() {
    const COLORREF color = CurrentPalette().face;
    // The brush is kept until the palette's colour changes, so a style switch is picked up at the
    // next call. The form owns it; callers must not delete it.
    if (!faceBrush_ || faceColor_ != color) {
        faceBrush_ = w32::Brush(CreateSolidBrush(color));
        faceColor_ = color;
    }
    return faceBrush_.Get();
}

HBRUSH Form::WindowBrush() {
    const COLORREF color = CurrentPalette().window;
    if (!windowBrush_ || windowColor_ != color) {
        windowBrush_ = w32::Brush(CreateSolidBrush(color));
        windowColor_ = color;
    }
    return windowBrush_.Get();
}

void Form::SetToolTip(HWND control, const std::wstring& text) {
    if (!tooltip_) {
        if (text.empty()) return;
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        if (!tooltip_) return;
        // A maximum width also lets the tooltip break its text into lines.
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, Scale(400));
        if (IsDarkStyle()) ApplyStyleToControl(tooltip_);
    }
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    // The control's handle serves as the tool's id, and the tooltip subclasses the control to
    // follow the mouse by itself.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = Handle();
    info.uId = reinterpret_cast<UINT_PTR>(control);
    // Removing first makes a repeated call replace the text instead of adding the tool again; an
    // empty text only removes.
    SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    if (text.empty()) return;
    std::wstring copy = text;
    info.lpszText = copy.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void Form::ChangeDpi(int newDpi, const RECT* suggested) {
    const int oldDpi = Dpi();
    if (newDpi == oldDpi || newDpi <= 0) return;
    // The order matters: the DPI first, then the font and the children's bounds, then the window's
    // size, then alignment within the final client area. The handler comes last and sees the
    // finished layout.
    SetDpi(newDpi);
    ApplyFont();
    RescaleChildren(oldDpi, newDpi);
    if (suggested)
        SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    Realign();
    if (OnAfterMonitorDpiChanged) OnAfterMonitorDpiChanged(oldDpi, newDpi);
}

void Form::Paint(HDC dc) {
    RECT client{};
    GetClientRect(Handle(), &client);
    // The window class is registered without a background brush, so this fill is the form's
    // background.
    FillRect(dc, &client, FaceBrush());
    if (OnPaint) OnPaint(dc, client);
}

bool Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (HandlePaintMessage(msg, wp, result, [this](HDC dc) { Paint(dc); })) return true;
    switch (msg) {
        case WM_DPICHANGED:
            ChangeDpi(HIWORD(wp), reinterpret_cast<const RECT*>(lp));
            return true;
        case WM_CLOSE: {
            bool canClose = true;
            if (OnCloseQuery) OnCloseQuery(canClose);
            // Returning true here and below keeps DefWindowProc from destroying the window, so the
            // form can be shown again.
            if (!canClose) return true;
            if (OnClose) OnClose();
            if (modal_) {
                // A result already set is kept. ShowModal hides the window once its loop has seen
                // the result.
                if (modalResult_ == mrNone) modalResult_ = mrCancel;
            } else {
                Hide();
                if (App().MainForm() == this) App().Terminate(0);
            }
            return true;
        }
        case WM_COMMAND:
            // IsDialogMessage sends IDOK/IDCANCEL for keys the form already handled.
            if (lp == 0 && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) return true;
            // Notifications from controls carry the control's handle in lp and are left to the
            // caller.
            return false;
        default:
            return false;
    }
}

}  // namespace ui
