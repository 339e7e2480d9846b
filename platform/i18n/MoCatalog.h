#pragma once
// A compiled gettext catalog (.mo): the original texts and their translations, read whole.
#include <map>
#include <string>
#include <string_view>

namespace i18n {

class MoCatalog {
public:
    // Reads a .mo file; false (and an empty catalog) when it is missing or malformed.
    bool LoadFromFile(const std::wstring& path);
    // Parses .mo bytes of either byte order; false when they are malformed.
    bool LoadFromBytes(std::string_view bytes);

    // The translation of msgid, or nullptr when the catalog has none (or an empty one).
    const std::wstring* Find(std::wstring_view msgid) const;
    bool Empty() const { return texts_.empty(); }

private:
    std::map<std::wstring, std::wstring, std::less<>> texts_;
};

}  // namespace i18n
