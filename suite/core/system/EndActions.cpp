/*
 * Carries out log-off, shutdown, suspend and lock requests through a single TPowerActions object,
 * which is picked at the first use and kept until the program ends. The free functions at the end
 * are thin entries into that object. The two that end the session or shut down first ask the user,
 * then enable the shutdown privilege, then send the request, and stop at the first step that
 * fails. In builds with SUITE_TEST_SEAMS the object can be a journal writer, so the same path runs
 * without touching the session.
 */
#include "suite/core/system/EndActions.h"

#include <cstdio>
#include <memory>

#include "platform/i18n/Translate.h"
#include "platform/runtime/text/Unicode.h"

namespace {

// Enables the privilege in the token of the whole process, so it stays on after the call returns.
bool RealEnableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return true;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges also returns TRUE when the account does not hold the privilege and
    // reports that only through the last error. GetLastError must therefore be read directly after
    // it, before CloseHandle or any other call.
    bool ok = LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid) &&
              AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return ok;
}

class WindowsPowerActions : public TPowerActions {
public:
    bool EnableShutdownPrivilege() override { return RealEnableShutdownPrivilege(); }
    bool ExitSession(UINT flags, DWORD reason) override { return ExitWindowsEx(flags, reason) != FALSE; }
    bool InitiateShutdown(bool restart, DWORD reason) override {
        // The null machine name means this computer, the null message shows no text, 0 is the
        // waiting time in seconds, and TRUE closes applications with unsaved data.
        return InitiateSystemShutdownExW(nullptr, nullptr, 0, TRUE, restart, reason) != FALSE;
    }
    bool SetSuspendState(bool hibernate, bool forceCritical, bool disableWakeEvent) override {
        // powrprof is not loaded by every Windows edition; look the entry up when needed.
        using Fn = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);
        // The search flag limits the lookup to the system folder, so a powrprof.dll beside the
        // program is not picked up.
        HMODULE module = LoadLibraryExW(L"powrprof.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module) return false;
        auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, "SetSuspendState")));
        const bool ok = fn && fn(hibernate, forceCritical, disableWakeEvent);
        // Only now may the module go: `fn` points into it, and the result is already held in `ok`.
        FreeLibrary(module);
        return ok;
    }
    bool ShutdownBlockReasonDestroy(HWND wnd) override {
        using Fn = BOOL(WINAPI*)(HWND);
        // user32 is already in the process, so this only adds a reference that FreeLibrary gives
        // back. Looking the entry up by name lets the program start on a Windows whose user32
        // lacks it; the answer is then false.
        HMODULE module = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!module) return false;
        auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, "ShutdownBlockReasonDestroy")));
        const bool ok = fn && fn(wnd);
        FreeLibrary(module);
        return ok;
    }
    bool LockWorkstation() override { return LockWorkStation() != FALSE; }
};

