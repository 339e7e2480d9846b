/*
 * Creates a dialog's two closing buttons with their results and keyboard roles. Both keep a
 * pointer to the one glyph list, so it must outlive them; OK's caption comes from the caller,
 * Cancel's is fixed here.
 */
#include "suite/controls/buttons/DialogButtons.h"

void CreateOkCancel(ui::Window& parent, TNxButton& ok, TNxButton& cancel, const ui::ImageList& glyphs,
                    ui::Bounds okBounds, ui::Bounds cancelBounds, unsigned anchors, const std::wstring& okCaption) {
    ok.Create(parent, {.bounds = okBounds, .anchors = anchors, .caption = okCaption, .modalResult = ui::mrOk,
                       .isDefault = true, .layout = blGlyphLeft, .images = &glyphs, .imageIndex = 0});
    cancel.Create(parent, {.bounds = cancelBounds, .anchors = anchors, .caption = L"Cancel",
                           .modalResult = ui::mrCancel, .isCancel = true, .layout = blGlyphLeft, .images = &glyphs,
                           .imageIndex = 1});
}
