#pragma once
// The small XML reader behind the SVG renderer: elements and attributes only. Text, comments,
// processing instructions and the document type are skipped; no entity is ever defined or
// expanded beyond the five built-in ones and character references, and nothing outside the
// text is read.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace svg::xml {

struct Element {
    std::string name;  // local name, namespace prefix dropped
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<Element>> children;

    // The attribute's value, or nullptr.
    const std::string* Attribute(std::string_view attributeName) const;
};

// Limits that keep a hostile file from using up the stack or memory.
constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxElements = 20000;

// The root element; raises rtl::EConvertError for text that is no well-formed XML.
std::unique_ptr<Element> Parse(std::string_view text);

}  // namespace svg::xml
