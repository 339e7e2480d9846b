/*
 * Delivers the planner's messages either to the Windows event log or to a dialog box. IsBatchLogon
 * tells the two cases apart by asking for the type of the logon session this process runs in.
 * TPlannerReports gets that answer, with whether the event source is registered, and sends each
 * message accordingly; in event log mode without a registered source, Info and Error drop the
 * message silently. With SUITE_TEST_SEAMS defined, environment variables can replace the logon
 * type, the event source and the log itself.
 */
#include "programs/kalvo/KalvoReports.h"

#include <ntsecapi.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime/text/Unicode.h"
#include "suite/controls/messages/ShowMessageDlg.h"

namespace {

#ifdef SUITE_TEST_SEAMS
// An unset variable and an empty one look the same to callers.
std::wstring SeamValue(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? value : L"";
}

// Keeps one event on one line of the journal: a tab or line break inside a string would otherwise
// look like a separator.
std::wstring Escaped(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\r') out += L"\\r";
        else if (c == L'\n') out += L"\\n";
        else if (c == L'\t') out += L"\\t";
        else out += c;
    }
    return out;
}

// Returns true if a journal is named, even if the file could not be opened, so a test run does not
// fall through to the real event log.
bool RecordEvent(const std::wstring& source, WORD type, WORD category, DWORD eventId,
                 const std::vector<std::wstring>& strings) {
    const std::wstring journal = SeamValue(L"SUITE_EVENT_JOURNAL");
    if (journal.empty()) return false;
    wchar_t id[16];
    swprintf(id, 16, L"0x%08X", static_cast<unsigned>(eventId));
    std::wstring line = source + L"\t" + std::to_wstring(type) + L"\t" + std::to_wstring(category) + L"\t" + id;
    for (const std::wstring& s : strings) line += L"\t" + Escaped(s);
    line += L"\n";
    // Binary append keeps the UTF-8 bytes and the line feed exactly as built and adds to earlier
    // events.
    if (FILE* file = _wfopen(journal.c_str(), L"ab")) {
        const std::string bytes = rtl::WideToUtf8(line);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return true;
}
#endif

// Frees a library loaded for one query.
struct LibraryHolder {
    HMODULE module;
    ~LibraryHolder() {
        if (module) FreeLibrary(module);
    }
};

}  // namespace

// If the log cannot be opened, the entry is dropped without a message, since there may be no one
// to show it to.
void WriteEventLogEntry(const std::wstring& source, WORD type, WORD category, DWORD eventId,
                        const std::vector<std::wstring>& strings) {
#ifdef SUITE_TEST_SEAMS
    if (RecordEvent(source, type, category, eventId, strings)) return;
#endif
    HANDLE log = RegisterEventSourceW(nullptr, source.c_str());
    if (!log) return;
    // Holds pointers into strings, which must stay unchanged until ReportEventW has returned.
    std::vector<LPCWSTR> texts;
    for (const std::wstring& s : strings) texts.push_back(s.c_str());
    ReportEventW(log, type, category, eventId, nullptr, static_cast<WORD>(texts.size()), 0,
                 texts.empty() ? nullptr : texts.data(), nullptr);
    DeregisterEventSource(log);
}

// A source counts as registered if its key under the Application log can be opened for reading. In
// test builds, a seam value other than the two words falls through to the registry.
bool EventSourceExists(const std::wstring& source) {
#ifdef SUITE_TEST_SEAMS
    const std::wstring seam = SeamValue(L"SUITE_EVENT_SOURCE");
    if (seam == L"present") return true;
    if (seam == L"absent") return false;
#endif
    const std::wstring key = L"SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\" + source;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// Gives 0 on any failure, which differs from Batch, so a session that cannot be queried counts as
// interactive.
ULONG QueryLogonSessionType(const TLsaFunctions& lsa, LUID logonId) {
    if (!lsa.getLogonSessionData || !lsa.freeReturnBuffer) return 0;
    void* buffer = nullptr;
    if (lsa.getLogonSessionData(&logonId, &buffer) != 0 || !buffer) return 0;
    const auto* data = static_cast<const SECURITY_LOGON_SESSION_DATA*>(buffer);
    // Some systems fill less than the headers' structure: read nothing beyond Size.
    ULONG type = 0;
    // The field is read if Size reaches its last byte; a shorter structure leaves type at 0.
    if (data->Size >= offsetof(SECURITY_LOGON_SESSION_DATA, LogonType) + sizeof(data->LogonType))
        type = data->LogonType;
    // The buffer belongs to the LSA and must go back through its own function; type was copied out
    // before.
    lsa.freeReturnBuffer(buffer);
    return type;
}

// Takes the logon session's id from the process token and looks the session up through
// Secur32.dll. Each step that fails gives 0.
ULONG GetLogonSessionType() {
#ifdef SUITE_TEST_SEAMS
    const std::wstring seam = SeamValue(L"SUITE_TEST_LOGON_TYPE");
    if (!seam.empty()) return static_cast<ULONG>(std::wcstoul(seam.c_str(), nullptr, 10));
#endif
    TOKEN_STATISTICS stats{};
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
    DWORD size = 0;
    const BOOL ok = GetTokenInformation(token, TokenStatistics, &stats, sizeof(stats), &size);
    CloseHandle(token);
    if (!ok) return 0;

    // Keeps Windows from showing an error box if the library cannot be loaded, which would block
    // an unattended run. The old mode is restored right after the load.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    LibraryHolder secur32{LoadLibraryW(L"Secur32.dll")};
    SetErrorMode(oldMode);
    if (!secur32.module) return 0;
    TLsaFunctions lsa;
    // A function the library lacks leaves a null pointer here, which QueryLogonSessionType checks
    // for.
    lsa.getLogonSessionData =
        reinterpret_cast<TLsaFunctions::GetDataFn>(reinterpret_cast<void*>(GetProcAddress(secur32.module, "LsaGetLogonSessionData")));
    lsa.freeReturnBuffer =
        reinterpret_cast<TLsaFunctions::FreeFn>(reinterpret_cast<void*>(GetProcAddress(secur32.module, "LsaFreeReturnBuffer")));
    // The result is computed before secur32 goes out of scope, so the library is still loaded
    // during the calls.
    return QueryLogonSessionType(lsa, stats.AuthenticationId);
}

bool IsBatchLogon() { return GetLogonSessionType() == Batch; }

void TPlannerReports::Event(WORD type, DWORD eventId, const std::vector<std::wstring>& strings) const {
    if (sourceExists_) WriteEventLogEntry(kEventSource, type, kEventCategory, eventId, strings);
}

// The event log gets the strings and the dialog gets the text, so callers supply both forms. The
// box is also given the wait, unlike the one in Error.
void TPlannerReports::Info(DWORD eventId, const std::vector<std::wstring>& strings, const std::wstring& text) const {
    if (toEventLog_)
        Event(EVENTLOG_INFORMATION_TYPE, eventId, strings);
    else
        InfoDialog(PlainTextHint(mdtInformation, text), wait_);
}

void TPlannerReports::Error(DWORD eventId, const std::vector<std::wstring>& strings, const std::wstring& text) const {
    if (toEventLog_)
        Event(EVENTLOG_ERROR_TYPE, eventId, strings);
    else
        ErrorDialog(PlainTextHint(mdtError, text));
}

// Shows a box even in a batch logon, and passes the wait along in that case; otherwise it passes
// 0.
void TPlannerReports::UnwatchedError(const std::wstring& text) const {
    ErrorDialog(PlainTextHint(mdtError, text), toEventLog_ ? wait_ : 0);
}
