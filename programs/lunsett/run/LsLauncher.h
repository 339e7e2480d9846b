#pragma once
// The start of a program under another Windows account (CreateProcessWithLogonW with the
// account's profile). Chosen once: the real call, or in test builds with
// LUNSETT_LOGON_JOURNAL set, a double that records each request to that file and starts the
// program as the current user. The double refuses a password other than LUNSETT_LOGON_PASSWORD
// (when set) with error 1326, and with LUNSETT_LOGON_STUB=1 fails without naming an error,
// as Wine's stub does.
#include <windows.h>

#include <string>

namespace lunsett {

class TLogonLauncher {
public:
    virtual ~TLogonLauncher() = default;
    // Starts `commandLine` (with `appName` as the program when not empty) under the account;
    // the process handle on success (the caller owns it), else nullptr with the Windows error
    // in `error` (never 0).
    virtual HANDLE Start(const std::wstring& user, const std::wstring& domain, const std::wstring& password,
                         const std::wstring& appName, const std::wstring& commandLine,
                         const std::wstring& workDir, DWORD& error) = 0;
};

TLogonLauncher& LogonLauncher();

}  // namespace lunsett
