#pragma once
// A form's named SVG icons. Image lists draw from a collection at the size they need; the icon
// design loader replaces pictures by name.
#include <string>
#include <string_view>
#include <vector>

#include "platform/svg/Svg.h"

namespace svg {

struct Icon {
    std::wstring name;
    Document picture;
};

class IconCollection {
public:
    IconCollection() = default;
    // Built-in icons from their SVG texts; raises rtl::EConvertError for a text that is no SVG.
    IconCollection(std::initializer_list<std::pair<std::wstring, std::string_view>> icons);

    void Add(std::wstring name, Document picture);
    std::vector<Icon>& Items() noexcept { return items_; }
    const std::vector<Icon>& Items() const noexcept { return items_; }
    // Index of the icon with exactly this name, or -1.
    int IndexOf(std::wstring_view name) const noexcept;

private:
    std::vector<Icon> items_;
};

}  // namespace svg
