#pragma once
// The suite's speed button: a button with a glyph beside its caption, a down state, exclusive
// groups and a flat look that shows its frame only while the mouse is over it. It never takes
// the focus: a small child window that paints the parent's face behind itself when transparent.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/Images.h"
#include "platform/ui/windows/Control.h"
#include "suite/controls/buttons/ButtonDraw.h"
#include "suite/controls/buttons/NxButton.h"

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

struct NxSpeedButtonParams {
    ui::Bounds bounds{0, 0, 23, 22};
    unsigned anchors = ui::kDefaultAnchors;
    ui::Align align = ui::Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    std::wstring caption{};
    int groupIndex = 0;
    bool down = false;
    bool allowAllUp = false;
    bool flat = false;
    bool transparent = true;
    TButtonLayout layout = blGlyphTop;
    int margin = -1;
    int spacing = 4;
    const ui::ImageList* images = nullptr;  // not owned
    int imageIndex = -1;
};

class TNxSpeedButton : public ui::Control {
public:
    TNxSpeedButton() = default;
    TNxSpeedButton(ui::Window& parent, const NxSpeedButtonParams& params) { Create(parent, params); }
    ~TNxSpeedButton() override;
    void Create(ui::Window& parent, const NxSpeedButtonParams& params);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

    int GroupIndex() const { return groupIndex_; }
    bool Down() const { return down_; }
    bool AllowAllUp() const { return allowAllUp_; }
    bool Flat() const { return flat_; }
    bool Transparent() const { return transparent_; }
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
    void SetLayout(TButtonLayout value);
    void SetMargin(int value);  // values below -1 are ignored
    void SetSpacing(int value);
    void SetCaption(const std::wstring& value);
    void SetImages(const ui::ImageList* value);
    void SetImageIndex(int value);
    // Follows `action` (not owned); nullptr ends the link.
    void SetAction(TSpeedButtonAction* action);
    // The list was freed: no glyph from now on.
    void ImagesFreed();

    // Left mouse button events in the button's own coordinates (the window's messages call them).
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);
    void DoubleClick(int x, int y);
    void MouseEnter();
    void MouseLeave();
    // An accelerator key; true when it was this button's and it clicked.
    bool DialogChar(wchar_t key);
    void Click();

    // Draws the button into `dc` at `rect`.
    void Paint(HDC dc, const RECT& rect, TButtonPaintMode mode);

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void Repaint();
    bool Inside(int x, int y) const { return x >= 0 && x < Width() && y >= 0 && y <= Height(); }
    void PaintWindow(HDC dc);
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

    TSpeedButtonAction* action_ = nullptr;
    const ui::ImageList* images_ = nullptr;
    int imageIndex_ = -1;
    int groupIndex_ = 0;
    bool down_ = false;
    bool dragging_ = false;
    bool releasing_ = false;  // our own release of the capture at the button's release
    bool allowAllUp_ = false;
    TButtonLayout layout_ = blGlyphTop;
    int spacing_ = 4;
    bool transparent_ = true;
    int margin_ = -1;
    bool flat_ = false;
    bool mouseInControl_ = false;
    std::wstring caption_;
    TButtonState state_ = bsUp;
    TButtonDraw draw_;
};
