/*
 * Turns any text into a file name that Windows accepts as an ordinary file, by putting underscores
 * in place of what it forbids. SafeRelativePath applies SafeFileName to each element between
 * backslashes, so the folder structure stays.
 */
#include "suite/core/paths/SafeFileName.h"

#include <cwctype>

namespace {

bool IsReservedName(const std::wstring& name) {
    // Windows sees a device even with an extension, so NUL.txt is tested as NUL.
    std::wstring base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (wchar_t& c : base) c = static_cast<wchar_t>(std::towupper(c));
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" || base == L"CONOUT$")
        return true;
    if (base.size() != 4 || !(base.starts_with(L"COM") || base.starts_with(L"LPT"))) return false;
    // Any digit, the superscript ones, two and three included: Windows opens a port for each.
    const wchar_t digit = base[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

}  // namespace

std::wstring SafeFileName(const std::wstring& name) {
    if (name.empty()) return L"_";
    if (name == L".") return L"_";
    if (name == L"..") return L"__";
    std::wstring safe = name;
    for (wchar_t& c : safe) {
        if (c < 32 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'/' || c == L'\\' || c == L'|' ||
            c == L'?' || c == L'*')
            c = L'_';
    }
    // Windows drops dots and spaces at the end of a name, so each becomes an underscore: "a. ."
    // gives a___.
    for (size_t i = safe.size(); i > 0 && (safe[i - 1] == L'.' || safe[i - 1] == L' '); --i) safe[i - 1] = L'_';
    if (IsReservedName(safe)) safe.insert(0, 1, L'_');
    return safe;
}

std::wstring SafeRelativePath(const std::wstring& path) {
    std::wstring out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find(L'\\', start);
        const std::wstring element = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // Empty elements stay empty, which keeps leading, doubled and closing backslashes;
        // a\..\b:c gives a\__\b_c.
        out += element.empty() ? element : SafeFileName(element);
        if (end == std::wstring::npos) return out;
        out += L'\\';
        start = end + 1;
    }
}
