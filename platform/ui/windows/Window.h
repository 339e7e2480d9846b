#pragma once
// The base of every form and control: an object that owns one HWND. `this` is bound once, when
// the window is made, in its user data and cleared before the window is destroyed. Children
// keep their position at 96 DPI through align and anchors; notifications that Windows sends to
// a parent (WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM, WM_MEASUREITEM) are reflected to
// the child's own object.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/look/Font.h"
#include "platform/win32/Handles.h"

namespace ui {

class Form;
class Window;

LRESULT CALLBACK WindowProcOfOwnClass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK WindowProcOfControl(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR);

// A rectangle in pixels at 96 DPI (left, top, width, height).
struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
constexpr unsigned kDefaultAnchors = akLeft | akTop;

enum class Align { None, Top, Bottom, Left, Right, Client };

// The fields every control's creation struct shares (each struct repeats them by name).
struct Placement {
    Bounds bounds{};
    unsigned anchors = kDefaultAnchors;
    Align align = Align::None;
    std::wstring hint{};  // "short|long": short is the tooltip, the whole is the F11 description
    bool visible = true;
    bool enabled = true;
    bool tabStop = false;
};

template <typename Params>
Placement PlacementOf(const Params& p) {
    return Placement{p.bounds, p.anchors, p.align, p.hint, p.visible, p.enabled, p.tabStop};
}

class Window {
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND Handle() const noexcept { return hwnd_; }
    Window* Parent() const noexcept { return parent_; }
    // The form this window belongs to (itself for a form).
    Form* OwnerForm() noexcept;

    // The window behind `hwnd` when it is one of ours, else nullptr.
    static Window* FromHandle(HWND hwnd) noexcept;

    // The DPI the window is laid out for, and a 96-DPI value scaled to it.
    int Dpi() const noexcept { return dpi_; }
    int Scale(int value96) const noexcept { return MulDiv(value96, dpi_, 96); }

    // Position relative to the parent's client area, in pixels at the current DPI.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    RECT BoundsRect() const;
    // Moves the window; the anchor distances are taken from the new place.
    void SetBounds(int left, int top, int width, int height);
    SIZE ClientSize() const;

    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    std::wstring Text() const;
    void SetText(const std::wstring& text);
    void SetFocus();
    bool Focused() const;

    unsigned Anchors() const noexcept { return anchors_; }
    void SetAnchors(unsigned anchors);
    Align GetAlign() const noexcept { return align_; }

    // The hint: the part before "|" is shown as tooltip, the whole is the F11 description.
    const std::wstring& Hint() const noexcept { return hint_; }
    void SetHint(const std::wstring& hint);
    // Whether the tooltip is offered; the F11 description does not depend on it.
    bool ShowHint() const noexcept { return showHint_; }
    void SetShowHint(bool show);

    // The font: inherited from the parent unless set; sizes are in points, scaled to the DPI.
    const FontSpec& Font() const noexcept { return fontSpec_; }
    void SetFont(const FontSpec& spec);
    HFONT FontHandle() const noexcept;

    const std::vector<Window*>& Children() const noexcept { return children_; }

    // Text translated in the form's text domain (used for the texts a window is made with).
    std::wstring Translate(const std::wstring& text) const;

    // Lays out the children again: aligned ones first (in creation order), then the anchored.
    void Realign();

protected:
    Window() = default;

    // Binds `hwnd` to this object (user data) and takes the parent's DPI and font.
    void Attach(HWND hwnd, Window* parent, const Placement& placement);
    // Clears the binding and destroys the window; derived destructors call it first.
    void DestroyHandle() noexcept;

    // Messages for this window; return true when handled (result in `result`).
    virtual bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // Notifications the parent received about this window.
    virtual bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // Called after the DPI of the form changed and the window was rescaled.
    virtual void DpiChanged(int oldDpi, int newDpi);

    // For windows that paint all of themselves: WM_ERASEBKGND erases nothing, and WM_PAINT and
    // WM_PRINTCLIENT call `paint` with the DC to draw on. False for any other message.
    bool HandlePaintMessage(UINT msg, WPARAM wp, LRESULT& result, const std::function<void(HDC)>& paint);
    // The shared procedure body: reflection to children, then HandleMessage.
    bool Dispatch(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // Rescales this window's children (positions, anchor distances, fonts) to `newDpi`.
    void RescaleChildren(int oldDpi, int newDpi);
    void SetDpi(int dpi) noexcept { dpi_ = dpi; }
    void ApplyFont();
    // Translation domain of a form's texts; empty uses the default domain.
    std::wstring textDomain_{};

private:
    friend LRESULT CALLBACK WindowProcOfOwnClass(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK WindowProcOfControl(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

    void AddChild(Window* child);
    void RemoveChild(Window* child) noexcept;
    void RememberAnchorDistances();
    void ApplyAnchors(const RECT& area);
    bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    void RegisterHint();

    HWND hwnd_ = nullptr;
    Window* parent_ = nullptr;
    std::vector<Window*> children_;
    int dpi_ = 96;
    unsigned anchors_ = kDefaultAnchors;
    Align align_ = Align::None;
    int rightGap_ = 0;
    int bottomGap_ = 0;
    std::wstring hint_{};
    bool showHint_ = true;
    FontSpec fontSpec_{};
    bool ownFont_ = false;
    w32::Font font_;  // set when ownFont_ or for a form
    bool realigning_ = false;
};

}  // namespace ui
