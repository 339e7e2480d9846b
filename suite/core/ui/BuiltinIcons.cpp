#include "suite/core/ui/BuiltinIcons.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "suite/core/ui/ImageLoader.h"

std::string_view BuiltinIconSvg(std::wstring_view name) {
    for (std::size_t i = 0; i < BuiltinIconCount; ++i)
        if (name == BuiltinIconTable[i].name) return BuiltinIconTable[i].svg;
    return {};
}

namespace {

std::mutex missingLock;
std::vector<std::wstring>& Missing() {
    static std::vector<std::wstring> names;
    return names;
}

// The built-in picture of `name`, noting the name as missing when there is none.
svg::Document BuiltinPicture(std::wstring_view name) {
    std::string_view text = BuiltinIconSvg(name);
    if (text.empty()) {
        NoteMissingIcon(name);
        return svg::Document();
    }
    return svg::Document::Parse(text);
}

}  // namespace

std::vector<std::wstring> MissingIconNames() {
    std::lock_guard<std::mutex> hold(missingLock);
    return Missing();
}

void ClearMissingIconNames() {
    std::lock_guard<std::mutex> hold(missingLock);
    Missing().clear();
}

void NoteMissingIcon(std::wstring_view name) {
    std::lock_guard<std::mutex> hold(missingLock);
    if (std::find(Missing().begin(), Missing().end(), name) == Missing().end()) Missing().emplace_back(name);
}

void NoteIconFound(std::wstring_view name) {
    std::lock_guard<std::mutex> hold(missingLock);
    std::erase(Missing(), std::wstring(name));
}

svg::IconCollection BuiltinIcons(std::initializer_list<std::wstring_view> names) {
    svg::IconCollection icons;
    for (std::wstring_view name : names) icons.Add(std::wstring(name), BuiltinPicture(name));
    return icons;
}

void AddBuiltinIcons(ui::ImageList& list, std::initializer_list<std::wstring_view> names) {
    for (std::wstring_view name : names) list.Add(std::wstring(name), SvgPicture(BuiltinPicture(name)));
}
