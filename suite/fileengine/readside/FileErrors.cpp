/*
 * Turns a packed result code into one line of text. The helpers read severity, number and
 * operation from their own parts of the code, and GetCopyErrorText joins them in a layout chosen
 * by which of file name, information and operation are present. Severities and operations without
 * a case add no text.
 */
#include "suite/fileengine/readside/FileErrors.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/SysError.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtFileTools.h"

namespace {

std::wstring SeverityText(std::uint32_t code) {
    switch (ResultSeverity(code)) {
    case 0x100: return _(L"Error - ");
    case 0x200: return _(L"Warning - ");
    case 0x300: return _(L"Error(2) - ");
    default: return {};
    }
}

std::wstring OperationText(std::uint32_t code) {
    switch (ResultOperation(code)) {
    case eoCopy: return _(L"Copy");
    case eoGZip: return _(L"gzip");
    case eoGUnZip: return _(L"gunzip");
    case eoZip: return _(L"Zip");
    case eoEncrypt: return _(L"Encrypt");
    case eoDecrypt: return _(L"Decrypt");
    case eoUnZip: return _(L"Unzip");
    default: return {};
    }
}

}  // namespace

std::wstring GetCopyErrorText(std::uint32_t ErrorCode, const std::wstring& FileName, const std::wstring& Info) {
    std::wstring text = SeverityText(ErrorCode);
    const std::uint32_t number = ResultNumber(ErrorCode);
    // Number 0 means success: the system's text for 0 replaces the severity prefix instead of
    // following it.
    if (number == 0) {
        text = rtl::SysErrorMessage(0);
    } else {
        std::wstring numberText = CopyErrorNumberText(number);
        // An unknown number shows the whole code in hex, so its severity and operation bits stay
        // readable.
        text += numberText.empty() ? SafeFormat(_(L"Unknown error code ($%.8x)"), {ErrorCode}) : numberText;
    }
    const std::wstring op = OperationText(ErrorCode);
    // Without a file name Info is dropped; only the operation may follow the text.
    if (FileName.empty()) return op.empty() ? text : text + L" (-> " + op + L")";
    // The texts are arguments, never part of the format: a name may hold "%".
    if (!op.empty() && !Info.empty()) return SafeFormat(L"%s" + _(L": \"%s\" (%s) (-> %s)"), {text, FileName, Info, op});
    if (!op.empty()) return SafeFormat(L"%s" + _(L": \"%s\" (-> %s)"), {text, FileName, op});
    if (!Info.empty()) return SafeFormat(L"%s" + _(L": \"%s\" (%s)"), {text, FileName, Info});
    return SafeFormat(L"%s" + _(L": \"%s\""), {text, FileName});
}
