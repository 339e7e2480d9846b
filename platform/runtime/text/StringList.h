#pragma once
// A string list: texts with an object each, unsorted (insertion order) or
// sorted, compared without regard to case. `Object` is whatever a caller keeps beside a text
// (a std::unique_ptr when the list owns it, a code, or nothing).
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/runtime/Exceptions.h"

namespace rtl {

// Case-insensitive order: the user locale's order, ties broken by ordinal upper-case order, so
// two texts compare equal only when they differ in case alone.
int CompareText(std::wstring_view a, std::wstring_view b);
bool SameText(std::wstring_view a, std::wstring_view b);

// Delimited text: items separated by `delimiter`; an item holding a blank,
// the delimiter or the quote character stands in quotes with inner quotes doubled.
std::wstring JoinDelimited(const std::vector<std::wstring>& items, wchar_t delimiter, wchar_t quote);
// The reverse: blanks (and control characters) outside quotes also separate, as in the class
// library; a quoted item keeps its blanks.
std::vector<std::wstring> SplitDelimited(std::wstring_view text, wchar_t delimiter, wchar_t quote);

enum class Duplicates { Accept, Ignore, Error };

template <typename Object = std::monostate>
class StringList {
public:
    struct Item {
        std::wstring text;
        Object object{};
    };

    StringList() = default;
    StringList(bool sorted, Duplicates duplicates) : sorted_(sorted), duplicates_(duplicates) {}

    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const std::wstring& operator[](std::size_t i) const { return items_.at(i).text; }
    Object& ObjectAt(std::size_t i) { return items_.at(i).object; }
    const Object& ObjectAt(std::size_t i) const { return items_.at(i).object; }
    const std::vector<Item>& Items() const { return items_; }

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted) {
        if (sorted && !sorted_) SortBy([](const Item& a, const Item& b) { return CompareText(a.text, b.text); });
        sorted_ = sorted;
    }
    void SetDuplicates(Duplicates duplicates) { duplicates_ = duplicates; }

    // The index of `text` (case-insensitive), or -1.
    std::ptrdiff_t IndexOf(std::wstring_view text) const {
        if (sorted_) {
            std::size_t at = 0;
            return Find(text, at) ? static_cast<std::ptrdiff_t>(at) : -1;
        }
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (SameText(items_[i].text, text)) return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    }

    // Sorted lists: true when found; `index` is the entry's place or where it would go.
    bool Find(std::wstring_view text, std::size_t& index) const {
        auto it = std::lower_bound(items_.begin(), items_.end(), text,
                                   [](const Item& item, std::wstring_view t) { return CompareText(item.text, t) < 0; });
        index = static_cast<std::size_t>(it - items_.begin());
        return it != items_.end() && CompareText(it->text, text) == 0;
    }

    // Appends, or in a sorted list inserts at its place. A duplicate in a sorted list is ignored
    // (its index returned) or raises, as set; an ignored object is handed back unused.
    std::size_t Add(std::wstring text, Object object = {}) {
        if (!sorted_) {
            items_.push_back({std::move(text), std::move(object)});
            return items_.size() - 1;
        }
        std::size_t at = 0;
        if (Find(text, at)) {
            if (duplicates_ == Duplicates::Ignore) return at;
            if (duplicates_ == Duplicates::Error) throw Exception(L"String list does not allow duplicates");
        }
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Item{std::move(text), std::move(object)});
        return at;
    }

    // Unsorted lists only.
    void Insert(std::size_t i, std::wstring text, Object object = {}) {
        RequireUnsorted();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(i, items_.size())),
                      Item{std::move(text), std::move(object)});
    }
    void SetText(std::size_t i, std::wstring text) {
        RequireUnsorted();
        items_.at(i).text = std::move(text);
    }
    void Move(std::size_t from, std::size_t to) {
        RequireUnsorted();
        Item item = std::move(items_.at(from));
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(from));
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(to, items_.size())), std::move(item));
    }
    void Exchange(std::size_t a, std::size_t b) {
        RequireUnsorted();
        std::swap(items_.at(a), items_.at(b));
    }

    void Delete(std::size_t i) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i)); }
    void Clear() { items_.clear(); }

    // A stable sort of an unsorted list by the caller's comparison (negative, 0, positive).
    void SortBy(const std::function<int(const Item&, const Item&)>& compare) {
        std::stable_sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) { return compare(a, b) < 0; });
    }

    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        texts.reserve(items_.size());
        for (const auto& item : items_) texts.push_back(item.text);
        return texts;
    }

    // Name and value of a "name<separator>value" entry; an entry without separator has no name.
    std::wstring Name(std::size_t i) const {
        auto pos = items_.at(i).text.find(separator_);
        return pos == std::wstring::npos ? std::wstring() : items_[i].text.substr(0, pos);
    }
    std::wstring ValueFromIndex(std::size_t i) const {
        auto pos = items_.at(i).text.find(separator_);
        return pos == std::wstring::npos ? std::wstring() : items_[i].text.substr(pos + 1);
    }
    std::ptrdiff_t IndexOfName(std::wstring_view name) const {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            auto pos = items_[i].text.find(separator_);
            if (pos != std::wstring::npos && SameText(std::wstring_view(items_[i].text).substr(0, pos), name)) {
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        return -1;
    }
    std::wstring Value(std::wstring_view name) const {
        auto i = IndexOfName(name);
        return i < 0 ? std::wstring() : ValueFromIndex(static_cast<std::size_t>(i));
    }
    void SetNameValueSeparator(wchar_t separator) { separator_ = separator; }

    // Items joined by "," with JoinDelimited's quoting, and the reverse (clears first).
    std::wstring CommaText() const { return JoinDelimited(Texts(), L',', L'"'); }
    void SetCommaText(std::wstring_view text) {
        Clear();
        for (auto& item : SplitDelimited(text, L',', L'"')) Add(std::move(item));
    }

private:
    void RequireUnsorted() const {
        if (sorted_) throw Exception(L"Operation not allowed on sorted list");
    }

    std::vector<Item> items_;
    bool sorted_ = false;
    Duplicates duplicates_ = Duplicates::Ignore;
    wchar_t separator_ = L'=';
};

}  // namespace rtl
