#include "suite/fileengine/ExtSysUtils.h"

#include <windows.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/SysError.h"
#include "suite/fileengine/FileEngineText.h"

namespace {

unsigned WindowsMajorVersion() {
    // GetVersionEx is capped by the manifest; the kernel's own figure is not.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto get = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (get && get(&info) == 0) return info.dwMajorVersion;
    return 6;
}

std::wstring FacilityText(std::int32_t errorCode) {
    auto code = static_cast<std::uint32_t>(errorCode);
    switch ((code >> 16) & 0x7FF) {
    case 0:
    case 7: return rtl::SysErrorMessage(code & 0xFFFF);
    case 1: return _(L"Remote procedure call error");
    case 2: return _(L"Dispatch error");
    case 3: return _(L"Storage error");
    case 8: return _(L"Windows error");
    case kFacilityShFileOperation: return _(L"Error in SHFileOperation");
    case kFacilityShellExecute: return _(L"ShellExecute error");
    default: return _(L"Unknown system error code");
    }
}

}  // namespace

std::wstring SystemErrorMessage(std::int32_t errorCode) {
    static const unsigned major = WindowsMajorVersion();
    return SystemErrorMessage(errorCode, major);
}

std::wstring SystemErrorMessage(std::int32_t errorCode, unsigned windowsMajorVersion) {
    const auto code = static_cast<std::uint32_t>(errorCode);
    if (windowsMajorVersion > 5) {
        std::wstring text = rtl::SysErrorMessage(code);
        if (text.empty()) return _(L"Error code") + FormatEngineText(L" = 0x%.8x", {code});
        return text + FormatEngineText(L" (0x%.8x)", {code});
    }
    return FacilityText(errorCode) + FormatEngineText(L" (0x%.8x)", {code});
}
