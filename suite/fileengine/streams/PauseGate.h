#pragma once
// A worker's pause gate: while it is closed the worker waits before its next buffer; opening it
// lets the worker go on. Closing and opening happen on the window thread, waiting on the worker.
#include <windows.h>

#include <atomic>

#include "platform/runtime/Event.h"

class TPauseGate {
public:
    bool Paused() const { return paused_; }
    // Closes (true) or opens the gate; nothing when unchanged.
    void SetPaused(bool paused);
    // Returns at once while the gate is open, else when it opens.
    void Wait() const { WaitForSingleObject(event_.Handle(), INFINITE); }

private:
    std::atomic<bool> paused_{false};
    rtl::Event event_{true, true};  // set: open
};
