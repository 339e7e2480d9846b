#pragma once
// For system controls that take no colours from anyone (the date and time picker, up-down
// arrows): in the dark style they still paint themselves as in the light one, into memory, and
// what they painted is turned into the dark palette's shades before it reaches the screen: the
// light background becomes the dark one and black the dark style's text, greys in between in
// proportion. Coloured pixels (a selected field) and the greys inside their area stay as they
// are: they are readable already.
#include <windows.h>

namespace ui {

// Has `control` painted so while the dark style is in use (`input`: an
// input field, else a button face); in the light style the control paints itself unchanged.
void RepaintDarkWhileDarkStyle(HWND control, bool input);

enum class FieldKind {
    Edit,   // its read-only state shows the face colour
    List,   // a list box, list view or tree view
    Combo,  // draws its edge inside its client area
};

// Has the sunken edge of a field drawn in the dark style's border and field colours while that
// style is in use, not in the system's white and grey.
void DrawEdgeDarkWhileDarkStyle(HWND control, FieldKind kind);

}  // namespace ui
