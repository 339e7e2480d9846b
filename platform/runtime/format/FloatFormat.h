#pragma once
// Fixed-point texts of floating-point values: the value is
// first taken to 15 significant digits, then rounded half away from zero to `decimals` places
// (1.005 with 2 places gives 1.01), with the settings' decimal separator and no digit groups.
// A result that rounds to zero has no sign; NaN and the infinities give "NAN", "INF", "-INF".
#include <string>
#include <string_view>

#include "platform/runtime/format/FormatSettings.h"

namespace rtl {

// `decimals` is taken between 0 and 18.
std::wstring FormatFixed(double value, int decimals, const FormatSettings& settings);
std::wstring FormatFixed(double value, int decimals);

// The shortest text of the value's 15 significant digits: fixed-point while the first digit
// stands between the 15th place before the decimal separator and the 5th place after it
// (123.5, 0.0001), otherwise scientific with the exponent as it is ("1E15", "-2.5E-7").
std::wstring FloatToStr(double value, const FormatSettings& settings);
std::wstring FloatToStr(double value);
// Reads such a text, or any plain decimal number (blanks around it, a sign, the settings'
// decimal separator, an exponent after "E"); "NAN", "INF" and "-INF" as FloatToStr writes them.
// False for anything else, digit groups included.
bool TryStrToFloat(std::wstring_view text, double& value, const FormatSettings& settings);
bool TryStrToFloat(std::wstring_view text, double& value);

}  // namespace rtl
