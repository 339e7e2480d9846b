/*
 * Wraps an unnamed Windows event and translates the raw result of a wait into a WaitResult.
 */
#include "platform/runtime/threads/Event.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/threads/Synchronize.h"

namespace rtl {

Event::Event(bool manualReset, bool initialState)
    : handle_(CreateEventW(nullptr, manualReset, initialState, nullptr)) {
    if (!handle_) throw Exception(L"Cannot create an event object");
}

// The leading :: reaches the Windows function; the bare name would find this method.
void Event::SetEvent() { ::SetEvent(handle_.Get()); }

void Event::ResetEvent() { ::ResetEvent(handle_.Get()); }

WaitResult Event::WaitFor(DWORD timeoutMs) const {
    // A plain wait would block the main thread while a worker in Synchronize waits for it.
    DWORD r = IsMainThread() ? WaitWithMessages(handle_.Get(), timeoutMs) : WaitForSingleObject(handle_.Get(), timeoutMs);
    switch (r) {
    case WAIT_OBJECT_0: return WaitResult::Signaled;
    case WAIT_TIMEOUT: return WaitResult::Timeout;
    case WAIT_ABANDONED: return WaitResult::Abandoned;
    default: return WaitResult::Error;
    }
}

}  // namespace rtl
