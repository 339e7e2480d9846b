#pragma once
// The pictures compiled into the programs for their icons (the design "none"), by icon name.
// Forms build their icon collections from them, then let the chosen design replace them.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/svg/IconCollection.h"
#include "platform/ui/controls/Images.h"

struct TBuiltinIcon {
    const wchar_t* name;
    const char* svg;
};
extern const TBuiltinIcon BuiltinIconTable[];
extern const std::size_t BuiltinIconCount;

// The SVG text of a built-in icon; empty when there is none of that name.
std::string_view BuiltinIconSvg(std::wstring_view name);
// A collection of the named built-in icons, in this order (an unknown name gets an empty picture
// and is noted as missing).
svg::IconCollection BuiltinIcons(std::initializer_list<std::wstring_view> names);
// Adds the named built-in icons to an image list, in this order.
void AddBuiltinIcons(ui::ImageList& list, std::initializer_list<std::wstring_view> names);

// The icon names forms asked for that neither the built-in set nor the chosen design's zip
// holds, in the order first asked (each once): such an icon draws as an empty square, so tests
// read this list to see it. A name leaves the list when a zip supplies its picture.
std::vector<std::wstring> MissingIconNames();
void ClearMissingIconNames();
// Used by the icon loaders.
void NoteMissingIcon(std::wstring_view name);
void NoteIconFound(std::wstring_view name);
