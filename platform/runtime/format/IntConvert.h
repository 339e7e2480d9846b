#pragma once
// Integer conversion: no blanks, an optional sign, then decimal digits, or hexadecimal digits
// after "$" (also after "0x"/"0X"). A value outside the type's range is "not a number", never a clamped value.
#include <cstdint>
#include <string_view>

namespace rtl {

bool TryStrToInt64(std::wstring_view text, std::int64_t& value);
bool TryStrToInt(std::wstring_view text, std::int32_t& value);
std::int64_t StrToInt64Def(std::wstring_view text, std::int64_t defaultValue);
std::int32_t StrToIntDef(std::wstring_view text, std::int32_t defaultValue);
// Raise EConvertError "'%s' is not a valid integer value".
std::int64_t StrToInt64(std::wstring_view text);
std::int32_t StrToInt(std::wstring_view text);

}  // namespace rtl
