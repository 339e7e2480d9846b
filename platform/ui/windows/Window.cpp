/*
 * Ties a tree of objects to a tree of native windows and carries layout, fonts, DPI and messages
 * along it. Attaching a window links it to its parent, takes over the DPI and measures the gaps to
 * the parent's right and bottom edges; a later WM_SIZE places the aligned children and then uses
 * those gaps for the anchored ones. A message goes first to the child it is about, then to the
 * window's own handler, then to the palette defaults. The links between parent and child own
 * nothing, so teardown cuts them on both sides before the native window goes.
 */
#include "platform/ui/windows/Window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "platform/ui/Guard.h"
#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
#include "platform/ui/windows/Form.h"

namespace ui {
namespace {

// While a form rescales its children, their resizes must not re-anchor grandchildren whose
// distances are not scaled yet.
int rescaleDepth = 0;

// Finds the control a notification is about. The result is null for WM_COMMAND from a menu or
// accelerator and for scrolling by the window's own scroll bar, as both carry a zero lParam.
HWND ReflectTarget(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            return reinterpret_cast<HWND>(lp);
        case WM_NOTIFY:
            return reinterpret_cast<const NMHDR*>(lp)->hwndFrom;
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<HWND>(lp);
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            return item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
            return reinterpret_cast<HWND>(lp);
        default:
            (void)wp;
            return nullptr;
    }
}

}  // namespace

Window::~Window() { DestroyHandle(); }

// Marks our windows, so a foreign window's user data is never taken for one of our objects.
const wchar_t* const kOwnProperty = L"SuiteUiWindow";

