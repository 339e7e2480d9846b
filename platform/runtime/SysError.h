#pragma once
// The system's own text for a Windows error code or an HRESULT.
#include <cstdint>
#include <string>

namespace rtl {

// The message table's text for `code` in the default language, without insert processing, with
// trailing blanks, line breaks and full stops removed; empty when the system has none.
std::wstring SysErrorMessage(std::uint32_t code);

}  // namespace rtl
