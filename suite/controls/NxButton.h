#pragma once
// The suite's owner-drawn push button: a glyph from a glyph list beside the caption, drawn in
// the classic look, with the native visual style, or in the suite's dark style.
//
// This holds the button's properties and its drawing for a draw request; the window part (the
// owner-draw button control, its reflected draw requests, double clicks as presses and
// default-button tracking) joins it on the form layer's control base.
#include <windows.h>

#include <functional>
#include <string>

#include "suite/controls/ButtonDraw.h"

// How buttons are drawn: the dark style's palette, the native visual style, or classic frames.
enum class TButtonPaintMode { Classic, Themed, Styled };
// Styled while the dark style is active, Themed while visual styles are on, else Classic.
TButtonPaintMode CurrentButtonPaintMode();

class TNxButton {
public:
    std::wstring Caption;
    const TGlyphList* Images = nullptr;  // not owned
    int ImageIndex = -1;
    bool Default = false;
    bool WordWrap = false;
    bool RightToLeft = false;
    HFONT Font = nullptr;  // nullptr: the DC's font
    // The active default button (the dialog manager's BM_SETSTYLE with BS_DEFPUSHBUTTON).
    bool IsFocused = false;
    // Repaints the button; set by the window that shows it.
    std::function<void()> OnInvalidate;

    TButtonLayout Layout() const { return layout_; }
    int Margin() const { return margin_; }
    int Spacing() const { return spacing_; }
    void SetLayout(TButtonLayout value);
    // Values below -1 are ignored.
    void SetMargin(int value);
    void SetSpacing(int value);
    void SetButtonStyle(bool isDefault);

    // A draw request: `itemState` holds ODS_SELECTED (down), ODS_FOCUS and ODS_DISABLED.
    void DrawItem(HDC dc, const RECT& rect, UINT itemState, TButtonPaintMode mode);
    // The dark style's drawing over the whole client rectangle.
    void DrawStyled(HDC dc, const RECT& client, bool pressed, bool mouseInControl, bool focused, bool enabled);

private:
    void Repaint() {
        if (OnInvalidate) OnInvalidate();
    }
    UINT TextFlags() const;
    void DrawClassic(HDC dc, const RECT& client, bool down, bool disabled);
    void DrawThemed(HDC dc, const RECT& client, bool down, bool disabled);

    TButtonDraw draw_;
    TButtonLayout layout_ = blGlyphTop;
    int spacing_ = 4;
    int margin_ = -1;
};
