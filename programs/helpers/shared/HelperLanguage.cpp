/*
 * Prepares a helper program before its window exists: it locates the configuration file, picks the
 * language and loads the icons. HelperStartup runs the sequence and leaves the results in the
 * shared settings CfgSubDir, CfgFileName, LangCode and LangId. The other functions get their input
 * as arguments, apart from the program folder used for the icon design. The file name must be set
 * before the language and the icon design are read, since both come from that file unless an
 * option overrides them.
 */
#include "programs/helpers/shared/HelperLanguage.h"

#include <array>
#include <cwctype>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/CommandLine.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/startup/LangUtils.h"
#include "suite/core/ui/ImageLoader.h"

namespace {

struct PrimaryCode {
    unsigned primary;
    const wchar_t* code;
};

// The size must match the number of entries. A spare slot would be zero-filled, and looking up
// primary language 0 would then build a string from a null pointer instead of falling back to
// "en".
constexpr std::array<PrimaryCode, 82> kPrimaryCodes{{
    {0x01, L"ar"}, {0x02, L"bg"}, {0x03, L"ca"}, {0x04, L"zh"}, {0x05, L"cs"}, {0x06, L"da"}, {0x07, L"de"},
    {0x08, L"el"}, {0x09, L"en"}, {0x0A, L"es"}, {0x0B, L"fi"}, {0x0C, L"fr"}, {0x0E, L"hu"}, {0x0F, L"is"},
    {0x10, L"it"}, {0x11, L"ja"}, {0x12, L"ko"}, {0x13, L"nl"}, {0x14, L"no"}, {0x15, L"pl"}, {0x16, L"pt"},
    {0x17, L"rm"}, {0x18, L"ro"}, {0x19, L"ru"}, {0x1A, L"hr"}, {0x1B, L"sk"}, {0x1C, L"sq"}, {0x1D, L"sv"},
    {0x1E, L"th"}, {0x1F, L"tr"}, {0x20, L"ur"}, {0x21, L"id"}, {0x22, L"uk"}, {0x23, L"be"}, {0x24, L"sl"},
    {0x25, L"et"}, {0x26, L"lv"}, {0x27, L"lt"}, {0x29, L"fa"}, {0x2A, L"vi"}, {0x2B, L"hy"}, {0x2F, L"mk"},
    {0x30, L"st"}, {0x33, L"ve"}, {0x34, L"xh"}, {0x35, L"zu"}, {0x36, L"af"}, {0x37, L"ka"}, {0x38, L"fo"},
    {0x39, L"hi"}, {0x3A, L"mt"}, {0x3B, L"se"}, {0x3C, L"ga"}, {0x3F, L"kk"}, {0x40, L"ky"}, {0x41, L"sw"},
    {0x42, L"tk"}, {0x43, L"uz"}, {0x44, L"tt"}, {0x46, L"pa"}, {0x48, L"or"}, {0x49, L"ta"}, {0x4F, L"sa"},
    {0x50, L"mn"}, {0x51, L"bo"}, {0x52, L"cy"}, {0x54, L"lo"}, {0x56, L"gl"}, {0x61, L"ne"}, {0x62, L"fy"},
    {0x63, L"ps"}, {0x6A, L"yo"}, {0x6E, L"lb"}, {0x72, L"om"}, {0x77, L"so"}, {0x78, L"ii"}, {0x80, L"ug"},
    {0x81, L"mi"}, {0x83, L"co"}, {0x88, L"wo"}, {0x91, L"gd"}, {0x92, L"ku"},
}};

// Limited to ASCII on purpose of the rule in TwoLetterCode: a locale-dependent test could also let
// accented letters through.
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

}  // namespace

// Only the primary part counts, so regional variants share one code: 0x0407 and 0x0C07 both have
// the primary language 0x07 and give "de".
std::wstring LanguageCodeOfPrimary(unsigned primaryLanguage) {
    for (const PrimaryCode& entry : kPrimaryCodes)
        if (entry.primary == primaryLanguage) return entry.code;
    return L"en";
}

// "de-AT" and "DEU" both give "de", while "d" and "1a" give an empty string. Whether a catalogue
// exists for the code is not checked.
std::wstring TwoLetterCode(const std::wstring& value) {
    if (value.size() < 2 || !IsAsciiLetter(value[0]) || !IsAsciiLetter(value[1])) return {};
    std::wstring code = value.substr(0, 2);
    for (wchar_t& c : code) c = static_cast<wchar_t>(towlower(c));
    return code;
}

std::wstring SelectHelperLanguage(const std::wstring& option, const std::wstring& configured, LANGID uiLanguage,
                                  LANGID userLanguage) {
    // An option that yields no code counts as not given, so "lang" with the value "1" falls
    // through to the configured language.
    if (std::wstring code = TwoLetterCode(option); !code.empty()) return code;
    if (std::wstring code = TwoLetterCode(configured); !code.empty()) return code;
    const LANGID id = uiLanguage ? uiLanguage : userLanguage;
    return LanguageCodeOfPrimary(PRIMARYLANGID(id));
}

std::wstring LanguageOption(const std::vector<std::wstring>& args) {
    std::wstring language;
    for (const std::wstring& arg : args) {
        // Only arguments starting with "/" or "-" are options; the test for an empty one keeps the
        // access to its first character valid.
        if (arg.empty() || (arg[0] != L'/' && arg[0] != L'-')) continue;
        std::wstring word = arg.substr(1);
        // The loop does not stop at a hit, so the last "lang" option wins when there are several.
        if (ReadOptionValue(word, L"lang")) language = word;
    }
    return language;
}

BYTE ReadHelperIconDesign(const std::vector<std::wstring>& args, const std::wstring& cfgFileName) {
    const bool exists = sysfile::Attributes(cfgFileName) != INVALID_FILE_ATTRIBUTES;
    // Without the file no name is passed on, so the program folder is not searched either.
    return ReadIconDesign(args, exists ? cfgFileName : std::wstring(), PrgPath);
}

void HelperStartup() {
    SetTranslationExclusions();
    const std::wstring configFolder = GetBackupProgramIniPath(L"Corvex6\\");
    // A relative folder is placed below the application data folder and also kept in CfgSubDir; an
    // absolute one is used as it is and leaves CfgSubDir empty. "Corvex6\" thus leads to
    // "Corvex6\Corvex.cfg" below application data.
    const bool relative = !IsAbsolutePath(configFolder);
    CfgSubDir = relative ? configFolder : std::wstring();
    CfgFileName =
        AppendPathDelimiter(relative ? GetAppDataFolder() + L'\\' + configFolder : configFolder) + L"Corvex.cfg";
    i18n::AddDomainForResourceString(kRuntimeTextDomain);
    i18n::AddDomainForResourceString(L"Units");
    const std::vector<std::wstring> args = rtl::ProgramArguments();
    // A missing "LangID" reads as an empty string, which passes the choice on to the Windows
    // languages.
    LangCode = SelectHelperLanguage(LanguageOption(args), ReadIniFileString(CfgFileName, L"Language", L"LangID", L""),
                                    GetUserDefaultUILanguage(), GetUserDefaultLangID());
    LangId = 0;
    i18n::UseLanguage(LangCode);
    LoadImageGroups(L"images", {L"dialogs"}, ReadHelperIconDesign(args, CfgFileName));
}
