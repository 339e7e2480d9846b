/*
 * Splits INI text into lines, finds values in them and joins the lines again, so that untouched
 * lines keep their content. Reading and writing both go through FindKey, which searches the line
 * range that SectionRange finds on each call. Because no index is stored, an inserted line can't
 * leave a stale position behind. Comparisons of section and key names ignore case.
 */
#include "programs/quilmar/profiles/ProfileIni.h"

#include <windows.h>

namespace {

std::wstring Trim(const std::wstring& s) {
    std::size_t start = s.find_first_not_of(L" \t");
    // Without this return, substr would throw on a blank string, since its start would be npos.
    if (start == std::wstring::npos) return {};
    std::size_t end = s.find_last_not_of(L" \t\r");
    return s.substr(start, end - start + 1);
}

bool SameText(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// The section name of a "[name]" line, or false.
bool SectionName(const std::wstring& line, std::wstring& name) {
    std::wstring t = Trim(line);
    // The size test also keeps front() and back() off an empty string. "[ Profile0 ]" gives
    // "Profile0" and "[]" gives an empty name.
    if (t.size() < 2 || t.front() != L'[' || t.back() != L']') return false;
    name = Trim(t.substr(1, t.size() - 2));
    return true;
}

}  // namespace

TProfileIni::TProfileIni(const std::wstring& text) {
    // A single CRLF anywhere selects CRLF for the whole text; text without any line break keeps
    // that default too.
    if (text.find(L"\r\n") == std::wstring::npos && text.find(L'\n') != std::wstring::npos) newline_ = L"\n";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines_.push_back(line);
        // A final line break adds no empty line: "a\n" yields just "a", and Text() puts the break
        // back.
        start = end + 1;
    }
}

std::vector<std::wstring> TProfileIni::Sections() const {
    std::vector<std::wstring> names;
    std::wstring name;
    for (const std::wstring& line : lines_)
        if (SectionName(line, name)) names.push_back(name);
    return names;
}

bool TProfileIni::SectionExists(const std::wstring& section) const {
    int first, end;
    SectionRange(section, first, end);
    return first >= 0;
}

void TProfileIni::SectionRange(const std::wstring& section, int& first, int& end) const {
    first = -1;
    end = -1;
    std::wstring name;
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        if (!SectionName(lines_[static_cast<std::size_t>(i)], name)) continue;
        // Tested before the name, so any next header closes the body, even one with the same name.
        // For "[A]", "x=1", "[B]", section A gets first 1 and end 2.
        if (first >= 0) {
            end = i;
            return;
        }
        if (SameText(name, section)) first = i + 1;
    }
    if (first >= 0) end = static_cast<int>(lines_.size());
}

int TProfileIni::FindKey(const std::wstring& section, const std::wstring& key) const {
    int first, end;
    SectionRange(section, first, end);
    for (int i = first; first >= 0 && i < end; ++i) {
        const std::wstring& line = lines_[static_cast<std::size_t>(i)];
        std::size_t eq = line.find(L'=');
        // The first match wins when a key is repeated.
        if (eq != std::wstring::npos && SameText(Trim(line.substr(0, eq)), key)) return i;
    }
    return -1;
}

std::wstring TProfileIni::ReadString(const std::wstring& section, const std::wstring& key,
                                     const std::wstring& def) const {
    int i = FindKey(section, key);
    if (i < 0) return def;
    const std::wstring& line = lines_[static_cast<std::size_t>(i)];
    // Cuts at the first equals sign, so "Path=a=b" reads as "a=b". An empty value is returned as
    // empty, not as `def`.
    return Trim(line.substr(line.find(L'=') + 1));
}

bool TProfileIni::ReadBool(const std::wstring& section, const std::wstring& key, bool def) const {
    std::wstring v = ReadString(section, key, L"");
    if (v.empty()) return def;
    wchar_t* end = nullptr;
    long n = std::wcstol(v.c_str(), &end, 10);
    // The whole value must be a number: "0" is false and "2" is true, but "1x" falls through to
    // `def`.
    if (end && *end == 0) return n != 0;
    if (SameText(v, L"true")) return true;
    if (SameText(v, L"false")) return false;
    return def;
}

void TProfileIni::WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    int i = FindKey(section, key);
    if (i >= 0) {
        // The whole line is replaced, so the caller's spelling of the key and no spaces around the
        // equals sign are what remain.
        lines_[static_cast<std::size_t>(i)] = key + L"=" + value;
        return;
    }
    int first, end;
    SectionRange(section, first, end);
    if (first < 0) {
        // Sets the new section apart with one blank line unless the text already ends with one.
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.push_back(L"");
        lines_.push_back(L"[" + section + L"]");
        lines_.push_back(key + L"=" + value);
        return;
    }
    // After the section's last non-empty line, so a blank line before the next section stays.
    int at = end;
    while (at > first && Trim(lines_[static_cast<std::size_t>(at - 1)]).empty()) --at;
    // With a body of only blank lines, `at` equals `first` and the key lands directly below the
    // header.
    lines_.insert(lines_.begin() + at, key + L"=" + value);
}

std::wstring TProfileIni::Text() const {
    std::wstring text;
    for (const std::wstring& line : lines_) text += line + newline_;
    return text;
}
