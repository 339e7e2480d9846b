#pragma once
// F11 in forms with labelled fields: the focused control's hint or, for a labelled field without
// one, its label, shown in the suite's box of the custom kind.
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/ui/controls/StdControls.h"

using TLabelledField = std::pair<const ui::Window*, const ui::Label*>;

// The focused control's hint; for one of `fields` without a hint, its label's text.
std::wstring FocusedFieldDescription(std::initializer_list<TLabelledField> fields);
// Shows FocusedFieldDescription when it is not empty.
void ShowFocusedFieldDescription(std::initializer_list<TLabelledField> fields);
