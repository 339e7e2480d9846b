#pragma once
// Translation of the suite's texts. Every message literal goes through _() (default domain) or
// DGettext (a named domain such as "dialogs-svg" or "Units"); until a language is bound the
// texts come back unchanged.
#include <string>
#include <string_view>

namespace i18n {

std::wstring Gettext(std::wstring_view msgid);
std::wstring DGettext(std::wstring_view domain, std::wstring_view msgid);

}  // namespace i18n

inline std::wstring _(std::wstring_view msgid) { return i18n::Gettext(msgid); }
