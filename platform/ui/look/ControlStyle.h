#pragma once
// The one place that answers "which colours does this kind of control draw with in the style in
// use", and that gives the windows of the system's classes (list and tree views, progress bars,
// tooltips, check boxes, combo boxes...) those colours, where Windows lets them be set.
#include <windows.h>

namespace ui {

enum class ControlKind {
    Face,         // forms, panels, labels, group-box captions, check boxes and radio buttons
    Input,        // edits, list and combo boxes, list and tree views
    Button,       // a push button at rest
    ButtonHot,    // under the mouse
    ButtonDown,   // pressed
    Header,       // the column headers of a list view
    Tab,          // a tab that is not selected
    TabSelected,
    Status,       // status bars
    Hint,         // tooltips and hint windows
};

struct ControlColors {
    COLORREF text;
    COLORREF back;
    COLORREF border;
};

// The colours of `kind` in the style in use; a disabled control's text is dimmed but readable.
ControlColors ColorsOf(ControlKind kind, bool enabled = true);

// Gives one window of a system class the colours (and the theme) of the style in use; other
// windows are left alone. Controls call it when they are made.
void ApplyStyleToControl(HWND control);
// The same for a top-level window, its title bar and all its children; called when the style
// changes while windows exist.
void ApplyStyleToWindow(HWND window);
// A dark title bar in the dark style where Windows offers it (Windows 10 1809 and later); the
// request is made through an entry looked up at run time, so older Windows still start.
void ApplyTitleBarStyle(HWND window);

// What colour messages cannot reach, from the custom-draw notifications a control sends to its
// parent: the column headers of list views are drawn here, and the selected items of trees and
// lists keep the selection's colours when the control has not the focus. False for any other notification and in
// the light style.
bool CustomDrawInDarkStyle(NMHDR& notification, LRESULT& result);

// An accent colour (a green path, a red warning) as it can be read on `back`: unchanged when it
// stands out enough (a contrast of `minContrast`, 4.5:1 for text), else blended towards white or
// black until it does.
COLORREF ReadableOn(COLORREF accent, COLORREF back, double minContrast = 4.5);

// A glyph's colour (a pixel of an image list's picture) in the dark style. The pictures are made
// for a light face, where their dark and middle colours vanish on the dark one. Where a colour
// borders the face, an enabled glyph's is lifted until it reads at 3:1 on the lightest face a
// button shows (pressed); a disabled glyph turns grey and half way to the face, yet still reads
// at 3:1 on it. A colour inside the picture (the mark on a warning sign, the lines on a sheet)
// or the ground such a mark is read on keeps its contrast to what surrounds it: unchanged when
// enabled, grey and dimmed when disabled.
COLORREF DarkStyleGlyphColor(COLORREF color, bool enabled, bool bordersFace);

// A button with an arrow up or down (a drop-down or up-down button) in the colours of the style
// in use: its face and border, and a triangle in its text colour.
void DrawArrowButton(HDC dc, const RECT& rect, bool up, bool enabled, bool pressed);

void FillColor(HDC dc, const RECT& rect, COLORREF color);
void FrameColor(HDC dc, const RECT& rect, COLORREF color);

}  // namespace ui
