#pragma once
// Auto-completion for an editable combo box: a typed character that makes the field the start
// of an entry fills in the rest of that entry, selected, so typing on replaces it.
#include "platform/ui/controls/StdControls.h"

// Call again after the combo box's window was made anew (a change of its style).
void EnableComboAutoComplete(ui::ComboBox& combo);
