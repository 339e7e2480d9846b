#include "platform/runtime/FloatFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rtl {
namespace {

constexpr int Precision = 15;

// The value's 15 significant digits and the decimal exponent of the first one.
void SignificantDigits(double magnitude, std::string& digits, int& exponent) {
    char buffer[64];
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
    RoundTo(digits, exponent + 1 + decimals, exponent);

    // Digit at position `i` counted from the decimal point (0 = the first one before it).
    const int integerDigits = exponent + 1;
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
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (value < 0 && !zero) text.insert(text.begin(), L'-');
    return text;
}

std::wstring FormatFixed(double value, int decimals) { return FormatFixed(value, decimals, CurrentFormatSettings()); }

}  // namespace rtl
