#pragma once
// A timer that calls OnTimer on the thread that made it. It owns a message-only window, so the
// timer is bound to its object the same way windows are.
#include <windows.h>

#include <functional>

namespace ui {

class Timer {
public:
    explicit Timer(UINT intervalMs = 1000, bool enabled = false);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void SetInterval(UINT intervalMs);
    UINT Interval() const noexcept { return interval_; }
    void SetEnabled(bool enabled);
    bool Enabled() const noexcept { return enabled_; }

    std::function<void()> OnTimer;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Update();

    HWND hwnd_ = nullptr;
    UINT interval_;
    bool enabled_;
};

}  // namespace ui
