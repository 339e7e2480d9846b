#pragma once
// A row of drawn buttons side by side whose captions, once translated, may need more than their
// designed widths beside their glyphs: each button grows to its caption, never below its design,
// and the row keeps its order and its gaps.
#include <initializer_list>

#include "suite/controls/buttons/NxButton.h"

struct TRowButton {
    TNxButton* button;
    int width;  // the designed width, scaled to the button's DPI
};

// Where the row is held: its left end stays and it grows to the right, or its right end stays
// and it grows to the left.
enum class TRowEdge { Left, Right };

// The width the shown buttons of the row need, `gap` apart.
int ButtonRowWidth(std::initializer_list<TRowButton> row, int gap);

// Lays the shown buttons out from `edge` (left to right as listed), each max(its designed width,
// its FitWidth()), `gap` apart.
void PlaceButtonRow(std::initializer_list<TRowButton> row, int edge, TRowEdge held, int gap);
