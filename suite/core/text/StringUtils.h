#pragma once
// Small text routines of the whole suite: case-insensitive search, removing and replacing
// characters, and the readers that take items and numbers off the front of a separated list.
// Positions count characters from 1; 0 means "not found".
#include <cstdint>
#include <string>
#include <string_view>

enum TTextChange : std::uint8_t { tcNone, tcLower, tcUpper };

// Position of `Sub` in `S` without regard to case (the user's locale); 0 when absent or empty.
int TextPos(std::wstring_view Sub, std::wstring_view S);
// The same, searching from position `Start`; 0 when `Start` lies outside `S`.
int TextPosEx(std::wstring_view Sub, std::wstring_view S, int Start);

// `S` without any of the characters in `Chars`.
std::wstring RemoveChars(std::wstring_view S, std::wstring_view Chars);
std::wstring ChangeCase(std::wstring_view S, TTextChange Mode);
// `S` without blanks (character 32; tabs stay).
std::wstring RemoveSpaces(std::wstring_view S);
std::wstring RepeatChar(wchar_t C, std::uint8_t N);
bool IsEmptyStr(std::wstring_view S);
std::wstring ReplaceChar(std::wstring_view S, wchar_t Old, wchar_t New);
std::wstring RemoveLeadingChar(std::wstring_view S, wchar_t C);
std::wstring RemoveTrailingChar(std::wstring_view S, wchar_t C);
// The text before the first `Sep`, or all of `S`.
std::wstring GetFirstItem(std::wstring_view S, wchar_t Sep);

// The readers below remove what they read from the front of `S`, separator included, so a
// "while S is not empty: read" loop always ends.

// The text before the first `Sep` (all of `S` when there is none).
std::wstring ReadNextItem(std::wstring& S, wchar_t Sep);
// The next item after leading blanks and control characters. An item that begins with `Quote`
// runs to the first `Sep` outside quotes and is returned without its quotes, doubled quotes
// made one, text after the closing quote dropped; one without a closing quote comes back as it
// stands, and one of fewer than three characters ('') is empty. Other items are returned as
// they stand.
std::wstring ReadNextQuotedItem(std::wstring& S, wchar_t Sep, wchar_t Quote);
// The number before the first of `Delims` (decimal, or hexadecimal after "$"). An empty list
// gives `Default`; text that is no number gives `Default` and sets `Error` (never clears it).
// The number text and its delimiter are removed in both cases.
std::int64_t ReadNextIntSet(std::wstring& S, std::wstring_view Delims, std::int64_t Default, bool& Error);
std::int64_t ReadNextIntEx(std::wstring& S, wchar_t Delim, std::int64_t Default, bool& Error);
std::int64_t ReadNextInt(std::wstring& S, wchar_t Delim, std::int64_t Default);

// From `Pos` on, the text from the next `Quote` to the one after it, both included; `Pos` then
// points behind it. Without such a pair: empty, and `Pos` unchanged.
std::wstring FindQuotedStr(std::wstring_view S, wchar_t Quote, int& Pos);
// The items of `S` (as ReadNextQuotedItem reads them) one per line, joined by CR LF. `Count`
// counts the lines, except a first line that is empty.
std::wstring SplitToLines(std::wstring_view S, wchar_t Sep, wchar_t Quote, int& Count);
