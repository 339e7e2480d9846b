// The texts of the number edits: digit counts, formatting, reading back, the typed-character
// filter and the range error's message.
#include <algorithm>
#include <cmath>

#include "suite/controls/edits/NumberEd.h"

namespace {

// Any mode without a case of its own, nmDecimal and nmZeroDec among them, falls through to base
// 10.
int BaseOf(TNumMode mode) {
    switch (mode) {
        case nmHex:
            return 16;
        case nmOctal:
            return 8;
        case nmBin:
            return 2;
        default:
            return 10;
    }
}

// Modes other than hexadecimal and octal get 1, which is right for nmBin alone, so decimal modes
// must be sorted out before the call, as AutoNumberDigits does.
int BitsPerDigit(TNumMode mode) { return mode == nmHex ? 4 : mode == nmOctal ? 3 : 1; }

// ModeOfPrefix is the inverse of this mapping and IsNumberChar admits the same characters, so a
// changed prefix has to be changed in all three places.
const wchar_t* PrefixOf(TNumMode mode) {
    switch (mode) {
        case nmHex:
            return L"$";
        case nmOctal:
            return L"%";
        case nmBin:
            return L"!";
        default:
            return L"";
    }
}

// Digits for the largest byte, 255: FF, 11111111, octal 377 and decimal 255; the last two share
// the 3.
int DigitsPerByte(TNumMode mode) { return mode == nmHex ? 2 : mode == nmBin ? 8 : 3; }

// Upper-case digits of the value's lowest `bits` bits, zero-padded to `digits`, grouped.
std::wstring BaseDigits(std::int64_t value, int bits, int base, int digits, int group) {
    // The unsigned view makes a negative value appear as its two's complement bits: -1 with 8 bits
    // is written FF.
    std::uint64_t v = static_cast<std::uint64_t>(value);
    // Shifting a 64-bit one by 64 is undefined, so the full width has to skip the mask.
    if (bits < 64) v &= (std::uint64_t{1} << bits) - 1;
    std::wstring s;
    // The body runs at least once, so that 0 gives the digit "0" and not an empty text.
    do {
        s.insert(s.begin(), L"0123456789ABCDEF"[v % static_cast<unsigned>(base)]);
        v /= static_cast<unsigned>(base);
    } while (v != 0);
    // Padding only lengthens: a value with more digits than `digits` is written in full. It comes
    // before the grouping so that the added zeros are grouped too.
    if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), L'0');
    return group > 0 ? InsertGroupChar(s, group, L' ') : s;
}

std::wstring FormatPart(std::int64_t value, TNumMode mode, int bits, int digits, int group, bool prefix) {
    // Decimal modes use neither `bits` nor `prefix`; the value goes on with its sign.
    if (mode == nmDecimal || mode == nmZeroDec) return IntToDecGrouped(value, digits, group, mode == nmZeroDec);
    const std::wstring text = BaseDigits(value, bits, BaseOf(mode), digits, group);
    return prefix ? PrefixOf(mode) + text : text;
}

// A decimal group: blanks removed, a 32-bit signed integer.
bool ReadDecimal(std::wstring group, std::int64_t& value) {
    // Blanks go wherever they stand, so the group gaps of a formatted number are accepted: "1 000"
    // reads as 1000.
    group.erase(std::remove(group.begin(), group.end(), L' '), group.end());
    if (group.empty()) return false;
    size_t i = (group[0] == L'+' || group[0] == L'-') ? 1 : 0;
    if (i == group.size()) return false;
    std::int64_t v = 0;
    for (; i < group.size(); ++i) {
        if (group[i] < L'0' || group[i] > L'9') return false;
        v = v * 10 + (group[i] - L'0');
        // Checking after each digit keeps `v` far from overflow however long the text is. The
        // limit is one above the largest positive value so that -2147483648 gets through; the
        // check after the sign then turns down a positive 2147483648.
        if (v > 2147483648LL) return false;
    }
    if (group[0] == L'-') v = -v;
    if (v > 2147483647LL) return false;
    value = v;
    return true;
}

std::wstring Trimmed(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= L' ') ++b;
    while (e > b && s[e - 1] <= L' ') --e;
    return s.substr(b, e - b);
}

}  // namespace

int AutoNumberDigits(TNumMode mode, int bits) {
    if (mode == nmDecimal || mode == nmZeroDec)
        return static_cast<int>(std::nearbyint(bits * std::log(2.0) / std::log(10.0) + 0.5));
    // bits / k + 1/2 = (2 bits + k) / 2k, rounded half to even in integers: the value lands
    // exactly on .5 for every width that is a whole number of digits.
    const int k = BitsPerDigit(mode);
    // 32 bits in hex: k = 4, num = 68, den = 8, so q = 8 and r = 4, a tie with an even q that
    // stays 8. 12 bits in hex: num = 28, q = 3, r = 4, a tie with an odd q that goes up to 4. 32
    // bits in octal: 67 / 6 gives 11 with r = 1, below the half, so 11.
    const int num = 2 * bits + k, den = 2 * k;
    const int q = num / den, r = num % den;
    if (2 * r > den || (2 * r == den && q % 2 == 1)) return q + 1;
    return q;
}

