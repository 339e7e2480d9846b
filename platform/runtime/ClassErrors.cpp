/*
 * Builds the messages for COM and list index failures and throws them; OleCheck passes a
 * successful code through and otherwise throws with the text OleErrorMessage finds.
 */
#include "platform/runtime/ClassErrors.h"

#include <oleauto.h>

#include "platform/runtime/SysError.h"

namespace rtl {

std::wstring OleErrorMessage(HRESULT code) {
    std::wstring text;
    IErrorInfo* info = nullptr;
    // GetErrorInfo also clears the thread's error object and hands over its reference, hence the
    // Release below. A second call for the same failure falls back to the system text.
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR description = nullptr;
        if (SUCCEEDED(info->GetDescription(&description)) && description)
            text.assign(description, SysStringLen(description));
        SysFreeString(description);
        info->Release();
    }
    if (text.empty()) text = SysErrorMessage(static_cast<std::uint32_t>(code));
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    if (text.empty()) text = L"Unspecified error";
    return text;
}

HRESULT OleCheck(HRESULT code) {
    if (FAILED(code)) throw EOleError(OleErrorMessage(code), code);
    return code;
}

void RaiseListIndexError(std::int64_t index) {
    throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
}

}  // namespace rtl
