#pragma once
// A one-line field that holds a path: when the path is longer than the field, its end shows,
// where the file name is, not its start.
#include <string>

#include "platform/ui/controls/StdControls.h"

namespace ui {

void SetPathText(Edit& field, const std::wstring& path);

}  // namespace ui
