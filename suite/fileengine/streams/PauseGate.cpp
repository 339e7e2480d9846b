#include "suite/fileengine/streams/PauseGate.h"

void TPauseGate::SetPaused(bool paused) {
    if (paused == paused_) return;
    if (paused) {
        // The event exists before the flag says closed, so a worker that sees it closed can wait.
        if (event_)
            event_->ResetEvent();
        else
            event_.emplace(true, false);
        paused_ = true;
    } else {
        paused_ = false;
        event_->SetEvent();
    }
}