#ifdef SUITE_TEST_SEAMS
// Writes one line per request to the journal and reports success, or failure (with "access
// denied" as the last error) for the requests named in SUITE_POWER_FAIL (a comma list of the
// journal lines' first words, such as "LockWorkStation").
class JournalPowerActions : public TPowerActions {
public:
    // The list is wrapped in commas so that Write can look for whole names: "LockWorkStation"
    // becomes ",LockWorkStation,". Without the variable `failing_` stays empty and no request is
    // made to fail. Blanks around the commas are not stripped, so a name written with one does not
    // match.
    explicit JournalPowerActions(std::wstring path) : path_(std::move(path)) {
        if (const wchar_t* fail = _wgetenv(L"SUITE_POWER_FAIL")) failing_ = L"," + std::wstring(fail) + L",";
    }
    bool EnableShutdownPrivilege() override { return Write("EnableShutdownPrivilege"); }
    bool ExitSession(UINT flags, DWORD reason) override {
        return Write("ExitWindowsEx flags=" + Hex(flags) + " reason=" + Hex(reason));
    }
    bool InitiateShutdown(bool restart, DWORD reason) override {
        return Write(std::string("InitiateSystemShutdownEx restart=") + (restart ? "1" : "0") + " reason=" + Hex(reason));
    }
    bool SetSuspendState(bool hibernate, bool forceCritical, bool disableWakeEvent) override {
        return Write(std::string("SetSuspendState hibernate=") + (hibernate ? "1" : "0") + " force=" +
                     (forceCritical ? "1" : "0") + " disableWake=" + (disableWakeEvent ? "1" : "0"));
    }
    bool ShutdownBlockReasonDestroy(HWND) override { return Write("ShutdownBlockReasonDestroy"); }
    bool LockWorkstation() override { return Write("LockWorkStation"); }

private:
    static std::string Hex(unsigned long value) {
        char text[16];
        // Eight digits with leading zeros, so 5 gives "0x00000005"; the ten characters and the
        // terminator fit the buffer.
        std::snprintf(text, sizeof(text), "0x%08lx", value);
        return text;
    }
    // The line is written before the failure list is consulted, so a request that is made to fail
    // still shows up in the journal. A journal that cannot be opened also gives false, but without
    // setting the "access denied" error.
    bool Write(const std::string& line) {
        // Opened for appending and closed again for each line, so a reader sees every finished
        // request at once; binary mode keeps the line end a bare \n.
        FILE* file = _wfopen(path_.c_str(), L"ab");
        if (!file) return false;
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
        // "ExitWindowsEx flags=..." gives "ExitWindowsEx"; a line without a blank is taken whole,
        // because substr accepts npos as its length.
        const std::string name = line.substr(0, line.find(' '));
        if (failing_.find(L"," + std::wstring(name.begin(), name.end()) + L",") == std::wstring::npos) return true;
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::wstring path_, failing_;
};
#endif

std::unique_ptr<TPowerActions> ChoosePowerActions() {
#ifdef SUITE_TEST_SEAMS
    // A variable that is set but empty counts as unset and leads to the real actions.
    if (const wchar_t* journal = _wgetenv(L"SUITE_POWER_JOURNAL"); journal && *journal)
        return std::make_unique<JournalPowerActions>(journal);
#endif
    return std::make_unique<WindowsPowerActions>();
}

// Only Yes gives true; a message box that cannot be shown returns 0 and so counts as No.
bool Confirmed(const std::wstring& prompt) {
    if (prompt.empty()) return true;
    return MessageBoxW(GetActiveWindow(), prompt.c_str(), _(L"Confirm").c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

TPowerActions& PowerActions() {
    // The environment is read once here, so changing the variables later in the run does not
    // switch the object.
    static const std::unique_ptr<TPowerActions> actions = ChoosePowerActions();
    return *actions;
}

bool EnableShutdownPrivilege() { return PowerActions().EnableShutdownPrivilege(); }

// The question comes first, so a No leaves the process token unchanged. The privilege is requested
// whatever `flags` holds, even for a plain log-off.
bool ExitWindowsConfirmed(const std::wstring& prompt, UINT flags, DWORD reason) {
    if (!Confirmed(prompt)) return false;
    if (!EnableShutdownPrivilege()) return false;
    return PowerActions().ExitSession(flags, reason);
}

bool ShutdownSystemConfirmed(const std::wstring& prompt, bool restart, DWORD reason) {
    if (!Confirmed(prompt)) return false;
    if (!EnableShutdownPrivilege()) return false;
    return PowerActions().InitiateShutdown(restart, reason);
}

// Neither asks the user nor enables the shutdown privilege; a caller that wants either has to do
// so beforehand.
bool SuspendSystem(bool hibernate, bool forceCritical, bool disableWakeEvent) {
    return PowerActions().SetSuspendState(hibernate, forceCritical, disableWakeEvent);
}

bool DestroyShutdownBlockReason(HWND wnd) { return PowerActions().ShutdownBlockReasonDestroy(wnd); }

bool LockWorkstationNow() { return PowerActions().LockWorkstation(); }
