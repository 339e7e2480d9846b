#pragma once
// The language of the suite's texts: language codes and identifiers, the choice from the
// command line, the configuration file or the user's interface language, and the start-up step
// that binds the text domains.
#include <cstdint>
#include <initializer_list>
#include <string>

struct TLangEntry {
    const wchar_t* ShortName;
    std::uint32_t Id;
};

// Set by SelectLanguage, then only read.
extern std::wstring LangCode;
extern std::uint32_t LangId;

std::wstring GetLanguageCode(std::uint16_t id);
std::uint16_t GetLangIdFromCode(const std::wstring& code);
std::uint16_t LangIdFromTable(const std::wstring& text);
std::wstring GetUserUILanguageCode();
std::wstring ExpandEnvVars(const std::wstring& text);
// The language code from the option "lang" or the configuration file; may redirect CfgFileName
// by the options "ini" and "portable". A malformed code counts as not given.
std::wstring ReadLanguageOptions();
std::wstring SelectLanguage();
// Start-up step 2: fonts, SVG icon items and the SVG text of icon images are never translated.
void SetTranslationExclusions();
// The text domain of the run-time library's own strings (standard button captions and titles).
inline constexpr const wchar_t* kRuntimeTextDomain = L"runtime";
void InitTranslation(const std::wstring& configFolder, const std::wstring& configFile,
                     std::initializer_list<const wchar_t*> domains);
