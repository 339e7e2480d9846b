/*
 * Turns doubles into text and back by way of decimal digits. SignificantDigits yields 15 digits
 * and the exponent of the first; FormatFixed rounds them with RoundTo and lays them out around the
 * separator, while FloatToStr drops trailing zeros and picks fixed or scientific form.
 * TryStrToFloat goes the other way, building a plain ASCII copy that from_chars can read. The
 * overloads without settings use CurrentFormatSettings.
 */
#include "platform/runtime/format/FloatFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace rtl {
namespace {

constexpr int Precision = 15;

// The value's 15 significant digits and the decimal exponent of the first one.
void SignificantDigits(double magnitude, std::string& digits, int& exponent) {
    char buffer[64];
    // One digit before the point and Precision - 1 after it make 15: 123.5 prints as
    // 1.23500000000000e+02, giving the digits 123500000000000 and the exponent 2. The loop keeps
    // digits only, so the decimal point of the C locale does not matter.
    std::snprintf(buffer, sizeof buffer, "%.*e", Precision - 1, magnitude);
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    exponent = *p == 'e' ? std::atoi(p + 1) : 0;
}

// Rounds `digits` to its first `keep` digits, half away from zero; a carry out of the first
// digit adds a digit in front and raises the exponent.
void RoundTo(std::string& digits, int keep, int& exponent) {
    if (keep >= static_cast<int>(digits.size())) return;
    // The value is below a tenth of the last place kept, so nothing can round up: 0.0004 with 2
    // decimals gives keep -1.
    if (keep < 0) {
        digits.clear();
        return;
    }
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (!up) return;
    int i = keep - 1;
    for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) digits[static_cast<size_t>(i)] = '0';
    if (i >= 0) {
        ++digits[static_cast<size_t>(i)];
    } else {
        // Either all kept digits were 9 or none was kept. 9.996 with 2 decimals turns 999 into
        // 1000 and the exponent from 0 into 1, giving 10.00; 0.006 has keep 0 and becomes the
        // single digit 1, giving 0.01.
        digits.insert(digits.begin(), '1');
        ++exponent;
    }
}

}  // namespace

std::wstring FormatFixed(double value, int decimals, const FormatSettings& settings) {
    if (std::isnan(value)) return L"NAN";
    if (std::isinf(value)) return value < 0 ? L"-INF" : L"INF";
    decimals = std::clamp(decimals, 0, 18);

    std::string digits;
    int exponent = 0;
    SignificantDigits(std::fabs(value), digits, exponent);
    // Keeps the digits before the separator plus the decimals: 1.005 with 2 places has exponent 0,
    // keeps 3 digits, and the 5 after them lifts 100 to 101.
    RoundTo(digits, exponent + 1 + decimals, exponent);

    // Digit at position `i` counted from the decimal point (0 = the first one before it).
    const int integerDigits = exponent + 1;
    // Indexes outside the digits give 0, before the first as well as after the last: 0.05 with 3
    // decimals reads indexes -1, 0 and 1 and gives 0.050.
    auto digitAt = [&](int index) -> wchar_t {
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(index)] : L'0';
    };
    std::wstring text;
    if (integerDigits <= 0) text += L'0';
    for (int i = 0; i < integerDigits; ++i) text += digitAt(i);
    if (decimals > 0) {
        text += settings.DecimalSeparator;
        for (int i = 0; i < decimals; ++i) text += digitAt(integerDigits + i);
    }
    // Tested after rounding, so -0.001 with 2 places gives 0.00 without a sign.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero) text.insert(text.begin(), L'-');
    return text;
}

std::wstring FormatFixed(double value, int decimals) { return FormatFixed(value, decimals, CurrentFormatSettings()); }

std::wstring FloatToStr(double value, const FormatSettings& settings) {
    if (std::isnan(value)) return L"NAN";
    if (std::isinf(value)) return value < 0 ? L"-INF" : L"INF";
    // Zero, negative zero included, must leave here: dropping the trailing zeros below would leave
    // no digit to append.
    if (value == 0) return L"0";
    std::string digits;
    int exponent = 0;
    SignificantDigits(std::fabs(value), digits, exponent);
    digits.erase(digits.find_last_not_of('0') + 1);
    std::wstring text = value < 0 ? L"-" : L"";
    auto append = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) text += static_cast<wchar_t>(digits[i]);
    };
    if (exponent >= Precision || exponent <= -5) {
        append(0, 1);
        if (digits.size() > 1) {
            text += settings.DecimalSeparator;
            append(1, digits.size());
        }
        text += L'E' + std::to_wstring(exponent);
    } else if (exponent < 0) {
        text += L'0';
        text += settings.DecimalSeparator;
        // 0.0001 has exponent -4, so 3 zeros stand between the separator and the 1.
        text.append(static_cast<std::size_t>(-exponent - 1), L'0');
        append(0, digits.size());
    } else {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        append(0, std::min(whole, digits.size()));
        if (digits.size() < whole) text.append(whole - digits.size(), L'0');
        if (digits.size() > whole) {
            text += settings.DecimalSeparator;
            append(whole, digits.size());
        }
    }
    return text;
}

std::wstring FloatToStr(double value) { return FloatToStr(value, CurrentFormatSettings()); }

bool TryStrToFloat(std::wstring_view text, double& value, const FormatSettings& settings) {
    while (!text.empty() && text.front() <= L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() <= L' ') text.remove_suffix(1);
    auto same = [&](std::wstring_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(), [](wchar_t a, wchar_t b) { return towupper(a) == b; });
    };
    if (same(L"NAN")) return value = std::nan(""), true;
    if (same(L"INF") || same(L"+INF")) return value = HUGE_VAL, true;
    if (same(L"-INF")) return value = -HUGE_VAL, true;
    // Plain ASCII with "." for the separator, checked piece by piece: sign, digits, separator,
    // digits (at least one digit in all), then an exponent.
    std::string plain;
    std::size_t i = 0, digits = 0;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) plain += static_cast<char>(text[i++]);
    // The test against 128 keeps out digits of other scripts, which the cast to char would mangle.
    for (; i < text.size() && iswdigit(text[i]) && text[i] < 128; ++i, ++digits) plain += static_cast<char>(text[i]);
    if (i < text.size() && text[i] == settings.DecimalSeparator) {
        plain += '.';
        for (++i; i < text.size() && iswdigit(text[i]) && text[i] < 128; ++i, ++digits) plain += static_cast<char>(text[i]);
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) plain += static_cast<char>(text[i++]);
        std::size_t exponentDigits = 0;
        for (; i < text.size() && iswdigit(text[i]) && text[i] < 128; ++i, ++exponentDigits)
            plain += static_cast<char>(text[i]);
        if (exponentDigits == 0) return false;
    }
    if (i != text.size()) return false;
    // from_chars takes a leading minus but no leading plus.
    const char* first = plain.c_str() + (plain[0] == '+' ? 1 : 0);
    double result = 0;
    auto [end, error] = std::from_chars(first, plain.c_str() + plain.size(), result);
    // A number too large for a double, such as 1E400, fails here; `value` is unchanged whenever
    // the result is false.
    if (error != std::errc() || end != plain.c_str() + plain.size()) return false;
    value = result;
    return true;
}

bool TryStrToFloat(std::wstring_view text, double& value) { return TryStrToFloat(text, value, CurrentFormatSettings()); }

}  // namespace rtl
