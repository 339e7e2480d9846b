#pragma once
// The suite's owner-drawn push button: a glyph from an image list beside the caption, drawn in
// the classic look, with the native visual style, or in the suite's dark style. The dialog
// manager's default-button changes (BM_SETSTYLE) are recorded instead of changing the style,
// and a double click presses the button a second time.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "suite/controls/buttons/ButtonDraw.h"

// How buttons are drawn: the dark style's palette, the native visual style, or classic frames.
enum class TButtonPaintMode { Classic, Themed, Styled };
// Styled while the dark style is active, Themed while visual styles are on, else Classic.
TButtonPaintMode CurrentButtonPaintMode();

struct NxButtonParams {
    ui::Bounds bounds{};
    unsigned anchors = ui::kDefaultAnchors;
    ui::Align align = ui::Align::None;
    std::wstring hint{};
    bool visible = true;
    bool enabled = true;
    bool tabStop = true;
    std::wstring caption{};
    int modalResult = 0;
    bool isDefault = false;
    bool isCancel = false;
    bool wordWrap = false;
    TButtonLayout layout = blGlyphTop;
    int margin = -1;
    int spacing = 4;
    const ui::ImageList* images = nullptr;  // not owned
    int imageIndex = -1;
};

#ifdef SUITE_TEST_SEAMS
// The window property on which a drawn button of a test build keeps how many pixels its caption
// ran into its frame or past it, plus one (a button not drawn yet has none); read by the tests'
// window inspector.
inline constexpr wchar_t kCaptionOverflowProperty[] = L"SuiteCaptionOverflow";
#endif

class TNxButton : public ui::Button {
public:
    TNxButton() = default;
    TNxButton(ui::Window& parent, const NxButtonParams& params) { Create(parent, params); }
    ~TNxButton() override { DestroyHandle(); }
    void Create(ui::Window& parent, const NxButtonParams& params);

    // The caption drawn (the window text once the button has a window).
    std::wstring Caption;
    const ui::ImageList* Images = nullptr;  // not owned
    int ImageIndex = -1;
    bool WordWrap = false;
    bool RightToLeft = false;
    // The active default button (the dialog manager's BM_SETSTYLE with BS_DEFPUSHBUTTON).
    bool IsFocused = false;

    // The narrowest width at which the caption, beside its glyph, stays clear of the frame with a
    // little air (the caption measured with the button's font, as drawn). Rows whose captions
    // are translated grow their buttons to it.
    int FitWidth() const;

    TButtonLayout Layout() const { return layout_; }
    int Margin() const { return margin_; }
    int Spacing() const { return spacing_; }
    void SetLayout(TButtonLayout value);
    // Values below -1 are ignored.
    void SetMargin(int value);
    void SetSpacing(int value);
    void SetButtonStyle(bool isDefault);
    void SetImages(const ui::ImageList* images, int index);
    void SetDefault(bool isDefault) override;

    // A draw request: `itemState` holds ODS_SELECTED (down), ODS_FOCUS and ODS_DISABLED.
    void DrawItem(HDC dc, const RECT& rect, UINT itemState, TButtonPaintMode mode, HFONT font = nullptr);
    // The dark style's drawing over the whole client rectangle.
    void DrawStyled(HDC dc, const RECT& client, bool pressed, bool mouseInControl, bool focused, bool enabled);

    // Repaints the button (tests count the calls of a button without a window).
    std::function<void()> OnInvalidate;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void Repaint();
    UINT TextFlags() const;
    void DrawClassic(HDC dc, const RECT& client, bool down, bool disabled);
    void DrawThemed(HDC dc, const RECT& client, bool down, bool disabled);

    TButtonDraw draw_;
    TButtonLayout layout_ = blGlyphTop;
    int spacing_ = 4;
    int margin_ = -1;
    bool mouseInControl_ = false;
};
