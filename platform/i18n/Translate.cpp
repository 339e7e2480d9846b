#include "platform/i18n/Translate.h"

namespace i18n {

// Catalog lookup joins here once the .mo reader lands; until then texts pass through.
std::wstring Gettext(std::wstring_view msgid) { return std::wstring(msgid); }
std::wstring DGettext(std::wstring_view, std::wstring_view msgid) { return std::wstring(msgid); }

}  // namespace i18n
