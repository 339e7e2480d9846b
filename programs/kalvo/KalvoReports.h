#pragma once
// Where an unattended planner run reports to: the Windows event log under the source "Corvane"
// (silent schedules and Task Scheduler runs) or message boxes, and how a Task Scheduler run is
// told from an interactive one.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const wchar_t* kEventSource = L"Corvane";
inline constexpr WORD kEventCategory = 2;
inline constexpr DWORD kEvStepStarted = 0x40000017;
inline constexpr DWORD kEvAlreadyDone = 0x40000018;
inline constexpr DWORD kEvWaitFirstDay = 0x40000019;
inline constexpr DWORD kEvStartFailed = 0xC0000015;
inline constexpr DWORD kEvProgramMissing = 0xC0000016;
inline constexpr DWORD kEvNoSchedule = 0xC000001A;

// Registers the source, writes one entry (no user, no binary data) and deregisters; failures
// are ignored. Test builds record the entry in SUITE_EVENT_JOURNAL instead (one UTF-8 line:
// source, type, category, id in hexadecimal and the strings, separated by tabs).
void WriteEventLogEntry(const std::wstring& source, WORD type, WORD category, DWORD eventId,
                        const std::vector<std::wstring>& strings);
// True when the source's key under the application log can be opened for reading. Test builds
// take "present" or "absent" from SUITE_EVENT_SOURCE when it is set.
bool EventSourceExists(const std::wstring& source);

// The functions of "Secur32.dll" the logon query needs; a null entry counts as missing.
struct TLsaFunctions {
    using GetDataFn = LONG(WINAPI*)(PLUID, void**);
    using FreeFn = LONG(WINAPI*)(void*);
    GetDataFn getLogonSessionData = nullptr;
    FreeFn freeReturnBuffer = nullptr;
};
// The logon type of the session `logonId` through `lsa`; 0 when a function is missing, the
// query fails or the answer is too short to hold the type.
ULONG QueryLogonSessionType(const TLsaFunctions& lsa, LUID logonId);
// The logon type of this process's own logon session (the token's AuthenticationId), so a
// Task Scheduler run is recognised even while the same user is logged on interactively.
// 0 when it cannot be told. Test builds take the number from SUITE_TEST_LOGON_TYPE when set.
ULONG GetLogonSessionType();
// GetLogonSessionType() = 4, a batch logon: started by the Task Scheduler.
bool IsBatchLogon();

// One report of a planner run: the event when it goes to the event log (written only while the
// source is registered), else the message box; information boxes close after `wait` seconds.
class TPlannerReports {
public:
    TPlannerReports(bool toEventLog, bool sourceExists, int wait)
        : toEventLog_(toEventLog), sourceExists_(sourceExists), wait_(wait) {}
    bool ToEventLog() const { return toEventLog_; }
    void Info(DWORD eventId, const std::vector<std::wstring>& strings, const std::wstring& text) const;
    void Error(DWORD eventId, const std::vector<std::wstring>& strings, const std::wstring& text) const;
    // An error that may also come in a run nobody watches: then its box closes after `wait`.
    void UnwatchedError(const std::wstring& text) const;

private:
    void Event(WORD type, DWORD eventId, const std::vector<std::wstring>& strings) const;
    bool toEventLog_, sourceExists_;
    int wait_;
};
