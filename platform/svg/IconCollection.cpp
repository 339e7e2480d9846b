/*
 * Keeps named icon pictures in the order they were added and finds them by exact name; duplicates
 * are not refused, and a search returns the first.
 */
#include "platform/svg/IconCollection.h"

namespace svg {

IconCollection::IconCollection(std::initializer_list<std::pair<std::wstring, std::string_view>> icons) {
    for (const auto& [name, text] : icons) Add(name, Document::Parse(text));
}

void IconCollection::Add(std::wstring name, Document picture) {
    items_.push_back({std::move(name), std::move(picture)});
}

int IconCollection::IndexOf(std::wstring_view name) const noexcept {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace svg
