#include "platform/ui/Application.h"

#include <commctrl.h>

#include <vector>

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

}  // namespace

void Application::Initialize() {
    rtl::SetMainThread();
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
