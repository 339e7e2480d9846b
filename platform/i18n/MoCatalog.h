#pragma once
// A compiled gettext catalog (.mo): the original texts and their translations, read whole.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

class MoCatalog {
public:
    // Reads a .mo file; false (and an empty catalog) when it is missing or malformed.
    bool LoadFromFile(const std::wstring& path);
    // Parses .mo bytes of either byte order; false when they are malformed. A text that several
    // entries share is read once, and texts adding up to more than the file holds (which only
    // overlapping entries can) make the file malformed, so loading stays linear in its size.
    bool LoadFromBytes(std::string_view bytes);

    // The translation of msgid, or nullptr when the catalog has none (or an empty one).
    const std::wstring* Find(std::wstring_view msgid) const;
    bool Empty() const { return texts_.empty(); }

private:
    // Originals to their translation's index in translations_.
    std::map<std::wstring, std::size_t, std::less<>> texts_;
    std::vector<std::wstring> translations_;
};

}  // namespace i18n
