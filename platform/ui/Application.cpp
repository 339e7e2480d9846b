#include "platform/ui/Application.h"

#include <commctrl.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/runtime/text/Unicode.h"
#include "platform/runtime/threads/Synchronize.h"
#include "platform/ui/Guard.h"
#include "platform/ui/windows/Control.h"
#include "platform/ui/windows/Form.h"

namespace ui {
namespace {

Form* FormOfMessage(const MSG& msg) {
    if (!msg.hwnd) return nullptr;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    return dynamic_cast<Form*>(Window::FromHandle(root));
}

// Standard error of a program started from a console or by Wine; a program without one (started
// from the shell) has only the message box.
void WriteToStandardError(const std::wstring& text) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (!err || err == INVALID_HANDLE_VALUE) return;
    const std::string bytes = rtl::WideToUtf8(text + L"\n");
    DWORD written = 0;
    WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring ProgramName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    name.erase(0, name.find_last_of(L"\\/") + 1);
    if (const auto dot = name.rfind(L'.'); dot != std::wstring::npos) name.erase(dot);
    return name;
}

std::terminate_handler previousTerminate = nullptr;

// A window that cannot be made is no fault of the program but of where it runs: the user learns
// why, and the exit code says so. Anything else ends as before (the runtime's report, abort).
[[noreturn]] void EndOnUncaughtException() {
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const NoWindowError& e) {
            const std::wstring program = ProgramName();
            const std::wstring text = program + L" cannot show its window and ends: no usable display was found (" +
                                      rtl::Utf8ToWide(e.what()) + L").";
            WriteToStandardError(text);
            // Where the display is there but the window could not be made, the user sees it too;
            // without a display the box cannot be made either and fails at once.
            MessageBoxW(nullptr, text.c_str(), program.c_str(), MB_OK | MB_ICONERROR | MB_TOPMOST);
            ExitProcess(kExitNoWindow);
        } catch (...) {
        }
    }
    if (previousTerminate) previousTerminate();
    std::abort();
}

std::string DescribeNoWindow(const char* what, DWORD error) {
    return std::string("cannot create a ") + what + " window (system error " + std::to_string(error) + ")";
}

}  // namespace

// The system's error is read before anything else can change it.
NoWindowError::NoWindowError(const char* what) : std::runtime_error(DescribeNoWindow(what, GetLastError())) {}

void Application::Initialize() {
    rtl::SetMainThread();
    if (!previousTerminate) previousTerminate = std::set_terminate(EndOnUncaughtException);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                              ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES |
                                              ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    // Programs declare per-monitor awareness in their manifest; this covers callers without one.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

int Application::Run() {
    RunMessageLoop([] { return false; });
    MSG msg;
    // The loop re-posted WM_QUIT; take it to read the exit code.
    if (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return static_cast<int>(msg.wParam);
    return 0;
}

void Application::Terminate(int exitCode) { PostQuitMessage(exitCode); }

Application& App() {
    static Application app;
    return app;
}

namespace {

std::vector<HWND>& ModelessDialogs() {
    static std::vector<HWND> dialogs;
    return dialogs;
}

bool IsModelessDialogMessage(MSG& msg) {
    for (HWND dialog : ModelessDialogs())
        if (IsWindow(dialog) && (msg.hwnd == dialog || IsChild(dialog, msg.hwnd))) return IsDialogMessageW(dialog, &msg) != FALSE;
    return false;
}

}  // namespace

void AddModelessDialog(HWND dialog) { ModelessDialogs().push_back(dialog); }

void RemoveModelessDialog(HWND dialog) { std::erase(ModelessDialogs(), dialog); }

bool RunMessageLoop(const std::function<bool()>& done) {
    HANDLE sync = rtl::SyncEvent();
    while (!done()) {
        rtl::CheckSynchronize();
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (done()) break;
            MsgWaitForMultipleObjectsEx(1, &sync, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (IsModelessDialogMessage(msg)) continue;
        Form* form = FormOfMessage(msg);
        bool consumed = false;
        if (form) Guard(L"Keys", [&] { consumed = form->PreTranslateMessage(msg); });
        if (consumed) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

}  // namespace ui
