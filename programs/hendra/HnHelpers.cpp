/*
 * Turns size texts into bytes and back, grades passwords by length and reduces a path's file
 * system to a small number. TryStrToSize strips the unit from the end and leaves the rest to
 * ParseNumber; CompareSizeStrings builds on it. GetFileSystemKind finds the drive of a path, asks
 * for its file system name and looks that up in FileSystemKindOfName.
 */
#include "programs/hendra/HnHelpers.h"

#include <windows.h>

#include <cfenv>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "platform/runtime/text/TextCase.h"
#include "suite/core/system/WinDevUtils.h"
#include "suite/core/text/NumberUtils.h"
#include "suite/core/text/StringUtils.h"

namespace {

std::wstring Trim(const std::wstring& s) {
    const std::size_t first = s.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    return s.substr(first, s.find_last_not_of(L" \t") - first + 1);
}

wchar_t LocaleDecimalSeparator() {
    wchar_t sep[8] = {};
    // The returned length includes the terminating null, so more than 1 means there is a
    // separator; only its first character is used.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, 8) > 1) return sep[0];
    return L'.';
}

// The number in the locale's format, its separator being `sep`; the whole text must be read.
bool ParseNumber(std::wstring text, wchar_t sep, double& value) {
    if (text.empty()) return false;
    // wcstod wants a point, so the separator becomes one. With a comma as separator "1,5" reads as
    // 1.5, while "1.5" is refused instead of being misread.
    for (wchar_t& c : text) {
        if (c == sep)
            c = L'.';
        else if (c == L'.' || !(std::iswdigit(c) || c == L'-' || c == L'+'))
            return false;
    }
    wchar_t* end = nullptr;
    value = std::wcstod(text.c_str(), &end);
    return end && *end == 0 && std::isfinite(value);
}

}  // namespace

bool TryStrToSize(const std::wstring& S, std::int64_t& Size, wchar_t DecSep) {
    // Works from the end: "1.5 KiB" loses the B, then the i, which sets the base to 1024; K gives
    // the factor 1024 and 1.5 becomes 1536. "2 MB" keeps base 1000 and gives 2000000. Blank text
    // counts as 0, a lone "B" fails.
    Size = 0;
    std::wstring s = Trim(S);
    if (s.empty()) s = L"0";
    if (s.back() == L'B' || s.back() == L'b') s.pop_back();
    double base = 1000;
    if (!s.empty() && (s.back() == L'I' || s.back() == L'i')) {
        s.pop_back();
        base = 1024;
    }
    s = Trim(s);
    if (s.empty()) return false;
    const wchar_t last = static_cast<wchar_t>(std::towupper(s.back()));
    double factor = 1;
    std::wstring number = s;
    if (!std::iswdigit(last)) {
        const std::wstring units = L"KMGT";
        const std::size_t power = units.find(last);
        if (power == std::wstring::npos) return false;
        factor = std::pow(base, static_cast<double>(power + 1));
        const std::size_t blank = s.find(L' ');
        number = blank != std::wstring::npos ? s.substr(0, blank) : s.substr(0, s.size() - 1);
    }
    double value = 0;
    if (!ParseNumber(number, DecSep ? DecSep : LocaleDecimalSeparator(), value)) return false;
    const double bytes = value * factor;
    // Stays just below the 64-bit limit of about 9.22e18, beyond which the conversion would be
    // undefined.
    if (std::fabs(bytes) >= 9.2e18) return false;
    // Halves go to the even neighbour (the default rounding mode).
    Size = static_cast<std::int64_t>(std::nearbyint(bytes));
    return true;
}

int CompareSizeStrings(const std::wstring& S1, const std::wstring& S2) {
    std::int64_t a = 0, b = 0;
    // Unreadable text ranks as 0 bytes.
    if (!TryStrToSize(S1, a, 0)) a = 0;
    if (!TryStrToSize(S2, b, 0)) b = 0;
    return a < b ? -1 : a > b ? 1 : 0;
}

std::wstring FormatFileSize(std::int64_t Size, bool DropZeroDecimals) {
    return SizeToStr(Size, false, DropZeroDecimals, LocaleDecimalSeparator());
}

std::uint8_t KeyModeFromPassword(const std::wstring& Password) {
    if (Password.empty()) return 0;
    // 15 characters give 1, 16 give 3.
    return Password.size() < 16 ? 1 : 3;
}

std::wstring GetFileSystemName(const std::wstring& Drive) {
    if (Drive.empty()) return {};
    std::wstring root = Drive;
    // "D" and "D:" both become "D:\", as GetVolumeInformationW needs the closing backslash.
    if (root.find(L':') == std::wstring::npos) root += L':';
    if (root.back() != L'\\') root += L'\\';
    // No "insert a disk" box for an empty drive: the answer is just "unknown".
    DWORD oldMode = 0;
    const BOOL switched = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode);
    wchar_t name[MAX_PATH + 1] = {};
    const BOOL ok = GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1);
    if (switched) SetThreadErrorMode(oldMode, nullptr);
    return ok ? std::wstring(name) : std::wstring();
}

std::uint8_t FileSystemKindOfName(const std::wstring& Name) {
    const std::wstring name = Trim(Name);
    struct Known {
        const wchar_t* name;
        std::uint8_t kind;
    };
    static const Known known[] = {{L"NTFS", 1},  {L"exFAT", 2},          {L"", 3},    {L"LTFS", 3},
                                  {L"ReFS", 5},  {L"BTRFS", 6},          {L"CryptomatorFS", 7}, {L"ext4", 8}};
    for (const Known& k : known)
        if (rtl::AnsiSameText(name, k.name)) return k.kind;
    return 9;
}

std::uint8_t GetFileSystemKind(const std::wstring& Path, const std::function<std::wstring(const std::wstring&)>& NameOf) {
    std::wstring path = Path;
    // A leading colon marks a volume label, which is replaced by its drive.
    if (!path.empty() && path[0] == L':') {
        const std::wstring label = ReadNextQuotedItem(path, L'\0', L':');
        path = FindDriveByVolumeLabel(label, 0);
    }
    if (path.empty()) return 0;
    // Kinds 0 and 4 are final and need no volume query.
    const int kind = GetPathKind(path);
    if (kind == 4) return 4;
    if (kind == 0) return 0;
    const std::wstring drive = path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : std::wstring();
    return FileSystemKindOfName(NameOf ? NameOf(drive) : GetFileSystemName(drive));
}
