/*
 * Lists the visible titled windows and ends the process behind each through a TProcessEnder.
 * CollectTopWindows gathers title and process id first and TerminateAllPrograms works on that
 * finished list, so no process is ended while the enumeration is still running.
 */
#include "programs/lunsett/run/LsTerminate.h"

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "platform/i18n/Translate.h"
#include "platform/runtime/text/Unicode.h"
#include "platform/win32/Handles.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"

namespace lunsett {
namespace {

constexpr UINT kEndedExitCode = 5;

class RealEnder : public TProcessEnder {
public:
    bool End(DWORD processId, std::wstring& name, bool& opened, DWORD& error) override {
        // The query and read rights are there for the module name, the terminate right for the
        // ending. All are requested together, so a process that refuses one of them is reported as
        // not opened.
        w32::Handle process(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
        opened = static_cast<bool>(process);
        if (!process) {
            error = GetLastError();
            return false;
        }
        wchar_t base[MAX_PATH + 1];
        // The name has to be read before the process is ended. If that fails, the caller's text,
        // the window title, stays in place for the error message.
        if (DWORD n = GetModuleBaseNameW(process.Get(), nullptr, base, MAX_PATH); n > 0) name.assign(base, n);
        if (TerminateProcess(process.Get(), kEndedExitCode)) return true;
        error = GetLastError();
        return false;
    }
};

#ifdef SUITE_TEST_SEAMS
// Records which processes would be ended; ends none, so a test never closes the machine's windows.
class RecordingEnder : public TProcessEnder {
public:
    explicit RecordingEnder(std::wstring journal) : journal_(std::move(journal)) {}
    bool End(DWORD processId, std::wstring& name, bool& opened, DWORD&) override {
        opened = true;
        if (FILE* f = _wfopen(journal_.c_str(), L"ab")) {
            // One UTF-8 line per call, such as "TerminateProcess 1234 5 Notes". The name is the
            // one passed in, as no module is looked up.
            std::string line = rtl::WideToUtf8(L"TerminateProcess " + std::to_wstring(processId) + L" " +
                                               std::to_wstring(kEndedExitCode) + L" " + name + L"\n");
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
        return true;
    }

private:
    std::wstring journal_;
};
#endif

std::unique_ptr<TProcessEnder> MakeEnder() {
#ifdef SUITE_TEST_SEAMS
    if (const wchar_t* journal = _wgetenv(L"LUNSETT_TERMINATE_JOURNAL"); journal && *journal)
        return std::make_unique<RecordingEnder>(journal);
#endif
    return std::make_unique<RealEnder>();
}

// Returns TRUE on every path, because FALSE would stop EnumWindows and lose the remaining windows.
// Titles are cut at 1024 characters.
BOOL CALLBACK AddWindow(HWND wnd, LPARAM param) {
    if (!IsVisibleTopWindow(wnd)) return TRUE;
    wchar_t title[1025];
    int n = GetWindowTextW(wnd, title, 1025);
    if (n <= 0) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    reinterpret_cast<std::vector<TTopWindow>*>(param)->push_back({std::wstring(title, static_cast<size_t>(n)), pid});
    return TRUE;
}

}  // namespace

// The choice is made at the first call and kept for the life of the process, so changing the
// environment variable later has no effect.
TProcessEnder& ProcessEnder() {
    static const std::unique_ptr<TProcessEnder> ender = MakeEnder();
    return *ender;
}

bool IsVisibleTopWindow(HWND wnd) {
    if (!IsWindowVisible(wnd)) return false;
    // For a top-level window this index yields the owner, so dialogs owned by another window are
    // left out.
    HWND owner = reinterpret_cast<HWND>(GetWindowLongPtrW(wnd, GWLP_HWNDPARENT));
    if (owner && owner != GetDesktopWindow()) return false;
    LONG_PTR ex = GetWindowLongPtrW(wnd, GWL_EXSTYLE);
    return !(ex & WS_EX_TOOLWINDOW) || (ex & WS_EX_APPWINDOW);
}

std::vector<TTopWindow> CollectTopWindows() {
    std::vector<TTopWindow> windows;
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

void TerminateAllPrograms(const std::vector<TTopWindow>& windows, DWORD ownProcessId, TProcessEnder& ender,
                          const std::function<void(const std::wstring&, const std::wstring&)>& report) {
    std::set<DWORD> done;
    for (const TTopWindow& w : windows) {
        // The id is recorded before the attempt, so a process that could not be ended is neither
        // tried nor reported again for its other windows. With ids 10, 10 and 20 and own id 20,
        // End is called once.
        if (w.processId == ownProcessId || !done.insert(w.processId).second) continue;
        std::wstring name = w.title;
        bool opened = false;
        DWORD error = 0;
        if (!ender.End(w.processId, name, opened, error))
            report(SafeFormat(_(L"Terminating of \"%s\" failed:"), {opened ? name : w.title}),
                   SystemErrorMessage(static_cast<std::int32_t>(error)));
    }
}

}  // namespace lunsett
