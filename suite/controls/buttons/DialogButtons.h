#pragma once
// The OK and Cancel buttons every dialog of the suite ends with: owner-drawn, glyph left, OK the
// default button with the list's picture 0, Cancel the cancel button with picture 1.
#include <string>

#include "platform/ui/controls/Images.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"

void CreateOkCancel(ui::Window& parent, TNxButton& ok, TNxButton& cancel, const ui::ImageList& glyphs,
                    ui::Bounds okBounds, ui::Bounds cancelBounds, unsigned anchors,
                    const std::wstring& okCaption = L"OK");
