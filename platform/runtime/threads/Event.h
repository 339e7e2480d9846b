#pragma once
// A Windows event object owned by the instance (pause flags, done signals, wake-ups).
#include <windows.h>

#include "platform/win32/Handles.h"

namespace rtl {

enum class WaitResult { Signaled, Timeout, Abandoned, Error };

class Event {
public:
    // Raises rtl::Exception when the system cannot create the event.
    Event(bool manualReset, bool initialState);

    void SetEvent();
    void ResetEvent();
    bool IsSet() const { return WaitForSingleObject(handle_.Get(), 0) == WAIT_OBJECT_0; }
    // On the main thread the wait keeps window messages and synchronised calls flowing.
    WaitResult WaitFor(DWORD timeoutMs) const;
    HANDLE Handle() const { return handle_.Get(); }

private:
    w32::Handle handle_;
};

}  // namespace rtl
