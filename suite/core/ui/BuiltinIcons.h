#pragma once
// The pictures compiled into the programs for their icons (the design "none"), by icon name.
// Forms build their icon collections from them, then let the chosen design replace them.
#include <cstddef>
#include <initializer_list>
#include <string_view>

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
// A collection of the named built-in icons, in this order (an unknown name gets an empty picture).
svg::IconCollection BuiltinIcons(std::initializer_list<std::wstring_view> names);
// Adds the named built-in icons to an image list, in this order.
void AddBuiltinIcons(ui::ImageList& list, std::initializer_list<std::wstring_view> names);
