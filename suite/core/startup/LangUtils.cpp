/*
 * Settles the configuration file and the language of the texts at start-up. InitTranslation first
 * computes the default CfgFileName; SelectLanguage then has ReadLanguageOptions go through the
 * command line, which may move that file before its language entry is read. The language comes
 * from the option, else from the configuration file, else from the user's Windows interface
 * language. It ends up in LangCode, which is handed to i18n, and as a number in LangId.
 */
#include "suite/core/startup/LangUtils.h"

#include <windows.h>

#include <array>

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/MemIniFile.h"
#include "platform/runtime/text/CommandLine.h"
#include "platform/runtime/text/SystemString.h"
#include "platform/runtime/text/TextReplace.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/system/WinApiUtils.h"

std::wstring LangCode;
std::uint32_t LangId = 0;

namespace {

// LangIdFromTable returns the first entry whose short name begins the text. The names are all
// different and two letters long, so their order does not matter now; a longer name such as
// "zh-TW" would have to stand before "zh" to be found.
constexpr std::array<TLangEntry, 82> kLanguages{{
    {L"af", 0x0436}, {L"ar", 0x0401}, {L"be", 0x0423}, {L"bg", 0x0402}, {L"bo", 0x0451}, {L"ca", 0x0403},
    {L"co", 0x0483}, {L"cs", 0x0405}, {L"cy", 0x0452}, {L"da", 0x0406}, {L"de", 0x0407}, {L"el", 0x0408},
    {L"en", 0x0409}, {L"es", 0x0C0A}, {L"et", 0x0425}, {L"fa", 0x0429}, {L"fi", 0x040B}, {L"fo", 0x0438},
    {L"fr", 0x040C}, {L"fy", 0x0462}, {L"ga", 0x083C}, {L"gd", 0x0491}, {L"gl", 0x0456}, {L"hi", 0x0439},
    {L"hr", 0x041A}, {L"hu", 0x040E}, {L"hy", 0x042B}, {L"id", 0x0421}, {L"ii", 0x0478}, {L"is", 0x040F},
    {L"it", 0x0410}, {L"ja", 0x0411}, {L"ka", 0x0437}, {L"kk", 0x043F}, {L"ko", 0x0412}, {L"ku", 0x0492},
    {L"ky", 0x0440}, {L"lb", 0x046E}, {L"lo", 0x0454}, {L"lt", 0x0427}, {L"lv", 0x0426}, {L"mi", 0x0481},
    {L"mk", 0x042F}, {L"mn", 0x0450}, {L"mt", 0x043A}, {L"ne", 0x0461}, {L"nl", 0x0413}, {L"no", 0x0414},
    {L"om", 0x0472}, {L"or", 0x0448}, {L"pa", 0x0446}, {L"pl", 0x0415}, {L"ps", 0x0463}, {L"pt", 0x0416},
    {L"rm", 0x0417}, {L"ro", 0x0418}, {L"ru", 0x0419}, {L"sa", 0x044F}, {L"se", 0x043B}, {L"sk", 0x041B},
    {L"sl", 0x0424}, {L"so", 0x0477}, {L"sq", 0x041C}, {L"st", 0x0430}, {L"sv", 0x041D}, {L"sw", 0x0441},
    {L"ta", 0x0449}, {L"th", 0x041E}, {L"tk", 0x0442}, {L"tr", 0x041F}, {L"tt", 0x0444}, {L"ug", 0x0480},
    {L"uk", 0x0422}, {L"ur", 0x0420}, {L"uz", 0x0443}, {L"ve", 0x0433}, {L"vi", 0x042A}, {L"wo", 0x0488},
    {L"xh", 0x0434}, {L"yo", 0x046A}, {L"zh", 0x0804}, {L"zu", 0x0435},
}};

// The configuration file named by the argument of "ini" or "portable".
std::wstring RedirectedConfigFile(const std::wstring& current, const std::wstring& arg, bool portable) {
    // arg must not be empty, since back() is called at once; ReadLanguageOptions checks this
    // before the call. A trailing backslash marks a folder, in which the current file name is
    // kept.
    if (arg.back() == L'\\') return arg + rtl::ExtractFileName(current);
    // Only with portable does the file name come from arg, with the extension .cfg: "sub\my.ini"
    // becomes PrgPath + "sub\my.cfg". Otherwise just the folder of arg counts, so "D:\set\my.ini"
    // gives "D:\set\" + the current file name.
    std::wstring name = portable ? ChangeExt(rtl::ExtractFileName(arg), L".cfg") : rtl::ExtractFileName(current);
    bool hasFolder = arg.find(L'\\') != std::wstring::npos;
    std::wstring folder;
    if (IsAbsolutePath(arg))
        folder = rtl::ExtractFilePath(arg);
    else if (portable)
        folder = hasFolder ? PrgPath + rtl::ExtractFilePath(arg) : PrgPath;
    else
        folder = hasFolder ? ExpandRelativePath(rtl::ExtractFilePath(arg)) : rtl::ExtractFilePath(current);
    return AppendPathDelimiter(folder) + name;
}

std::wstring ReadConfiguredLanguage(const std::wstring& fileName) {
    try {
        rtl::MemIniFile ini(fileName);
        return ini.ReadString(L"Language", L"LangID", L"");
    } catch (const rtl::Exception&) {
        return {};  // an unreadable file gives no language, like a missing one
    }
}

}  // namespace

