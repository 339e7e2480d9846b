#pragma once
// The GUI test harness. A test registers steps, then calls the code that shows a dialog; each
// step runs once the next dialog of the thread is visible, drives its controls with ordinary
// messages, reads their state and closes it. A watchdog closes a dialog that stays open too
// long and fails the test instead of hanging the run, naming the test's line and the dialogs it
// found open. A screenshot of the display (taken before anything is closed) is saved as
// <build>/gui-failures/<suite>.<test>.png when a test that uses the harness fails.
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

namespace test {

class DialogDriver {
public:
    // `watchdogMs`: how long the driven call may keep dialogs open (from now until the driver
    // goes) before they are closed by force.
    // `where`: the test's line that a failure of the driver names.
    explicit DialogDriver(DWORD watchdogMs = 20000, std::source_location where = std::source_location::current());
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Adds a step for the next dialog that becomes visible (one step per dialog, in order).
    DialogDriver& Then(std::function<void(HWND dialog)> step, std::source_location where = std::source_location::current());
    // True when every step has run (the destructor fails the test otherwise).
    bool Done() const;
    // True when the watchdog had to close a dialog.
    bool TimedOut() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Posts a key press (WM_KEYDOWN and WM_KEYUP) to `target`, or, when null, to the focused
// window (the current step's dialog when nothing has the focus), so it goes through the
// message loop like a typed key.
void PressKey(HWND target, UINT vk);
// Posts a click to a button (BM_CLICK).
void ClickButton(HWND button);
// Handles the thread's pending messages for about 200 ms.
void PumpMessages();
// A real left click of the mouse at a screen point (SendInput), then PumpMessages.
void RealClick(POINT screen);
// A real key press (SendInput) with the modifier keys held (VK_CONTROL, VK_SHIFT, ...), as the
// keyboard gives it to the focused window of the foreground window; then PumpMessages.
void RealKey(UINT vk, std::initializer_list<UINT> modifiers = {});
// The same key press, queued only: the window's own loop (a form's, which moves the focus on Tab,
// or another process's) handles it.
void TypeKey(UINT vk, std::initializer_list<UINT> modifiers = {});
// The window that has the keyboard focus in the thread of `wnd` (which may be another
// process's), or null.
HWND FocusOfThread(HWND wnd);
// The first descendant of `parent` whose text is `text` (and whose class is `cls`, when given).
HWND FindChild(HWND parent, const std::wstring& text, const wchar_t* cls = nullptr);
// Every visible descendant of `parent` of class `cls` (any class when null), in z-order; with
// `hiddenToo` the hidden ones as well.
std::vector<HWND> Children(HWND parent, const wchar_t* cls = nullptr, bool hiddenToo = false);
std::wstring WindowText(HWND hwnd);
std::wstring ClassOf(HWND hwnd);
// A child's rectangle in the client coordinates of `parent`.
RECT RectIn(HWND child, HWND parent);
SIZE ClientSizeOf(HWND hwnd);
// Whether a one-line edit of any process scrolled its text so that it shows the text's start
// (`start`) or its last character (`!start`) within the field.
bool EditShowsTextStart(HWND edit);
bool EditShowsTextEnd(HWND edit);

// A window's pixels in memory (drawn with WM_PRINT or read from the display), for checking a few.
class Pixels {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    COLORREF At(int x, int y) const;
    // True when some pixel of the rectangle has exactly `color`.
    bool Contains(const RECT& area, COLORREF color) const;

private:
    friend Pixels RenderWindow(HWND hwnd);
    friend Pixels ScreenPixels(HWND hwnd);
    // Draws the window's rectangle with `draw` into memory.
    static Pixels Capture(HWND hwnd, const std::function<void(HDC dc, const RECT& window)>& draw);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> bits_;
};
Pixels RenderWindow(HWND hwnd);
// A window as the display shows it (read from the screen, so also a window of another process;
// nothing may cover it).
Pixels ScreenPixels(HWND hwnd);

// The first visible top-level window of process `pid` whose class is `className`, or null.
HWND FindProcessWindow(DWORD pid, const std::wstring& className);
// Asks `done` every 50 ms until it is true or `timeoutMs` have passed; its last answer.
bool WaitForCondition(const std::function<bool()>& done, DWORD timeoutMs);
// Two round trips to `wnd`'s thread (which may be another process's): what was sent to it
// before is handled. A posted message may still wait behind them (a thread takes sent messages
// first), so a test that needs a message handled sends it instead of posting it.
void FlushMessages(HWND wnd);

// Saves the whole display as a PNG file; false when it cannot.
bool SaveScreenshot(const std::wstring& path);

}  // namespace test
