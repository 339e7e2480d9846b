#pragma once
// "Terminate all running programs" before an unattended run: the processes of all visible
// top-level windows except Lunsett's own are ended with exit code 5. The ending goes through a
// replaceable interface, chosen once: the real calls, or in test builds with
// LUNSETT_TERMINATE_JOURNAL set, a recorder that ends nothing.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace lunsett {

struct TTopWindow {
    std::wstring title;
    DWORD processId = 0;
};

class TProcessEnder {
public:
    virtual ~TProcessEnder() = default;
    // Ends the process; `name` is its module's base name when readable (else left as it is).
    // False with the Windows error in `error` when it could not be opened or ended;
    // `opened` tells which.
    virtual bool End(DWORD processId, std::wstring& name, bool& opened, DWORD& error) = 0;
};

TProcessEnder& ProcessEnder();

// Whether a window counts as a program's main window: visible, owned by none or the desktop,
// no tool window unless it has the app-window style.
bool IsVisibleTopWindow(HWND wnd);
// The visible top-level windows with a title, in enumeration order.
std::vector<TTopWindow> CollectTopWindows();

// Ends each process of `windows` once (a process with several windows is ended only once),
// skipping `ownProcessId`; each failure is reported with its text and the system's text.
void TerminateAllPrograms(const std::vector<TTopWindow>& windows, DWORD ownProcessId, TProcessEnder& ender,
                          const std::function<void(const std::wstring& error, const std::wstring& system)>& report);

}  // namespace lunsett
