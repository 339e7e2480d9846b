#include "platform/i18n/MoCatalog.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/runtime/Unicode.h"
#include "platform/win32/Handles.h"

namespace i18n {
namespace {

constexpr std::uint32_t kMagic = 0x950412DE;
constexpr std::uint32_t kMagicSwapped = 0xDE120495;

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
    bool Text(std::size_t descriptor, std::string_view& text) const {
        std::uint32_t length = 0, offset = 0;
        if (!Word(descriptor, length) || !Word(descriptor + 4, offset)) return false;
        if (offset > bytes_.size() || bytes_.size() - offset < length) return false;
        text = bytes_.substr(offset, length);
        return true;
    }

private:
    std::string_view bytes_;
    bool swapped_;
};

}  // namespace

bool MoCatalog::LoadFromFile(const std::wstring& path) {
    texts_.clear();
    w32::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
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
    Reader probe(bytes, false);
    std::uint32_t magic = 0;
    if (!probe.Word(0, magic) || (magic != kMagic && magic != kMagicSwapped)) return false;
    Reader reader(bytes, magic == kMagicSwapped);
    std::uint32_t count = 0, originals = 0, translations = 0;
    if (!reader.Word(8, count) || !reader.Word(12, originals) || !reader.Word(16, translations)) return false;
    std::map<std::wstring, std::wstring, std::less<>> texts;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view original, translation;
        if (!reader.Text(originals + std::size_t(i) * 8, original) ||
            !reader.Text(translations + std::size_t(i) * 8, translation))
            return false;
        // The header entry (empty msgid) and untranslated entries are not translations.
        if (original.empty() || translation.empty()) continue;
        // Plural entries hold their forms separated by NUL; the first form of each is used.
        original = original.substr(0, original.find('\0'));
        translation = translation.substr(0, translation.find('\0'));
        // A context ("ctxt\x04msgid") is not looked up by the suite; keep such entries apart.
        texts.emplace(rtl::Utf8ToWide(original), rtl::Utf8ToWide(translation));
    }
    texts_ = std::move(texts);
    return true;
}

const std::wstring* MoCatalog::Find(std::wstring_view msgid) const {
    auto it = texts_.find(msgid);
    return it == texts_.end() ? nullptr : &it->second;
}

}  // namespace i18n