Window* Window::FromHandle(HWND hwnd) noexcept {
    if (!hwnd || !GetPropW(hwnd, kOwnProperty)) return nullptr;
    return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

Form* Window::OwnerForm() noexcept {
    Window* w = this;
    while (w->parent_) w = w->parent_;
    return dynamic_cast<Form*>(w);
}

// The parent link comes before the font and the hint: FontHandle, Translate and OwnerForm all
// climb parent_. The user data is set before the property, since FromHandle trusts the user data
// as soon as it sees the property.
void Window::Attach(HWND hwnd, Window* parent, const Placement& placement) {
    hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetPropW(hwnd, kOwnProperty, reinterpret_cast<HANDLE>(1));
    parent_ = parent;
    anchors_ = placement.anchors;
    align_ = placement.align;
    if (parent_) {
        dpi_ = parent_->dpi_;
        fontSpec_ = parent_->fontSpec_;
        parent_->AddChild(this);
        RememberAnchorDistances();
    }
    ApplyFont();
    if (!placement.hint.empty()) SetHint(Translate(placement.hint));
}

// A second call does nothing, because parent_ and hwnd_ are already null; that lets derived
// destructors call it before ~Window does. hwnd_ is cleared and the binding removed before
// DestroyWindow, so messages sent during destruction no longer find the object.
void Window::DestroyHandle() noexcept {
    if (parent_) {
        parent_->RemoveChild(this);
        parent_ = nullptr;
    }
    for (Window* child : children_) child->parent_ = nullptr;
    children_.clear();
    if (!hwnd_) return;
    HWND hwnd = hwnd_;
    hwnd_ = nullptr;
    // Destroying a parent also destroys its native child windows, so a child object that outlives
    // its parent can hold a handle that is already gone.
    if (IsWindow(hwnd)) {
        RemovePropW(hwnd, kOwnProperty);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
}

void Window::AddChild(Window* child) { children_.push_back(child); }

void Window::RemoveChild(Window* child) noexcept {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

int Window::Left() const { return BoundsRect().left; }
int Window::Top() const { return BoundsRect().top; }
int Window::Width() const {
    const RECT r = BoundsRect();
    return r.right - r.left;
}
int Window::Height() const {
    const RECT r = BoundsRect();
    return r.bottom - r.top;
}

RECT Window::BoundsRect() const {
    RECT r{};
    if (!hwnd_) return r;
    GetWindowRect(hwnd_, &r);
    HWND parent = GetParent(hwnd_);
    // For a window without WS_CHILD, GetParent can return the owner, so the style decides; such a
    // window keeps screen coordinates.
    if (parent && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void Window::SetBounds(int left, int top, int width, int height) {
    if (!hwnd_) return;
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    RememberAnchorDistances();
}

SIZE Window::ClientSize() const {
    RECT r{};
    if (hwnd_) GetClientRect(hwnd_, &r);
    return SIZE{r.right, r.bottom};
}

bool Window::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }
void Window::SetVisible(bool visible) {
    if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}
bool Window::Enabled() const { return hwnd_ && IsWindowEnabled(hwnd_); }
void Window::SetEnabled(bool enabled) {
    if (hwnd_) EnableWindow(hwnd_, enabled);
}

std::wstring Window::Text() const {
    if (!hwnd_) return {};
    // One extra character holds the terminator. The reported length may exceed the real one, so
    // the text is cut to the count actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Window::SetText(const std::wstring& text) {
    if (hwnd_) SetWindowTextW(hwnd_, text.c_str());
}

void Window::SetFocus() {
    if (hwnd_) ::SetFocus(hwnd_);
}
bool Window::Focused() const { return hwnd_ && GetFocus() == hwnd_; }

void Window::SetAnchors(unsigned anchors) {
    anchors_ = anchors;
    RememberAnchorDistances();
}

void Window::SetHint(const std::wstring& hint) {
    hint_ = hint;
    RegisterHint();
}

void Window::SetShowHint(bool show) {
    if (show == showHint_) return;
    showHint_ = show;
    RegisterHint();
}

// Offers the part before the bar: "Save|Saves the file" gives "Save", and a hint without a bar is
// used whole. Turning hints off passes an empty text, which removes the tooltip. A form registers
// none for itself.
void Window::RegisterHint() {
    Form* form = OwnerForm();
    if (form && hwnd_ && form != this)
        form->SetToolTip(hwnd_, showHint_ ? hint_.substr(0, hint_.find(L'|')) : std::wstring());
}

void Window::SetFont(const FontSpec& spec) {
    fontSpec_ = spec;
    ownFont_ = true;
    ApplyFont();
}

HFONT Window::FontHandle() const noexcept {
    if (font_) return font_.Get();
    return parent_ ? parent_->FontHandle() : nullptr;
}

// Makes a font only for a window with its own font or without a parent; others send the handle
// that FontHandle finds further up. The walk down stops at children with their own font, as
// nothing below them uses this one.
void Window::ApplyFont() {
    w32::Font old = std::move(font_);
    if (ownFont_ || !parent_) font_ = MakeFont(fontSpec_, dpi_);
    if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
    for (Window* child : children_)
        if (!child->ownFont_) child->ApplyFont();
    // `old` is deleted only now, after every window that used it has the new font.
}

std::wstring Window::Translate(const std::wstring& text) const {
    if (text.empty()) return text;
    const Window* w = this;
    while (w->parent_) w = w->parent_;
    return w->textDomain_.empty() ? _(text) : i18n::DGettext(w->textDomain_, text);
}

// With a parent client width of 400 and a right edge at 390, rightGap_ becomes 10. ApplyAnchors
// reads these gaps but never changes them, so a child squeezed to zero width gets its size back
// when the parent grows again.
void Window::RememberAnchorDistances() {
    if (!parent_ || !hwnd_) return;
    const SIZE area = parent_->ClientSize();
    const RECT r = BoundsRect();
    rightGap_ = area.cx - r.right;
    bottomGap_ = area.cy - r.bottom;
}

// Example: left 10, width 380, right gap 10, and the area grows from 400 to 500. Anchored left and
// right, the width becomes 500 - 10 - 10 = 480; anchored right only, left becomes 500 - 380 - 10 =
// 110. Without akRight the horizontal place stays; the vertical axis works alike.
void Window::ApplyAnchors(const RECT& area) {
    RECT r = BoundsRect();
    int left = r.left, top = r.top, width = r.right - r.left, height = r.bottom - r.top;
    const int areaW = area.right - area.left, areaH = area.bottom - area.top;
    if (anchors_ & akRight) {
        if (anchors_ & akLeft)
            width = std::max(0, areaW - left - rightGap_);
        else
            left = areaW - width - rightGap_;
    }
    if (anchors_ & akBottom) {
        if (anchors_ & akTop)
            height = std::max(0, areaH - top - bottomGap_);
        else
            top = areaH - height - bottomGap_;
    }
    if (left != r.left || top != r.top || width != r.right - r.left || height != r.bottom - r.top)
        SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::Realign() {
    // SetWindowPos below sends messages at once, which may lead back here; realigning_ stops that
    // nesting.
    if (!hwnd_ || realigning_ || rescaleDepth > 0) return;
    realigning_ = true;
    RECT client{};
    GetClientRect(hwnd_, &client);
    RECT area = client;
    // Each aligned child takes a strip off what is left, so creation order matters. In a 400 x 300
    // client, a Top child 30 high gets 400 x 30, a following Left child 100 wide gets 100 x 270,
    // and a Client child the remaining 300 x 270.
    for (Window* child : children_) {
        // Tests the child's own style bit, since IsWindowVisible would also be false while a
        // parent is still hidden.
        if (child->align_ == Align::None || !(GetWindowLongW(child->hwnd_, GWL_STYLE) & WS_VISIBLE)) continue;
        const int w = child->Width(), h = child->Height();
        RECT r = area;
        switch (child->align_) {
            case Align::Top:
                r.bottom = r.top + h;
                area.top = r.bottom;
                break;
            case Align::Bottom:
                r.top = r.bottom - h;
                area.bottom = r.top;
                break;
            case Align::Left:
                r.right = r.left + w;
                area.left = r.right;
                break;
            case Align::Right:
                r.left = r.right - w;
                area.right = r.left;
                break;
            default:
                // Client uses up the area, so an aligned child after it has no height left to
                // fill.
                area.bottom = area.top;
                break;
        }
        SetWindowPos(child->hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Anchored children are measured against the whole client area, as their gaps were, and not
    // against what the aligned ones left over.
    for (Window* child : children_)
        if (child->align_ == Align::None) child->ApplyAnchors(client);
    realigning_ = false;
}

// Scales from the current rectangles, rounding to nearest: from 96 to 144 DPI, left 20 becomes 30
// and width 75 becomes 113. SetWindowPos is called directly because SetBounds would measure the
// gaps anew and overwrite the scaled ones. DpiChanged runs after the child's own subtree is done,
// but Realign still does nothing at that point.
void Window::RescaleChildren(int oldDpi, int newDpi) {
    ++rescaleDepth;
    for (Window* child : children_) {
        const RECT r = child->BoundsRect();
        child->dpi_ = newDpi;
        child->rightGap_ = MulDiv(child->rightGap_, newDpi, oldDpi);
        child->bottomGap_ = MulDiv(child->bottomGap_, newDpi, oldDpi);
        SetWindowPos(child->hwnd_, nullptr, MulDiv(r.left, newDpi, oldDpi), MulDiv(r.top, newDpi, oldDpi),
                     MulDiv(r.right - r.left, newDpi, oldDpi), MulDiv(r.bottom - r.top, newDpi, oldDpi),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        child->RescaleChildren(oldDpi, newDpi);
        child->DpiChanged(oldDpi, newDpi);
    }
    --rescaleDepth;
}

void Window::DpiChanged(int, int) {}

bool Window::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
bool Window::HandleReflected(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool Window::Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    HWND target = ReflectTarget(msg, wp, lp);
    if (msg == WM_MEASUREITEM) {
        const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lp);
        // WM_MEASUREITEM carries no window handle, only the control's ID, so the child is looked
        // up by it.
        if (item->CtlType != ODT_MENU) target = GetDlgItem(hwnd_, static_cast<int>(item->CtlID));
    }
    // Only direct children qualify; anything else falls through to this window's own handling.
    if (!target || target == hwnd_ || GetParent(target) != hwnd_) return false;
    Window* child = FromHandle(target);
    return child && child->HandleReflected(msg, wp, lp, result);
}

bool Window::Dispatch(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (Reflect(msg, wp, lp, result)) return true;
    if (HandleMessage(msg, wp, lp, result)) return true;
    switch (msg) {
        case WM_SIZE:
            Realign();
            // Returning false after the layout leaves WM_SIZE open to further processing by the
            // caller.
            return false;
        // Windows also sends WM_CTLCOLORSTATIC for read-only and disabled edit controls, so those
        // get the face colours. The brush belongs to the form and must not be deleted by the
        // receiver.
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG: {
            Form* form = OwnerForm();
            if (!form) return false;
            HDC dc = reinterpret_cast<HDC>(wp);
            SetTextColor(dc, CurrentPalette().faceText);
            SetBkColor(dc, CurrentPalette().face);
            result = reinterpret_cast<LRESULT>(form->FaceBrush());
            return true;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX: {
            Form* form = OwnerForm();
            if (!form) return false;
            HDC dc = reinterpret_cast<HDC>(wp);
            SetTextColor(dc, CurrentPalette().windowText);
            SetBkColor(dc, CurrentPalette().window);
            result = reinterpret_cast<LRESULT>(form->WindowBrush());
            return true;
        }
        case WM_NOTIFY:
            // Also the headers of list views, which notify their list view (a window of ours).
            return CustomDrawInDarkStyle(*reinterpret_cast<NMHDR*>(lp), result);
        default:
            return false;
    }
}

bool Window::HandlePaintMessage(UINT msg, WPARAM wp, LRESULT& result, const std::function<void(HDC)>& paint) {
    switch (msg) {
        case WM_ERASEBKGND:
            // A non-zero result says the background is done, which avoids a flash before `paint`
            // covers it.
            result = 1;
            return true;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint also validates the update region; without it Windows would keep sending
            // WM_PAINT. WM_PRINTCLIENT brings its own DC in wParam and needs no such pair.
            HDC dc = BeginPaint(Handle(), &ps);
            paint(dc);
            EndPaint(Handle(), &ps);
            return true;
        }
        case WM_PRINTCLIENT:
            paint(reinterpret_cast<HDC>(wp));
            return true;
        default:
            return false;
    }
}

}  // namespace ui
