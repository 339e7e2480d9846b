#pragma once
// Command-line options of the suite: how an option word is recognised and how an option is
// written. Arguments come from rtl::ProgramArguments (platform/runtime/text/CommandLine.h), whose
// splitting undoes exactly the quoting written here.
#include <string>
#include <string_view>

// True when `word` in lower case equals the beginning of `keyword` (given in lower case): an
// abbreviation matches, a longer word does not, the empty word matches every keyword.
bool MatchOption(std::wstring_view word, std::wstring_view keyword);

// "name:value" whose name matches `keyword`: `word` becomes the value (split at the first colon)
// and the result is true; otherwise `word` stays as it is.
bool ReadOptionValue(std::wstring& word, std::wstring_view keyword);

// `s` in double quotes with inner double quotes doubled, when `chars` is empty or `s` holds one
// of `chars`; otherwise `s` unchanged. The empty string stays empty.
std::wstring MakeQuotedStr(std::wstring_view s, std::wstring_view chars);

// " /" + name.
std::wstring CmdOption(std::wstring_view name);
// " /name:value", the whole option quoted when the value holds a blank, a tab or a double quote.
std::wstring CmdOptionStr(std::wstring_view name, std::wstring_view value);
std::wstring CmdOptionInt(std::wstring_view name, int value);
