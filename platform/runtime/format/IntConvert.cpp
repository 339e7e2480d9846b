/*
 * Turns text into 32-bit or 64-bit integers through one scanner, Parse, which takes the width and
 * range as parameters. The Try functions report its failure as false; the Def and raising
 * functions build on them and turn false into a default or an EConvertError. No state is kept
 * between calls, and a result is written only on success.
 */
#include "platform/runtime/format/IntConvert.h"

#include <string>

#include "platform/runtime/Exceptions.h"

namespace rtl {
namespace {

int DigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Reads into an unsigned magnitude; `bits` limits hexadecimal texts, which (as in the class
// library) give the bit pattern of the type, so "$FFFFFFFF" is -1 for 32 bits.
bool Parse(std::wstring_view text, unsigned bits, std::int64_t minValue, std::int64_t maxValue, std::int64_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == L' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    bool hex = false;
    if (i < text.size() && text[i] == L'$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
        hex = true;
        i += 2;
    }
    // An empty text, "-" or "$" ends here; otherwise the loops below would run zero times and
    // yield 0.
    if (i >= text.size()) return false;

    std::uint64_t magnitude = 0;
    if (hex) {
        unsigned significant = 0;
        for (; i < text.size(); ++i) {
            int d = DigitValue(text[i]);
            if (d < 0) return false;
            // Leading zeros do not count towards the width: for 32 bits "$00000000FF" is 255, but
            // "$100000000" has nine significant digits and fails.
            if (magnitude != 0 || d != 0) ++significant;
            if (significant * 4 > bits) return false;
            magnitude = magnitude << 4 | static_cast<unsigned>(d);
        }
        std::int64_t pattern;
        if (bits == 64)
            pattern = static_cast<std::int64_t>(magnitude);
        else
            pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        // Negated as unsigned because the lowest 64-bit value has no positive counterpart and
        // signed negation would overflow.
        value = negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(pattern)) : pattern;
        return true;
    }

    // Negating minValue directly could overflow, so 1 is added before and again after. For 32 bits
    // the limit is 2147483648 with a minus sign, 2147483647 without.
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(-(minValue + 1)) + 1
                                         : static_cast<std::uint64_t>(maxValue);
    for (; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c < L'0' || c > L'9') return false;
        unsigned d = static_cast<unsigned>(c - L'0');
        // Tested before multiplying so that magnitude cannot wrap. After 214748364, a digit 8
        // fails without a minus sign, as (2147483647 - 8) / 10 is 214748363, but passes with one,
        // where the quotient is 214748364.
        if (magnitude > (limit - d) / 10) return false;
        magnitude = magnitude * 10 + d;
    }
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

[[noreturn]] void NotAnInteger(std::wstring_view text) {
    throw EConvertError(L"'" + std::wstring(text) + L"' is not a valid integer value");
}

}  // namespace

bool TryStrToInt64(std::wstring_view text, std::int64_t& value) {
    return Parse(text, 64, INT64_MIN, INT64_MAX, value);
}

bool TryStrToInt(std::wstring_view text, std::int32_t& value) {
    std::int64_t wide = 0;
    if (!Parse(text, 32, INT32_MIN, INT32_MAX, wide)) return false;
    value = static_cast<std::int32_t>(wide);
    return true;
}

std::int64_t StrToInt64Def(std::wstring_view text, std::int64_t defaultValue) {
    std::int64_t value = 0;
    return TryStrToInt64(text, value) ? value : defaultValue;
}

std::int32_t StrToIntDef(std::wstring_view text, std::int32_t defaultValue) {
    std::int32_t value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

std::int64_t StrToInt64(std::wstring_view text) {
    std::int64_t value = 0;
    if (!TryStrToInt64(text, value)) NotAnInteger(text);
    return value;
}

std::int32_t StrToInt(std::wstring_view text) {
    std::int32_t value = 0;
    if (!TryStrToInt(text, value)) NotAnInteger(text);
    return value;
}

}  // namespace rtl
