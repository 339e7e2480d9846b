#pragma once
// The suite's speed button: a window-less button with a glyph beside its caption, a down state,
// exclusive groups and a flat look that shows its frame only while the mouse is over it.
//
// Mouse, enter/leave and accelerator events arrive as calls from the window that hosts the
// button (its parent); the button draws itself into the parent's DC with Paint.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "suite/controls/ButtonDraw.h"
#include "suite/controls/NxButton.h"

class TNxSpeedButton;

// An action speed buttons can follow: checked state, group and image. A button follows a change
// of the action only while it agreed with the action before it (the action link's rule).
class TSpeedButtonAction {
public:
    TSpeedButtonAction() = default;
    ~TSpeedButtonAction();
    TSpeedButtonAction(const TSpeedButtonAction&) = delete;
    TSpeedButtonAction& operator=(const TSpeedButtonAction&) = delete;

    std::function<void()> OnExecute;
    bool Checked() const { return checked_; }
    int GroupIndex() const { return groupIndex_; }
    int ImageIndex() const { return imageIndex_; }
    void SetChecked(bool value);
    void SetGroupIndex(int value);
    void SetImageIndex(int value);
    void Execute() {
        if (OnExecute) OnExecute();
    }

private:
    friend class TNxSpeedButton;
    std::vector<TNxSpeedButton*> clients_;
    bool checked_ = false;
    int groupIndex_ = 0;
    int imageIndex_ = -1;
};

// The parent's side: the window-less controls it holds, and whether it is showing.
class TSpeedButtonParent {
public:
    std::vector<TNxSpeedButton*> Controls;
    bool Showing = true;
};

class TNxSpeedButton {
public:
    explicit TNxSpeedButton(TSpeedButtonParent* parent = nullptr);
    ~TNxSpeedButton();
    TNxSpeedButton(const TNxSpeedButton&) = delete;
    TNxSpeedButton& operator=(const TNxSpeedButton&) = delete;

    int Width = 23, Height = 22;
    bool Visible = true;
    HFONT Font = nullptr;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    // Repaints the button's area of the parent.
    std::function<void()> OnInvalidate;
    // Whether the control under the mouse cursor is this button (the parent answers).
    std::function<bool()> CursorOverButton;

    int GroupIndex() const { return groupIndex_; }
    bool Down() const { return down_; }
    bool AllowAllUp() const { return allowAllUp_; }
    bool Flat() const { return flat_; }
    bool Transparent() const { return transparent_; }
    bool Enabled() const { return enabled_; }
    bool MouseInControl() const { return mouseInControl_; }
    TButtonState State() const { return state_; }
    TButtonLayout Layout() const { return layout_; }
    int Margin() const { return margin_; }
    int Spacing() const { return spacing_; }
    const std::wstring& Caption() const { return caption_; }
    int ImageIndex() const { return imageIndex_; }
    TSpeedButtonAction* Action() const { return action_; }

    void SetGroupIndex(int value);
    void SetDown(bool value);
    void SetAllowAllUp(bool value);
    void SetFlat(bool value);
    void SetTransparent(bool value);
    void SetEnabled(bool value);
    void SetLayout(TButtonLayout value);
    void SetMargin(int value);  // values below -1 are ignored
    void SetSpacing(int value);
    void SetCaption(const std::wstring& value);
    void SetImages(const TGlyphList* value);
    void SetImageIndex(int value);
    // Follows `action` (not owned); nullptr ends the link.
    void SetAction(TSpeedButtonAction* action);
    // The list was freed: no glyph from now on.
    void ImagesFreed();

    // Left mouse button events in the button's own coordinates.
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);
    void DoubleClick(int x, int y);
    void MouseEnter();
    void MouseLeave();
    // An accelerator key; true when it was this button's and it clicked.
    bool DialogChar(wchar_t key);
    void Click();

    // Draws the button into `dc` at `rect` (its place on the parent).
    void Paint(HDC dc, const RECT& rect, TButtonPaintMode mode);

private:
    void Repaint() {
        if (OnInvalidate) OnInvalidate();
    }
    bool Inside(int x, int y) const { return x >= 0 && x < Width && y >= 0 && y <= Height; }
    void UpdateExclusive();
    void ButtonPressed(int groupIndex, TNxSpeedButton* sender);
    void UpdateTracking();
    friend class TSpeedButtonAction;
    // The action link: each applies only while the button agrees with the action's old value.
    void LinkSetChecked(bool value);
    void LinkSetGroupIndex(int value);
    void LinkSetImageIndex(int value);
    RECT PaintClassic(HDC dc, RECT r, POINT& offset);
    RECT PaintThemed(HDC dc, const RECT& r, bool pressed, POINT& offset);
    RECT PaintStyled(HDC dc, const RECT& r, bool pressed);

    TSpeedButtonParent* parent_;
    TSpeedButtonAction* action_ = nullptr;
    const TGlyphList* images_ = nullptr;
    int imageIndex_ = -1;
    int groupIndex_ = 0;
    bool down_ = false;
    bool dragging_ = false;
    bool allowAllUp_ = false;
    TButtonLayout layout_ = blGlyphTop;
    int spacing_ = 4;
    bool transparent_ = true;
    int margin_ = -1;
    bool flat_ = false;
    bool mouseInControl_ = false;
    bool enabled_ = true;
    std::wstring caption_;
    TButtonState state_ = bsUp;
    TButtonDraw draw_;
};
