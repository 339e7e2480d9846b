#include "platform/i18n/MoCatalog.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/Unicode.h"
#include "platform/win32/Handles.h"

namespace i18n {
namespace {

constexpr std::uint32_t kMagic = 0x950412DE;
constexpr std::uint32_t kMagicSwapped = 0xDE120495;

// The texts of the string tables as UTF-16, each distinct (offset, length) read once; the bytes
// read in all may not exceed the file's size.
class TextCache {
public:
    explicit TextCache(std::size_t budget) : budget_(budget) {}

    // The index of the text in Texts(), or false when the budget is spent. `fresh` tells
    // whether this (offset, length) came up for the first time.
    bool Index(std::string_view text, std::uint64_t where, std::size_t& index, bool& fresh) {
        fresh = false;
        if (auto it = seen_.find(where); it != seen_.end()) {
            index = it->second;
            return true;
        }
        fresh = true;
        if (text.size() > budget_) return false;
        budget_ -= text.size();
        // Plural entries hold their forms separated by NUL; the first form of each is used.
        texts_.push_back(rtl::Utf8ToWide(text.substr(0, text.find('\0'))));
        index = texts_.size() - 1;
        seen_.emplace(where, index);
        return true;
    }
    std::vector<std::wstring>& Texts() { return texts_; }

private:
    std::size_t budget_;
    std::unordered_map<std::uint64_t, std::size_t> seen_;
    std::vector<std::wstring> texts_;
};

class Reader {
public:
    Reader(std::string_view bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

    bool Word(std::size_t offset, std::uint32_t& value) const {
        if (offset > bytes_.size() || bytes_.size() - offset < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + offset);
        value = swapped_ ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                         : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
        return true;
    }
    // A (length, offset) descriptor of the string tables.
    bool Text(std::size_t descriptor, std::string_view& text, std::uint64_t& where) const {
        std::uint32_t length = 0, offset = 0;
        if (!Word(descriptor, length) || !Word(descriptor + 4, offset)) return false;
        if (offset > bytes_.size() || bytes_.size() - offset < length) return false;
        text = bytes_.substr(offset, length);
        where = std::uint64_t(offset) << 32 | length;
        return true;
    }

private:
    std::string_view bytes_;
    bool swapped_;
};

}  // namespace

bool MoCatalog::LoadFromFile(const std::wstring& path) {
    texts_.clear();
    translations_.clear();
    w32::FileHandle file(sysfile::Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > 64 * 1024 * 1024) return false;
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!bytes.empty() && (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                           got != bytes.size()))
        return false;
    return LoadFromBytes(bytes);
}

bool MoCatalog::LoadFromBytes(std::string_view bytes) {
    texts_.clear();
    translations_.clear();
    Reader probe(bytes, false);
    std::uint32_t magic = 0;
    if (!probe.Word(0, magic) || (magic != kMagic && magic != kMagicSwapped)) return false;
    Reader reader(bytes, magic == kMagicSwapped);
    std::uint32_t count = 0, originals = 0, translations = 0;
    if (!reader.Word(8, count) || !reader.Word(12, originals) || !reader.Word(16, translations)) return false;
    // Originals and translations are cached apart: only translations are kept afterwards.
    TextCache originalTexts(bytes.size()), translationTexts(bytes.size());
    std::map<std::wstring, std::size_t, std::less<>> texts;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view original, translation;
        std::uint64_t originalAt = 0, translationAt = 0;
        if (!reader.Text(originals + std::size_t(i) * 8, original, originalAt) ||
            !reader.Text(translations + std::size_t(i) * 8, translation, translationAt))
            return false;
        // The header entry (empty msgid) and untranslated entries are not translations.
        if (original.empty() || translation.empty()) continue;
        std::size_t originalIndex = 0, translationIndex = 0;
        bool fresh = false, unused = false;
        if (!originalTexts.Index(original, originalAt, originalIndex, fresh)) return false;
        // An entry naming the same original text again would lose to the first one anyway.
        if (!fresh) continue;
        if (!translationTexts.Index(translation, translationAt, translationIndex, unused)) return false;
        // A context ("ctxt\x04msgid") is not looked up by the suite; keep such entries apart.
        texts.try_emplace(originalTexts.Texts()[originalIndex], translationIndex);
    }
    texts_ = std::move(texts);
    translations_ = std::move(translationTexts.Texts());
    return true;
}

const std::wstring* MoCatalog::Find(std::wstring_view msgid) const {
    auto it = texts_.find(msgid);
    return it == texts_.end() ? nullptr : &translations_[it->second];
}

}  // namespace i18n
