/*
 * Calls a callback at an interval by way of WM_TIMER messages to a hidden message-only window, so
 * ticks come only while the creating thread dispatches messages. The constructor and the setters
 * store their values and then restart the system timer, so setting the same value again still
 * begins a full new interval. The window procedure finds its object through the window's user
 * data.
 */
#include "platform/ui/windows/Timer.h"


#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"

namespace ui {
namespace {

constexpr UINT_PTR kTimerId = 1;

const wchar_t* TimerClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SuiteTimer";
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    (void)registered;
    return L"SuiteTimer";
}

}  // namespace

Timer::Timer(UINT intervalMs, bool enabled) : interval_(intervalMs), enabled_(enabled) {
    hwnd_ = CreateWindowExW(0, TimerClass(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd_) throw NoWindowError("timer");
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Timer::Proc));
    Update();
}

Timer::~Timer() {
    KillTimer(hwnd_, kTimerId);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
}

void Timer::SetInterval(UINT intervalMs) {
    interval_ = intervalMs;
    Update();
}

void Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Update();
}

void Timer::Update() {
    KillTimer(hwnd_, kTimerId);
    // An interval of zero leaves the timer stopped even while Enabled() is true.
    if (enabled_ && interval_ > 0) SetTimer(hwnd_, kTimerId, interval_, nullptr);
}

LRESULT CALLBACK Timer::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == kTimerId) {
        auto* self = reinterpret_cast<Timer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // KillTimer does not remove a WM_TIMER already in the queue, so enabled_ is checked again.
        if (self && self->enabled_ && self->OnTimer) Guard(L"Timer", [self] { self->OnTimer(); });
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace ui
