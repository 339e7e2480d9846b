#pragma once
// A worker's pause gate: while it is closed the worker waits before its next buffer; opening it
// lets the worker go on. Closing and opening happen on the window thread, waiting on the worker,
// or on the window thread itself for a job run inside Start: that wait keeps the window's
// messages flowing, so the click that resumes or cancels the job can arrive.
#include <windows.h>

#include <atomic>
#include <optional>

#include "platform/runtime/threads/Event.h"

class TPauseGate {
public:
    bool Paused() const { return paused_; }
    // Closes (true) or opens the gate; nothing when unchanged.
    void SetPaused(bool paused);
    // Returns at once while the gate is open, else when it opens. A gate never closed owns no
    // event and the open gate costs no system call: each would be a round trip to the Wine
    // server, per job and per buffer.
    void Wait() const {
        if (paused_) event_->WaitFor(INFINITE);
    }

private:
    std::atomic<bool> paused_{false};
    std::optional<rtl::Event> event_;  // set: open; made before the gate first closes
};