std::wstring GetLanguageCode(std::uint16_t id) {
    std::array<wchar_t, LOCALE_NAME_MAX_LENGTH> name{};
    int n = LCIDToLocaleName(MAKELCID(id, SORT_DEFAULT), name.data(), static_cast<int>(name.size()), 0);
    // The returned length includes the terminating null, so 1 is an empty name and 0 a failure.
    return n > 1 ? std::wstring(name.data()) : std::wstring();
}

std::uint16_t GetLangIdFromCode(const std::wstring& code) {
    if (code.empty()) return 0;
    DWORD value = 0;
    // LOCALE_RETURN_NUMBER stores the value as a DWORD, yet the buffer size is counted in wchar_t:
    // 4 / 2 = 2.
    if (!GetLocaleInfoEx(code.c_str(), LOCALE_ILANGUAGE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value),
                         sizeof(value) / sizeof(wchar_t)))
        return 0;
    return static_cast<std::uint16_t>(value);
}

std::uint16_t LangIdFromTable(const std::wstring& text) {
    for (const TLangEntry& entry : kLanguages) {
        std::size_t n = wcslen(entry.ShortName);
        // Only the beginning is compared, without case: "de-AT" gives 0x0407, the same as "DE".
        if (text.size() >= n && _wcsnicmp(text.c_str(), entry.ShortName, n) == 0)
            return static_cast<std::uint16_t>(entry.Id);
    }
    return 0;
}

std::wstring GetUserUILanguageCode() {
    LANGID id = GetUserDefaultUILanguage();
    if (id == 0) id = GetUserDefaultLangID();
    return GetLanguageCode(id);
}

std::wstring ExpandEnvVars(const std::wstring& text) {
    std::wstring result = text;
    std::size_t pos = 0;
    for (;;) {
        // The search runs over text while the replacements go into result, so the positions stay
        // valid and percent signs inside an inserted value do not start a new name. "%%" has an
        // empty name and is removed; a percent sign without a partner stays.
        std::size_t open = text.find(L'%', pos);
        if (open == std::wstring::npos) break;
        std::size_t close = text.find(L'%', open + 1);
        if (close == std::wstring::npos) break;
        std::wstring name = text.substr(open + 1, close - open - 1);
        std::wstring value;
        if (!name.empty()) {
            value = rtl::EnvironmentVariable(name.c_str());
        }
        // Every occurrence of %name%, without regard to case.
        result = rtl::ReplaceTextNoCase(result, L"%" + name + L"%", value);
        pos = close + 1;
    }
    return result;
}

std::wstring ReadLanguageOptions() {
    std::wstring language;
    std::wstring configArg;
    bool portable = false;
    for (const std::wstring& arg : rtl::ProgramArguments()) {
        if (arg.empty() || (arg[0] != L'/' && arg[0] != L'-')) continue;
        std::wstring word = arg.substr(1);
        std::wstring value = word;
        if (ReadOptionValue(value, L"lang")) {
            // A code that is no locale name could steer the catalogue path: not given.
            if (i18n::IsValidLanguageCode(value)) language = value;
            continue;
        }
        value = word;
        if (ReadOptionValue(value, L"ini")) {
            configArg = ExpandEnvVars(value);
        } else if (MatchOption(word, L"portable")) {
            portable = true;
            // PrgPath ends in a backslash, so it is treated as a folder. A path given by "ini"
            // wins whichever of the two options comes first.
            if (configArg.empty()) configArg = PrgPath;
        }
    }
    // Has to precede ReadConfiguredLanguage, which must read the redirected file. It also runs
    // when "lang" is given, because the redirection is wanted whatever the source of the language.
    if (!configArg.empty()) CfgFileName = RedirectedConfigFile(CfgFileName, configArg, portable);
    if (!language.empty()) return language;
    std::wstring configured = ReadConfiguredLanguage(CfgFileName);
    return i18n::IsValidLanguageCode(configured) ? configured : std::wstring();
}

std::wstring SelectLanguage() {
    std::wstring code = ReadLanguageOptions();
    if (code.empty()) code = GetUserUILanguageCode();
    // LangId becomes 0 when Windows does not know the code; LangCode keeps the code all the same.
    LangId = GetLangIdFromCode(code);
    LangCode = code;
    return code;
}

void SetTranslationExclusions() {
    i18n::AddIgnoreClass(L"TFont");
    i18n::AddIgnoreClass(L"TSVGIconItem");
    i18n::AddIgnoreProperty(L"TSVGIconImage", L"SVGText");
}

void InitTranslation(const std::wstring& configFolder, const std::wstring& configFile,
                     std::initializer_list<const wchar_t*> domains) {
    std::wstring fileName = configFile.empty() ? PrgName + L".cfg" : configFile;
    // "C:\x", "\x" and "\\server\x" count as absolute. An empty folder is relative and stands for
    // the application-data folder itself.
    bool relative = (configFolder.empty() || configFolder[0] != L'\\') &&
                    (configFolder.size() < 2 || configFolder[1] != L':');
    std::wstring folder = configFolder;
    CfgSubDir.clear();
    if (relative) {
        folder = GetAppDataFolder() + L'\\' + configFolder;
        CfgSubDir = configFolder;
    }
    CfgFileName = AppendPathDelimiter(folder) + fileName;
    for (const wchar_t* domain : domains) i18n::AddDomainForResourceString(domain);
    // Needs CfgFileName as set above, and sets the LangCode used next. A redirection in here
    // changes CfgFileName but leaves CfgSubDir as it is.
    SelectLanguage();
    i18n::UseLanguage(LangCode);
}
