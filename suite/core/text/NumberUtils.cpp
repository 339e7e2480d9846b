/*
 * Turns integers into digit text and back, and scales byte counts to a unit. Writing works in
 * passes: digits come from an unsigned magnitude by repeated division, then padding, sign and
 * group characters are added to the finished text. Reading takes the sign off first and applies it
 * to the finished value. The Try readers report failure by their result and leave the output at
 * zero; the readers without Try call them and turn a false into EConvertError.
 */
#include "suite/core/text/NumberUtils.h"

#include <cmath>

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/format/FloatFormat.h"
#include "platform/runtime/format/Format.h"
#include "platform/runtime/format/FormatSettings.h"
#include "platform/runtime/format/IntConvert.h"
#include "suite/core/text/StringUtils.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::uint64_t Magnitude(std::int64_t value) {
    // Subtracting in unsigned arithmetic gives the lowest Int64 its magnitude of 2^63, where
    // negating the signed value would overflow.
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

std::wstring DigitsOf(std::uint64_t value, unsigned base) {
    std::wstring text;
    // The body runs once even for zero, which therefore becomes "0" and not an empty text.
    do {
        text.insert(text.begin(), L"0123456789ABCDEF"[value % base]);
        value /= base;
    } while (value != 0);
    return text;
}

std::wstring Padded(std::uint32_t value, unsigned base, int digits, int groupLen) {
    // Zeros go in before the blanks, so they are grouped too and the blanks don't count towards
    // `digits`: 31 in base 16 with 4 digits in groups of 2 gives "001F", then "00 1F".
    return InsertGroupChar(PadLeftChar(DigitsOf(value, base), L'0', digits), groupLen, L' ');
}

// `c` before every `groupLen`-th digit from the right of the last run of digits, so padding
// and the sign never receive one.
std::wstring GroupDigitRun(std::wstring text, int groupLen, wchar_t c) {
    if (groupLen <= 0 || c == 0) return text;
    size_t end = text.size();
    while (end > 0 && !IsDigit(text[end - 1])) --end;
    size_t begin = end;
    while (begin > 0 && IsDigit(text[begin - 1])) --begin;
    // Working from the right keeps `begin` valid, because an insertion shifts only what lies
    // behind it. The extra 1 demands a digit to the left: in "-1234567" with groups of 3, `begin`
    // is 1 and `end` 8, so separators go in at 5 and 2.
    for (size_t at = end; at >= begin + static_cast<size_t>(groupLen) + 1;) {
        at -= static_cast<size_t>(groupLen);
        text.insert(at, 1, c);
    }
    return text;
}

// Reads octal or binary digits after the sign and prefix. The magnitude is kept unsigned and
// checked, so a text beyond the Int64 range fails instead of wrapping to another value.
bool ReadDigits(std::wstring_view S, wchar_t prefix, unsigned base, std::int64_t& V) {
    V = 0;
    if (S.empty()) return false;
    const bool negative = S.front() == L'-';
    if (negative) S.remove_prefix(1);
    if (!S.empty() && S.front() == prefix) S.remove_prefix(1);
    // The negative side reaches one further, so -2^63 can be read while +2^63 is refused.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t magnitude = 0;
    for (wchar_t c : S) {
        if (c == L' ') continue;
        if (c < L'0' || c >= static_cast<wchar_t>(L'0' + base)) return false;
        const unsigned digit = static_cast<unsigned>(c - L'0');
        // Testing before the multiplication keeps the magnitude within the limit. With a limit of
        // 20, base 8 and digit 5, the quotient is 1: a magnitude of 1 goes on to 13, while 2 would
        // give 21 and is refused.
        if (magnitude > (limit - digit) / base) return false;
        magnitude = magnitude * base + digit;
    }
    V = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// A broken translation of the message raises its own conversion error from Format.
[[noreturn]] void NotValid(const wchar_t* message, std::wstring_view S) {
    throw rtl::EConvertError(rtl::Format(_(message), {S}));
}

}  // namespace

std::wstring ZeroPadInt(std::int64_t Value, int Digits) {
    std::wstring text = PadLeftChar(DigitsOf(Magnitude(Value), 10), L'0', Digits);
    return Value < 0 ? L'-' + text : text;
}

std::wstring PadLeftChar(std::wstring_view S, wchar_t C, int Count) {
    std::wstring result(S);
    // A negative Count would turn into a huge size in the cast, so it is ruled out first. A longer
    // text is never cut.
    if (Count > 0 && result.size() < static_cast<size_t>(Count)) result.insert(0, Count - result.size(), C);
    return result;
}

