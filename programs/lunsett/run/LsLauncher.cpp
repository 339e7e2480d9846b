/*
 * Starts a program under a given account and hands back its process handle. LogonLauncher is the
 * way in: its first call lets MakeLauncher pick an implementation, and later calls reuse that
 * object. RealLauncher asks Windows for the logon and the start in one call; RecordingLauncher,
 * compiled only with SUITE_TEST_SEAMS, journals the request and then uses CreateProcessW. Both
 * share the startup data and the rule that a failure carries a non-zero error.
 */
#include "programs/lunsett/run/LsLauncher.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/runtime/text/Unicode.h"
#include "suite/core/system/WinApiUtils.h"

namespace lunsett {
namespace {

STARTUPINFOW ShownStartup() {
    // Zeroed first, as the fields not set here must be empty. Windows reads wShowWindow only when
    // STARTF_USESHOWWINDOW is set.
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOW;
    return si;
}

// A failed call that names no error (a missing entry, Wine's stub) still needs a reason.
DWORD ErrorOrNotImplemented(DWORD error) { return error ? error : ERROR_CALL_NOT_IMPLEMENTED; }

class RealLauncher : public TLogonLauncher {
public:
    HANDLE Start(const std::wstring& user, const std::wstring& domain, const std::wstring& password,
                 const std::wstring& appName, const std::wstring& commandLine, const std::wstring& workDir,
                 DWORD& error) override {
        // The function is looked up at run time, so its absence is an ordinary start error here
        // and does not keep Lunsett from loading.
        auto entry = CreateProcessWithLogonEntry();
        if (!entry) {
            error = ERROR_PROC_NOT_FOUND;
            return nullptr;
        }
        STARTUPINFOW si = ShownStartup();
        PROCESS_INFORMATION pi{};
        std::wstring line = commandLine;  // the call may write into it
        // Clears an older error of this thread. Otherwise a call that fails without setting one
        // would be reported with a stale, unrelated code.
        SetLastError(0);
        // Empty strings are passed as null. Without appName Windows takes the program from the
        // start of the command line, which is why callers quote its path; without workDir the
        // child gets the current folder of this process.
        BOOL ok = entry(user.c_str(), domain.empty() ? nullptr : domain.c_str(), password.c_str(), LOGON_WITH_PROFILE,
                        appName.empty() ? nullptr : appName.c_str(), line.data(), NORMAL_PRIORITY_CLASS, nullptr,
                        workDir.empty() ? nullptr : workDir.c_str(), &si, &pi);
        if (!ok) {
            error = ErrorOrNotImplemented(GetLastError());
            return nullptr;
        }
        // Closing the thread handle does not affect the running program. The process handle stays
        // open for the caller to wait on and close.
        CloseHandle(pi.hThread);
        return pi.hProcess;
    }
};

#ifdef SUITE_TEST_SEAMS
// An unset variable and an empty one look the same to the callers.
std::wstring Env(const wchar_t* name) {
    const wchar_t* v = _wgetenv(name);
    return v ? v : L"";
}

class RecordingLauncher : public TLogonLauncher {
public:
    explicit RecordingLauncher(std::wstring journal) : journal_(std::move(journal)) {}

    HANDLE Start(const std::wstring& user, const std::wstring& domain, const std::wstring& password,
                 const std::wstring& appName, const std::wstring& commandLine, const std::wstring& workDir,
                 DWORD& error) override {
        // The request is recorded before it is judged, so refused starts appear in the journal
        // too. The stub test comes next and wins over a wrong password.
        const std::wstring expected = Env(L"LUNSETT_LOGON_PASSWORD");
        const bool passwordOk = expected.empty() || expected == password;
        // The password itself is never written down, only whether it matched.
        Record(L"user=" + user + L"\tdomain=" + domain + L"\tpassword=" + (passwordOk ? L"ok" : L"wrong") +
               L"\tflags=" + std::to_wstring(LOGON_WITH_PROFILE) + L"\tapp=" + appName + L"\tcmdline=" +
               commandLine + L"\tworkdir=" + workDir + L"\tcreation=" + std::to_wstring(NORMAL_PRIORITY_CLASS) +
               L"\tshow=" + std::to_wstring(SW_SHOW));
        if (Env(L"LUNSETT_LOGON_STUB") == L"1") {
            error = ErrorOrNotImplemented(0);
            return nullptr;
        }
        if (!passwordOk) {
            error = ERROR_LOGON_FAILURE;
            return nullptr;
        }
        // Wine on a loaded machine now and then loses a child before it runs a single
        // instruction of its own and reports ERROR_INTERNAL_ERROR; the logon service this
        // stands for does not, so such a start is tried again (nothing of the child ran).
        for (int attempt = 1;; ++attempt) {
            STARTUPINFOW si = ShownStartup();
            PROCESS_INFORMATION pi{};
            std::wstring line = commandLine;
            if (CreateProcessW(appName.empty() ? nullptr : appName.c_str(), line.data(), nullptr, nullptr, FALSE,
                               NORMAL_PRIORITY_CLASS, nullptr, workDir.empty() ? nullptr : workDir.c_str(), &si,
                               &pi)) {
                CloseHandle(pi.hThread);
                return pi.hProcess;
            }
            error = ErrorOrNotImplemented(GetLastError());
            // Attempts 1 and 2 are repeated after ERROR_INTERNAL_ERROR; the third failure, or
            // another error at once, goes back to the caller.
            if (error != ERROR_INTERNAL_ERROR || attempt == 3) return nullptr;
        }
    }

private:
    void Record(const std::wstring& line) {
        // Opened and closed for each line, so the record is written out before the child starts. A
        // journal that cannot be opened is ignored.
        if (FILE* f = _wfopen(journal_.c_str(), L"ab")) {
            std::string bytes = rtl::WideToUtf8(line + L"\n");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    std::wstring journal_;
};
#endif

std::unique_ptr<TLogonLauncher> MakeLauncher() {
#ifdef SUITE_TEST_SEAMS
    if (std::wstring journal = Env(L"LUNSETT_LOGON_JOURNAL"); !journal.empty())
        return std::make_unique<RecordingLauncher>(journal);
#endif
    return std::make_unique<RealLauncher>();
}

}  // namespace

TLogonLauncher& LogonLauncher() {
    // Made on the first call and kept until the program ends, so LUNSETT_LOGON_JOURNAL must be set
    // before then; a later change has no effect.
    static const std::unique_ptr<TLogonLauncher> launcher = MakeLauncher();
    return *launcher;
}

}  // namespace lunsett
