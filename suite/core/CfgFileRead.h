#pragma once
// Small readers used while the start-up reads the backup program's configuration file and the
// command line: an INI integer by the suite's rule (0x.. is hexadecimal, a text that is no number
// gives the default) and the option-word rule (the lower-cased word is the same-length
// beginning of the keyword).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::int32_t ReadCfgInteger(const std::wstring& fileName, const wchar_t* section, const wchar_t* ident,
                            std::int32_t defaultValue);
bool OptionWordMatches(const std::wstring& word, std::wstring_view keyword);
// True when `args` hold a plain option matching `keyword` ("/dark", "-d").
bool HasOption(const std::vector<std::wstring>& args, std::wstring_view keyword);
