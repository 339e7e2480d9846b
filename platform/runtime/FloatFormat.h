#pragma once
// Fixed-point texts of floating-point values, as the class library writes them: the value is
// first taken to 15 significant digits, then rounded half away from zero to `decimals` places
// (1.005 with 2 places gives 1.01), with the settings' decimal separator and no digit groups.
// A result that rounds to zero has no sign; NaN and the infinities give "NAN", "INF", "-INF".
#include <string>

#include "platform/runtime/FormatSettings.h"

namespace rtl {

// `decimals` is taken between 0 and 18.
std::wstring FormatFixed(double value, int decimals, const FormatSettings& settings);
std::wstring FormatFixed(double value, int decimals);

}  // namespace rtl
