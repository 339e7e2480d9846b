#pragma once
// Finding and replacing a text without regard to case (ordinal, upper-casing each character as
// Windows does), for names such as placeholders and environment variables.
#include <string>
#include <string_view>

namespace rtl {

// Position of the first occurrence of `pattern` at or after `from`; npos when none (or when
// `pattern` is empty).
std::size_t FindTextNoCase(std::wstring_view text, std::wstring_view pattern, std::size_t from = 0);
// Every occurrence of `pattern` replaced by `value`, scanning on behind each inserted value.
std::wstring ReplaceTextNoCase(std::wstring_view text, std::wstring_view pattern, std::wstring_view value);

}  // namespace rtl
