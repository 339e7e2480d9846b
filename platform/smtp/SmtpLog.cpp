/*
 * Appends time-stamped entries to a log file, converting wide text to UTF-8. Sent, Recv and Stat
 * all pass through Entry, which adds the prefix and the time; Sent first swaps text that may hold
 * credentials for a fixed one. While no file is open, entries are dropped silently, so callers can
 * log without asking.
 */
#include "platform/smtp/SmtpLog.h"

#include <windows.h>

#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/Unicode.h"

namespace smtp {
namespace {

std::string Utf8(std::wstring_view text) { return rtl::WideToCodePage(text, CP_UTF8); }

// Only the end is trimmed; line breaks inside the data stay, so a whole message forms one entry of
// many lines.
std::string_view TrimLineEnd(std::string_view data) {
    while (!data.empty() && (data.back() == '\r' || data.back() == '\n')) data.remove_suffix(1);
    return data;
}

}  // namespace

bool SmtpLog::Open(const std::wstring& fileName) {
    Close();
    // Append access puts each write at the end of the file, and read sharing lets other programs
    // view the log while it is open.
    file_.Reset(sysfile::Open(fileName, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS));
    if (!Active()) return false;
    std::string header = "\r\n" + std::string(46, '=') + "\r\n";
    DWORD written;
    WriteFile(file_.Get(), header.data(), static_cast<DWORD>(header.size()), &written, nullptr);
    return true;
}

void SmtpLog::Close() { file_.Reset(); }

void SmtpLog::Entry(std::wstring_view prefix, std::string_view data) {
    if (!Active()) return;
    const rtl::TDateTime now = rtl::Now();
    std::string line = Utf8(prefix) + Utf8(rtl::DateToStr(now)) + Utf8(rtl::FormatDateTime(L"\" \"hh:nn:ss.zzz", now)) +
                       ": " + std::string(TrimLineEnd(data)) + "\r\n";
    DWORD written;
    WriteFile(file_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void SmtpLog::Line(std::string_view text) {
    if (!Active()) return;
    std::string line = std::string(text) + "\r\n";
    DWORD written;
    WriteFile(file_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void SmtpLog::Sent(std::string_view data, bool secret) {
    // The test is case-sensitive and matches anywhere in the data, and a hit replaces the entire
    // text. PASS is tested first, so data holding both words is shown as PASS.
    if (secret || data.find("PASS") != std::string_view::npos) {
        Entry(L"Sent ", "PASS xxxxxx");
    } else if (data.find("USER") != std::string_view::npos) {
        Entry(L"Sent ", "USER xxxxxx");
    } else {
        Entry(L"Sent ", data);
    }
}

void SmtpLog::Recv(std::string_view data) { Entry(L"Recv ", data); }

void SmtpLog::Stat(std::wstring_view text) { Entry(L"Stat ", Utf8(text)); }

}  // namespace smtp
