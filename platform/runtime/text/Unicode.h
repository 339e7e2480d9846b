#pragma once
// Conversions at the edges: UTF-8 (catalogs, mail, zip names), code pages (ANSI files, logs).
#include <string>
#include <string_view>

namespace rtl {

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
// codePage: CP_ACP, CP_OEMCP or a number; characters the code page lacks become its default.
std::string WideToCodePage(std::wstring_view text, unsigned codePage);
std::wstring CodePageToWide(std::string_view text, unsigned codePage);
// As WideToCodePage, but false (and `out` empty) when a character has no exact equivalent in
// the code page, where WideToCodePage would put the default character or a look-alike.
bool WideToCodePageExact(std::wstring_view text, unsigned codePage, std::string& out);

}  // namespace rtl
