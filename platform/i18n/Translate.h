#pragma once
// Translation of the suite's texts. Every message literal goes through _() (default domain) or
// DGettext (a named domain such as "dialogs-svg" or "Units"); until a language is bound the
// texts come back unchanged.
//
// Catalogs are gettext .mo files at <locale folder>\<language>\LC_MESSAGES\<domain>.mo. The
// language is switched once at start-up (UseLanguage); a regional code falls back to its
// language (de-AT uses de_AT when it exists, else de). _() searches the default domain, then
// the domains added with AddDomainForResourceString, in the order they were added.
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

std::wstring Gettext(std::wstring_view msgid);
std::wstring DGettext(std::wstring_view domain, std::wstring_view msgid);

// The folder that holds the language folders; by default "locale" beside the executable.
void SetLocaleFolder(const std::wstring& folder);
std::wstring LocaleFolder();
// The default domain; "default" until changed.
void TextDomain(std::wstring_view domain);
std::wstring DefaultDomain();
// Adds a domain to the list searched after the default domain; a listed name is not added again.
void AddDomainForResourceString(std::wstring_view domain);
std::vector<std::wstring> SearchedDomains();

// A well-formed locale name: 1 to 85 letters, digits, "-" or "_". Anything else (a path, an
// empty text) is never used to form a catalog path.
bool IsValidLanguageCode(std::wstring_view code);
// Switches every domain to the language; an empty or malformed code means no translation.
void UseLanguage(std::wstring_view code);
// The code in use, as given to UseLanguage ("" when none).
std::wstring CurrentLanguage();

// Rules for the form layer: objects of an ignored class, and the named property of a class,
// are never translated.
void AddIgnoreClass(std::wstring_view className);
void AddIgnoreProperty(std::wstring_view className, std::wstring_view propertyName);
// True when the class is ignored, or (with a property name) that property of the class is.
bool IsIgnored(std::wstring_view className, std::wstring_view propertyName = {});

}  // namespace i18n

inline std::wstring _(std::wstring_view msgid) { return i18n::Gettext(msgid); }
