#pragma once
// The start-up of the uninstaller and the watchdog trigger: the suite's common start-up with an
// older language choice (two-letter codes only, the interface language through a fixed table)
// and an icon design read from the configuration file alone.
#include <windows.h>

#include <string>
#include <vector>

// The two-letter code of a primary language (the low ten bits of a language id); "en" for one
// the table does not hold.
std::wstring LanguageCodeOfPrimary(unsigned primaryLanguage);

// The first two characters of a given code ("lang" or LangID), lower-cased, when both are ASCII
// letters; empty (not given) otherwise, so nothing else can reach the catalogue path.
std::wstring TwoLetterCode(const std::wstring& value);

// The option's code, else the configured one, else the code of the interface language
// `uiLanguage` (`userLanguage` when that is 0).
std::wstring SelectHelperLanguage(const std::wstring& option, const std::wstring& configured, LANGID uiLanguage,
                                  LANGID userLanguage);

// The value of the option "lang" among `args`; empty when not given.
std::wstring LanguageOption(const std::vector<std::wstring>& args);

// The icon design from the option "design", else from "IconStyle" of the configuration file
// itself (no second look in the program folder), else 0.
BYTE ReadHelperIconDesign(const std::vector<std::wstring>& args, const std::wstring& cfgFileName);

// Start-up steps 2 to 5: translation exclusions, the configuration file "Corvex.cfg" in the
// backup program's settings folder, the text domains of the class library and "Units", the
// language, and the icon groups "default" and "dialogs" from the folder "images".
void HelperStartup();
