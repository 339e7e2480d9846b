#pragma once
// A count with its unit as text: "No files", "1 file", "12 files", with the locale's thousands
// separators from 10000 on when asked. Never raises: a bad format gives "Format error: ...".
#include <string>

// ManyFormat takes the count as "%u" (or any integer specifier).
std::wstring FormatCountText(const std::wstring& ZeroText, const std::wstring& OneText,
                             const std::wstring& ManyFormat, int Count, bool Thousands);