std::wstring IntToStrWidth(std::int64_t Value, int Width) {
    const std::wstring plain = ZeroPadInt(Value, 0);
    if (Width == 0) return plain;
    const std::wstring text = PadLeftChar(plain, L' ', Width < 0 ? -Width : Width);
    if (Width > 0) return text;
    return GroupDigitRun(text, 3, rtl::CurrentFormatSettings().ThousandSeparator);
}

std::wstring InsertGroupChar(std::wstring_view S, int GroupLen, wchar_t C) {
    std::wstring text(S);
    if (GroupLen <= 0) return text;
    for (size_t at = text.size(); at > static_cast<size_t>(GroupLen);) {
        at -= static_cast<size_t>(GroupLen);
        text.insert(at, 1, C);
    }
    return text;
}

std::wstring IntToHexGrouped(std::uint32_t Value, int Digits, int GroupLen) { return Padded(Value, 16, Digits, GroupLen); }
std::wstring IntToOctGrouped(std::uint32_t Value, int Digits, int GroupLen) { return Padded(Value, 8, Digits, GroupLen); }
std::wstring IntToBinGrouped(std::uint32_t Value, int Digits, int GroupLen) { return Padded(Value, 2, Digits, GroupLen); }

std::wstring IntToDecGrouped(std::int64_t Value, int Digits, int GroupLen, bool ZeroPad) {
    // Like IntToStrWidth's separators, the blanks go only between digits, never after the sign.
    return GroupDigitRun(ZeroPad ? ZeroPadInt(Value, Digits) : IntToStrWidth(Value, Digits), GroupLen, L' ');
}

bool TryHexStrToInt64(std::wstring_view S, std::int64_t& V) {
    V = 0;
    if (S.empty()) return false;
    const bool negative = S.front() == L'-';
    // The sign is taken off here and applied at the end, so the parser sees the prefix first:
    // "-1F" goes to it as "$1F", and 31 comes back as -31.
    if (negative) S.remove_prefix(1);
    std::wstring text = RemoveSpaces(S);
    if (!text.starts_with(L'$')) text.insert(0, 1, L'$');
    std::int64_t value = 0;
    if (!rtl::TryStrToInt64(text, value)) return false;
    V = negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(value)) : value;
    return true;
}

std::int64_t HexStrToInt64(std::wstring_view S) {
    std::int64_t value = 0;
    if (!TryHexStrToInt64(S, value)) NotValid(L"%s is not a valid hex value", S);
    return value;
}

bool TryOctStrToInt64(std::wstring_view S, std::int64_t& V) { return ReadDigits(S, L'%', 8, V); }

std::int64_t OctStrToInt64(std::wstring_view S) {
    std::int64_t value = 0;
    if (!TryOctStrToInt64(S, value)) NotValid(L"%s is not a valid octal value", S);
    return value;
}

bool TryBinStrToInt64(std::wstring_view S, std::int64_t& V) { return ReadDigits(S, L'!', 2, V); }

std::int64_t BinStrToInt64(std::wstring_view S) {
    std::int64_t value = 0;
    if (!TryBinStrToInt64(S, value)) NotValid(L"%s is not a valid binary value", S);
    return value;
}

bool IsNearlyWhole(double X, int Decimals) {
    if (Decimals < 1) return true;
    if (Decimals > 2) return false;
    return std::fabs(X - std::round(X)) < (Decimals == 1 ? 0.1 : 0.01);
}

std::wstring SizeToStr(std::int64_t Size, bool DecimalUnits, bool DropZeroDecimals, wchar_t DecSeparator) {
    const double base = DecimalUnits ? 1000 : 1024;
    // Negative sizes end here as well, so they are shown in bytes whatever their magnitude.
    if (Size < base) return ZeroPadInt(Size, 0) + L" B";
    rtl::FormatSettings settings = rtl::CurrentFormatSettings();
    if (DecSeparator != 0) settings.DecimalSeparator = DecSeparator;

    static const wchar_t* const binaryUnits[] = {L"KiB", L"MiB", L"GiB"};
    static const wchar_t* const decimalUnits[] = {L"kB", L"MB", L"GB"};
    double x = static_cast<double>(Size) / base;
    int unit = 0;
    // `x` has already been divided once, so unit 0 is the kilo step. The loop stops at the last
    // table entry, and larger sizes stay in that unit.
    while (unit < 2 && x >= base) {
        x /= base;
        ++unit;
    }
    // Below the last unit about three significant digits are kept: with base 1024, 1536 gives
    // 1.50, 15360 gives 15.0 and 153600 gives 150.
    int decimals = unit == 2 ? 2 : x < 10 ? 2 : x < 100 ? 1 : 0;
    if (DropZeroDecimals && IsNearlyWhole(x, decimals)) decimals = 0;
    return rtl::FormatFixed(x, decimals, settings) + L" " + (DecimalUnits ? decimalUnits : binaryUnits)[unit];
}
