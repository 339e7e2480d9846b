#pragma once
// The built-in pictures of the shared dialogs, by the names the icon group "dialogs" may
// replace them under: kind icons ("warning", "error", "info-blue", "query-green") and button
// glyphs ("close", "cancel", "ok", "error", "arrow-rev-green").
#include "platform/ui/Images.h"

// Adds the four kind icons in this order: warning, error, info-blue, query-green.
void AddDialogKindIcons(ui::ImageList& list);
// Adds the glyphs in this order: close, cancel, ok, error, arrow-rev-green.
void AddDialogGlyphs(ui::ImageList& list);
