#include "suite/fileengine/streams/PauseGate.h"

void TPauseGate::SetPaused(bool paused) {
    if (paused_.exchange(paused) == paused) return;
    if (paused) {
        event_.ResetEvent();
    } else {
        event_.SetEvent();
    }
}
