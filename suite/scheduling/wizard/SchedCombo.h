#pragma once
// The owner-drawn lists of the scheduling dialogs: each item drawn as a blank and its text, grey
// in a disabled box, on the highlight colour when selected in the open list, in the colours of
// the active style.
#include <windows.h>

#include "platform/ui/controls/StdControls.h"

void DrawBlankPrefixedItem(const ui::ComboBox& combo, const DRAWITEMSTRUCT& item);

// Makes `combo` owner-drawn in that way.
void UseBlankPrefixedItems(ui::ComboBox& combo);
