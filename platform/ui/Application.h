#pragma once
// The application object: the main form, the message loop every loop of ours shares, and the
// F11 description of a control's hint.
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace ui {

// Windows made no window for a form, control or timer: there is no usable display (under Wine: no
// X display, or the session's desktop did not start).
class NoWindowError : public std::runtime_error {
public:
    // `what`: "form", "control" or "timer"; the system's error code is read here.
    explicit NoWindowError(const char* what);
};

// The exit code of a program that ended because it could make no window: once Initialize ran, a
// NoWindowError that nothing catches tells the user ("<program> cannot show its window ...") on
// standard error and in a message box where one can still be shown, and ends the program with
// this code instead of an abort.
inline constexpr int kExitNoWindow = 9;

class Form;

class Application {
public:
    // Common controls, per-monitor DPI awareness, the main thread for synchronised calls, and the
    // end of a program that can make no window (kExitNoWindow).
    void Initialize();

    void SetMainForm(Form* form) noexcept { mainForm_ = form; }
    Form* MainForm() const noexcept { return mainForm_; }

    // Runs the message loop until the main form closes (or WM_QUIT); returns the exit code.
    int Run();
    void Terminate(int exitCode = 0);

    // Shows the whole hint of the focused control when F11 is pressed on a form (set by the
    // message form's unit); empty: F11 does nothing.
    std::function<void(const std::wstring& hint)> OnHintDescription;

private:
    Form* mainForm_ = nullptr;
};

Application& App();

// Runs the thread's messages and synchronised calls until `done` returns true. Keys go first to
// the form they belong to (key preview, default and cancel buttons, tab navigation). Returns
// false when WM_QUIT arrived (it is posted again for the outer loop).
bool RunMessageLoop(const std::function<bool()>& done);

// Modeless system dialogs (the find dialog) whose keys the loop passes to IsDialogMessage.
void AddModelessDialog(HWND dialog);
void RemoveModelessDialog(HWND dialog);

}  // namespace ui
