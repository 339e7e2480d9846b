#include "suite/core/ui/BuiltinIcons.h"

#include <string>

#include "suite/core/ui/ImageLoader.h"

std::string_view BuiltinIconSvg(std::wstring_view name) {
    for (std::size_t i = 0; i < BuiltinIconCount; ++i)
        if (name == BuiltinIconTable[i].name) return BuiltinIconTable[i].svg;
    return {};
}

svg::IconCollection BuiltinIcons(std::initializer_list<std::wstring_view> names) {
    svg::IconCollection icons;
    for (std::wstring_view name : names) {
        std::string_view text = BuiltinIconSvg(name);
        icons.Add(std::wstring(name), text.empty() ? svg::Document() : svg::Document::Parse(text));
    }
    return icons;
}

void AddBuiltinIcons(ui::ImageList& list, std::initializer_list<std::wstring_view> names) {
    for (std::wstring_view name : names) {
        std::string_view text = BuiltinIconSvg(name);
        list.Add(std::wstring(name), SvgPicture(text.empty() ? svg::Document() : svg::Document::Parse(text)));
    }
}
