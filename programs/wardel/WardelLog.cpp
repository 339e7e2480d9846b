/*
 * Names the day's log file, opens it for appending, writes lines to it, and hands a log to the
 * text viewer. Open keeps the handle in file_, and Write uses that handle until Close or the next
 * Open.
 */
#include "programs/wardel/WardelLog.h"

#include <windows.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "suite/controls/viewer/ShowMemo.h"
#include "suite/core/settings/PrinterSettings.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/core/paths/PathUtils.h"

std::wstring DailyLogName(const std::wstring& dir) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[64];
    swprintf(name, 64, L"Wardel %04u-%02u-%02u.log", now.wYear, now.wMonth, now.wDay);
    return JoinPath(dir, name);
}

bool TDailyLog::Open(const std::wstring& dir) {
    const std::wstring name = DailyLogName(dir);
    file_.Reset(sysfile::Open(name, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS));
    if (!file_) return false;
    // OPEN_ALWAYS succeeds for an old file as well, and only the last error tells the two cases
    // apart, so nothing that changes it may come in between.
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        static const char bom[] = "\xEF\xBB\xBF";
        DWORD written = 0;
        if (!WriteFile(file_.Get(), bom, 3, &written, nullptr) || written != 3) {
            // Closed first, then deleted: a file left behind would count as existing at the next
            // Open and never get its byte-order mark.
            file_.Reset();
            sysfile::Delete(name);
            return false;
        }
    }
    return true;
}

bool TDailyLog::Write(const std::wstring& line) {
    if (!file_) return false;
    std::wstring text = line + L"\r\n";
    // This call only measures, since a character can take several bytes in UTF-8; the second one
    // fills the buffer.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    DWORD written = 0;
    // A partial write counts as a failure too.
    return WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
}

void ShowDailyLogFile(const std::wstring& caption, const std::wstring& file, const TPrinterSettings& printer) {
    ShowTextFileEx(caption, file, _(L"Previous section"), _(L"Next section"), L"Corvane -", _(L"Previous error"),
                   _(L"Next error"), L"  *** ", SafeFormat(_(L"Log files|*.%s|all|*.*"), {L"log"}), CenterOnMainFormPos, 0,
                   stModal, 253, printer, 0);
}
