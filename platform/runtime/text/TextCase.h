#pragma once
// Case mapping and case-insensitive comparison with the user's locale. Upper- and lower-casing
// keep the length of the text, so positions found in a mapped text hold in the original.
#include <string>
#include <string_view>

namespace rtl {

std::wstring AnsiUpperCase(std::wstring_view text);
std::wstring AnsiLowerCase(std::wstring_view text);
// <0, 0 or >0 by the user's locale, without regard to case.
int AnsiCompareText(std::wstring_view a, std::wstring_view b);
bool AnsiSameText(std::wstring_view a, std::wstring_view b);

}  // namespace rtl