std::wstring FormatNumberText(std::int64_t value, const TNumberFormat& f) {
    // A width of 0 stands for 32, and a larger one than 64 is cut to the size of the value.
    const int bits = f.bits == 0 ? 32 : std::min(f.bits, 64);
    int digits = f.digits;
    if (digits == 0 && f.mode != nmDecimal) digits = AutoNumberDigits(f.mode, bits);
    if (!f.bytes) return FormatPart(value, f.mode, bits, digits, f.groupDigits, f.prefix);
    std::wstring text;
    std::int64_t rest = value;
    // Rounds the width up to whole bytes: 12 bits give 11 / 8 + 1 = 2 groups.
    for (int i = 0; i < (bits - 1) / 8 + 1; ++i) {
        // The lowest byte comes first and later ones are put in front of it. Each group has its
        // own prefix and the fixed width of a byte, so f.digits has no effect here: 0x1234 with 16
        // bits in hex becomes "$12_$34".
        const std::wstring part = FormatPart(rest & 0xFF, f.mode, 8, DigitsPerByte(f.mode), f.groupDigits, f.prefix);
        text = i == 0 ? part : part + L"_" + text;
        rest /= 256;
    }
    return text;
}

TNumMode ModeOfPrefix(wchar_t first) {
    switch (first) {
        case L'$':
            return nmHex;
        case L'%':
            return nmOctal;
        case L'!':
            return nmBin;
        default:
            return nmDecimal;
    }
}

std::int64_t ReadNumberText(const std::wstring& text, bool prefix, TNumMode inputMode, bool& convertError) {
    std::wstring s = Trimmed(text);
    // A lone sign is treated like an empty text, so a number that has just been started gives 0
    // without a new conversion error.
    if (s == L"+" || s == L"-") s.clear();
    if (s.empty()) return 0;
    // The first character of the whole text decides the base for all of its groups.
    const TNumMode mode = prefix ? ModeOfPrefix(s[0]) : inputMode;
    convertError = false;
    std::int64_t result = 0;
    while (!s.empty()) {
        const size_t cut = s.find(L'_');
        const std::wstring group = s.substr(0, cut);
        // A separator at the very end leaves nothing to read and ends the loop, so "1_" is 1 and
        // not 256.
        s = cut == std::wstring::npos ? std::wstring() : s.substr(cut + 1);
        std::int64_t v = 0;
        bool ok = false;
        switch (mode) {
            case nmHex:
                ok = TryHexStrToInt64(group, v);
                break;
            case nmOctal:
                ok = TryOctStrToInt64(group, v);
                break;
            case nmBin:
                ok = TryBinStrToInt64(group, v);
                break;
            default:
                ok = ReadDecimal(group, v);
                break;
        }
        if (!ok) {
            v = 0;
            convertError = true;
        }
        // Groups are joined as base 256 digits, unsigned so that too many of them wrap round
        // without signed overflow. A group may exceed 255 and then carries over: "1_300" is 256 +
        // 300 = 556. A bad group keeps its place as 0: decimal "1_x_2" is 65538.
        result = static_cast<std::int64_t>(static_cast<std::uint64_t>(result) * 256 + static_cast<std::uint64_t>(v));
    }
    return result;
}

bool IsNumberChar(wchar_t key, TNumMode mode) {
    // Control characters arrive as typed characters too, so refusing them would disable keys such
    // as Backspace.
    if (key <= 32) return true;
    if (key > 255) return false;
    // Only the single key is judged, not its position, so a prefix or sign in the middle of the
    // text passes here and is left for ReadNumberText to deal with.
    switch (mode) {
        case nmHex:
            return key == L'$' || (key >= L'0' && key <= L'9') || (key >= L'A' && key <= L'F') ||
                   (key >= L'a' && key <= L'f');
        case nmOctal:
            return key == L'%' || (key >= L'0' && key <= L'7');
        case nmBin:
            return key == L'!' || key == L'0' || key == L'1';
        default:
            return key == L'+' || key == L'-' || (key >= L'0' && key <= L'9');
    }
}

namespace {

// The closing bracket belongs to the one opened in the EUserRangeError constructor, giving "Range
// check error (0 .. 100)". Other bases use all 64 bits, so a minimum of -1 in hex shows as $ and
// sixteen F.
std::wstring RangeText(std::int64_t min, std::int64_t max, TNumMode mode) {
    if (mode == nmDecimal || mode == nmZeroDec) return std::to_wstring(min) + L" .. " + std::to_wstring(max) + L")";
    const int base = BaseOf(mode);
    return PrefixOf(mode) + BaseDigits(min, 64, base, 0, 0) + L" .. " + PrefixOf(mode) + BaseDigits(max, 64, base, 0, 0) +
           L")";
}

}  // namespace

EUserRangeError::EUserRangeError(std::int64_t min, std::int64_t max, TNumMode mode)
    : rtl::Exception(L"Range check error (" + RangeText(min, max, mode)) {}
