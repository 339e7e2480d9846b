/*
 * Joins the system's description of a code with its hexadecimal digits; a code without a
 * description gets the translated words "Error code" in its place.
 */
#include "suite/fileengine/ExtSysUtils.h"

#include <windows.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/SysError.h"
#include "suite/fileengine/FileEngineText.h"

std::wstring SystemErrorMessage(std::int32_t errorCode) {
    const auto code = static_cast<std::uint32_t>(errorCode);
    std::wstring text = rtl::SysErrorMessage(code);
    if (text.empty()) return _(L"Error code") + FormatEngineText(L" = 0x%.8x", {code});
    return text + FormatEngineText(L" (0x%.8x)", {code});
}
