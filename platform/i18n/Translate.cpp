/*
 * Turns a message id into the current language's text by looking it up in catalogs kept per domain
 * in one process-wide State. Gettext and DGettext both go through Lookup, which loads a domain's
 * catalogs the first time that domain is asked for and keeps them until the language or the locale
 * folder changes. Setters take the state's lock exclusively, getters share it. UseLanguage and
 * SetLocaleFolder may come in either order, since both drop the loaded catalogs.
 */
#include "platform/i18n/Translate.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <utility>

#include "platform/i18n/MoCatalog.h"
#include "platform/runtime/text/SystemString.h"

namespace i18n {
namespace {

std::wstring ExeFolder() {
    const std::wstring path = rtl::ModuleFileName();
    std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
}

std::wstring Lower(std::wstring_view text) {
    std::wstring result(text);
    for (auto& c : result) c = static_cast<wchar_t>(towlower(c));
    return result;
}

// Written at start-up, read from any thread afterwards; catalogs load on first use.
struct State {
    // Guards the fields below. It is not recursive: code that holds it must not call the public
    // getters, which lock it again.
    std::shared_mutex lock;
    std::wstring localeFolder = ExeFolder() + L"locale\\";
    std::wstring defaultDomain = L"default";
    std::vector<std::wstring> domains;
    std::wstring language;
    // By lower-case domain name: the regional catalog first, then the language's.
    std::map<std::wstring, std::vector<MoCatalog>, std::less<>> catalogs;
    std::set<std::wstring> ignoredClasses;                   // lower case
    std::set<std::pair<std::wstring, std::wstring>> ignoredProperties;
};

State& GetState() {
    static State state;
    return state;
}

// The language folders to try, best first: de-AT gives de_AT, then de.
std::vector<std::wstring> LanguageFolders(const std::wstring& code) {
    std::vector<std::wstring> folders;
    if (code.empty()) return folders;
    std::wstring regional = code;
    std::replace(regional.begin(), regional.end(), L'-', L'_');
    folders.push_back(regional);
    // Cuts at the first underscore, so zh-Hant-TW tries zh_Hant_TW and then zh, but not zh_Hant.
    // The test for cut > 0 keeps a code such as _AT from adding an empty folder name.
    std::size_t cut = regional.find(L'_');
    if (cut != std::wstring::npos && cut > 0) folders.push_back(regional.substr(0, cut));
    return folders;
}

// A regional catalog may hold only the texts that differ; the rest come from the language's.
std::vector<MoCatalog> LoadCatalogs(const State& state, std::wstring_view domain) {
    std::vector<MoCatalog> catalogs;
    for (const std::wstring& folder : LanguageFolders(state.language)) {
        MoCatalog catalog;
        std::wstring path = state.localeFolder + folder + L"\\LC_MESSAGES\\" + std::wstring(domain) + L".mo";
        // A missing or malformed file is skipped, so the result may be empty. Lookup stores an
        // empty result too, and the disk is not tried again for that domain until the catalogs are
        // cleared.
        if (catalog.LoadFromFile(path)) catalogs.push_back(std::move(catalog));
    }
    return catalogs;
}

bool FindIn(const std::vector<MoCatalog>& catalogs, std::wstring_view msgid, std::wstring& out) {
    for (const MoCatalog& catalog : catalogs) {
        if (const std::wstring* text = catalog.Find(msgid)) {
            // Copied while the caller holds the lock, because the pointer leads into a catalog
            // that a later UseLanguage destroys.
            out = *text;
            return true;
        }
    }
    return false;
}

// The translation of msgid in one domain; false when it has none.
bool Lookup(std::wstring_view domain, std::wstring_view msgid, std::wstring& out) {
    State& state = GetState();
    std::wstring key = Lower(domain);
    {
        std::shared_lock read(state.lock);
        if (state.language.empty()) return false;
        auto it = state.catalogs.find(key);
        if (it != state.catalogs.end()) return FindIn(it->second, msgid, out);
    }
    // A shared lock cannot be upgraded, so it is released first and another thread may load the
    // domain in between. Searching again under the exclusive lock keeps the files from being read
    // twice.
    std::unique_lock write(state.lock);
    auto it = state.catalogs.find(key);
    if (it == state.catalogs.end()) it = state.catalogs.emplace(key, LoadCatalogs(state, domain)).first;
    return FindIn(it->second, msgid, out);
}

std::wstring WithTrailingBackslash(std::wstring folder) {
    // An empty folder stays empty; a lone backslash would mean the root of the current drive.
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

}  // namespace

std::wstring Gettext(std::wstring_view msgid) {
    if (msgid.empty()) return {};
    std::wstring text;
    // DefaultDomain and SearchedDomains return copies and release the lock before Lookup runs.
    // Holding it here would deadlock once Lookup takes it exclusively to load a catalog.
    std::wstring defaultDomain = DefaultDomain();
    if (Lookup(defaultDomain, msgid, text)) return text;
    for (const std::wstring& domain : SearchedDomains())
        if (!EqualNoCase(domain, defaultDomain) && Lookup(domain, msgid, text)) return text;
    return std::wstring(msgid);
}

std::wstring DGettext(std::wstring_view domain, std::wstring_view msgid) {
    std::wstring text;
    if (!msgid.empty() && Lookup(domain, msgid, text)) return text;
    return std::wstring(msgid);
}

void SetLocaleFolder(const std::wstring& folder) {
    State& state = GetState();
    std::unique_lock write(state.lock);
    state.localeFolder = WithTrailingBackslash(folder);
    state.catalogs.clear();
}

std::wstring LocaleFolder() {
    State& state = GetState();
    std::shared_lock read(state.lock);
    return state.localeFolder;
}

void TextDomain(std::wstring_view domain) {
    State& state = GetState();
    std::unique_lock write(state.lock);
    state.defaultDomain = domain;
}

std::wstring DefaultDomain() {
    State& state = GetState();
    std::shared_lock read(state.lock);
    return state.defaultDomain;
}

void AddDomainForResourceString(std::wstring_view domain) {
    State& state = GetState();
    std::unique_lock write(state.lock);
    for (const std::wstring& listed : state.domains)
        if (EqualNoCase(listed, domain)) return;
    state.domains.emplace_back(domain);
}

std::vector<std::wstring> SearchedDomains() {
    State& state = GetState();
    std::shared_lock read(state.lock);
    return state.domains;
}

bool IsValidLanguageCode(std::wstring_view code) {
    if (code.empty() || code.size() > 85) return false;
    return std::all_of(code.begin(), code.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
               c == L'_';
    });
}

void UseLanguage(std::wstring_view code) {
    State& state = GetState();
    std::unique_lock write(state.lock);
    // The code becomes part of a path, so one with a backslash or a dot is replaced by the empty
    // code, which turns translation off.
    state.language = IsValidLanguageCode(code) ? std::wstring(code) : std::wstring();
    state.catalogs.clear();
}

std::wstring CurrentLanguage() {
    State& state = GetState();
    std::shared_lock read(state.lock);
    return state.language;
}

void AddIgnoreClass(std::wstring_view className) {
    State& state = GetState();
    std::unique_lock write(state.lock);
    state.ignoredClasses.insert(Lower(className));
}

void AddIgnoreProperty(std::wstring_view className, std::wstring_view propertyName) {
    State& state = GetState();
    std::unique_lock write(state.lock);
    state.ignoredProperties.emplace(Lower(className), Lower(propertyName));
}

bool IsIgnored(std::wstring_view className, std::wstring_view propertyName) {
    State& state = GetState();
    std::shared_lock read(state.lock);
    std::wstring cls = Lower(className);
    if (state.ignoredClasses.count(cls)) return true;
    // Names are stored in lower case, so both are lowered before the search. Without a property
    // name only the class rule counts.
    return !propertyName.empty() && state.ignoredProperties.count({cls, Lower(propertyName)}) > 0;
}

}  // namespace i18n
