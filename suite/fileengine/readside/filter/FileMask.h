#pragma once
// The file-mask language of the name filter: "*" any run of characters, "?" one character,
// "[a-z]" / "[!...]" one character of (or not of) a set, every other character itself; the
// letters a-z compare without case, everything else exactly, and the whole name must match.
#include <string>
#include <string_view>

// False for a mask the language rejects: more than 30 "*" (a run counts once), a "[" without
// "]", an empty set, a set that begins with "-".
bool IsValidFileMask(std::wstring_view mask);
// Whether `text` matches `mask`; false for an invalid mask.
bool MatchesFileMask(std::wstring_view mask, std::wstring_view text);
