#pragma once
// Integers as decimal, hexadecimal, octal and binary text with leading zeros and digit groups,
// such texts read back, and byte counts as sizes with units.
#include <cstdint>
#include <string>
#include <string_view>

// The notation of a number edit.
enum TNumMode : std::uint8_t { nmDecimal, nmHex, nmOctal, nmBin, nmZeroDec };

// At least `Digits` digits, leading zeros after the sign (-7 with 3 gives -007).
std::wstring ZeroPadInt(std::int64_t Value, int Digits);
std::wstring PadLeftChar(std::wstring_view S, wchar_t C, int Count);
// Width 0: plain. Otherwise right-aligned with blanks in |Width| characters; a negative Width
// also groups the digits by three with the current thousands separator (1234567 at -10 gives
// "   1,234,567"; a separator only ever stands between two digits).
std::wstring IntToStrWidth(std::int64_t Value, int Width);
// `C` before every `GroupLen`-th character from the right that has a character to its left.
std::wstring InsertGroupChar(std::wstring_view S, int GroupLen, wchar_t C);
// Upper-case hexadecimal, octal or binary digits, zero-padded to `Digits`, grouped by blanks.
std::wstring IntToHexGrouped(std::uint32_t Value, int Digits, int GroupLen);
std::wstring IntToOctGrouped(std::uint32_t Value, int Digits, int GroupLen);
std::wstring IntToBinGrouped(std::uint32_t Value, int Digits, int GroupLen);
// ZeroPadInt or IntToStrWidth to `Digits`, then the digits grouped by blanks.
std::wstring IntToDecGrouped(std::int64_t Value, int Digits, int GroupLen, bool ZeroPad);

// Readers of texts with an optional "-" and the base's prefix ("$", "%", "!"); blanks are
// ignored. False (or EConvertError with the texts "%s is not a valid hex value", "... octal
// value", "... binary value") for other characters and for values outside the Int64 range.
bool TryHexStrToInt64(std::wstring_view S, std::int64_t& V);
std::int64_t HexStrToInt64(std::wstring_view S);
bool TryOctStrToInt64(std::wstring_view S, std::int64_t& V);
std::int64_t OctStrToInt64(std::wstring_view S);
bool TryBinStrToInt64(std::wstring_view S, std::int64_t& V);
std::int64_t BinStrToInt64(std::wstring_view S);

// Decimals below 1: true; above 2: false; else X lies within 0.1 (0.01) of a whole number.
bool IsNearlyWhole(double X, int Decimals);
// "999 B", "1.50 KiB", "150 kB", "1.50 GiB"; `DecSeparator` (unless the null character)
// replaces the current decimal separator.
std::wstring SizeToStr(std::int64_t Size, bool DecimalUnits, bool DropZeroDecimals, wchar_t DecSeparator);
