/*
 * Shows a one-line tip in a popup window that takes neither focus nor clicks. Show makes the
 * window on first use, keeps it for later calls with the same owner, stores text, font and
 * colours, and sizes the window to the text. Proc finds the object through the window's user data
 * and has Paint draw from those stored values. The object must therefore stay at one address while
 * its window lives.
 */
#include "platform/ui/controls/HintWindow.h"

#include "platform/ui/Guard.h"

namespace ui {
namespace {

constexpr int kPadding = 3;
constexpr DWORD kStyle = WS_POPUP | WS_BORDER | WS_DISABLED;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;

void RegisterHintClass() {
    // The initializer of a local static runs once, however many tips are shown. A failure comes to
    // light in Show, where no window can then be made.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        // Windows keeps the screen area under the tip and can restore it on hiding, sparing the
        // windows below a repaint.
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = DefWindowProcW;  // replaced per window
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = HintWindow::kClassName;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    (void)registered;
}

}  // namespace

HintWindow::~HintWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT CALLBACK HintWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<HintWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (self) Guard(L"HintWindow", [&] { self->Paint(dc); });
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            if (self) Guard(L"HintWindow", [&] { self->Paint(reinterpret_cast<HDC>(wp)); });
            return 0;
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so erasing first would only flicker.
            return 1;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_NCHITTEST:
            return HTTRANSPARENT;  // the mouse reaches what lies below
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

void HintWindow::Paint(HDC dc) const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    HBRUSH brush = CreateSolidBrush(back_);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    const HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color_);
    InflateRect(&client, -kPadding, -kPadding);
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &client, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, old);
}

void HintWindow::Show(HWND owner, POINT at, const std::wstring& text, HFONT font, COLORREF back, COLORREF color) {
    RegisterHintClass();
    // A popup's owner is fixed when it is created, so another owner needs a new window.
    if (hwnd_ && owner != owner_) {
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
    if (!hwnd_) {
        hwnd_ = CreateWindowExW(kExStyle, kClassName, L"", kStyle, 0, 0, 0, 0, owner, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        if (!hwnd_) return;
        owner_ = owner;
        // The pointer is stored before Proc takes over, so Proc finds it from its first message
        // on; the creation messages go to DefWindowProcW.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HintWindow::Proc));
    }
    text_ = text;
    font_ = font;
    back_ = back;
    color_ = color;
    SetWindowTextW(hwnd_, text_.c_str());
    // The size of the text plus the padding and the border.
    HDC dc = GetDC(hwnd_);
    // Font and single-line flags must match those in Paint, or the measured size would not fit the
    // drawn text.
    const HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    RECT size{0, 0, 0, 0};
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &size, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    // A text of 80 by 13 needs a client area of 86 by 19; a one-pixel border makes the window 88
    // by 21.
    RECT frame{0, 0, size.right + 2 * kPadding, size.bottom + 2 * kPadding};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    SetWindowPos(hwnd_, HWND_TOPMOST, at.x, at.y, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // When a new text has the same size as the old one, resizing alone would cause no repaint.
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void HintWindow::Hide() {
    if (hwnd_ && IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
}

bool HintWindow::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

}  // namespace ui
