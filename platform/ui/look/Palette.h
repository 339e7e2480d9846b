#pragma once
// The colours of the light and the dark style. Forms paint their background and answer the
// controls' colour requests from the palette in use; owner-drawn controls read it too.
#include <windows.h>

namespace ui {

struct Palette {
    COLORREF window;         // background of edits, lists, trees
    COLORREF windowText;
    COLORREF face;           // background of forms, panels, buttons
    COLORREF faceText;
    COLORREF grayText;       // disabled text, still readable on face and window
    COLORREF highlight;      // selection and focus, behind their text
    COLORREF highlightText;
    COLORREF border;
    COLORREF hot;            // face of a control under the mouse
    COLORREF pressed;        // face of a pressed control
    COLORREF defaultFrame;   // frame of the default or focused push button
};

const Palette& LightPalette();
const Palette& DarkPalette();

// The style in use for every form; set once at start-up from the suite's style setting.
void SetDarkStyle(bool dark);
bool IsDarkStyle();
const Palette& CurrentPalette();

}  // namespace ui
