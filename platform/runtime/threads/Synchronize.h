#pragma once
// Synchronised calls: a worker hands a call to the main thread and waits until it has run.
// Every message pump of the main thread drains them (CheckSynchronize), and every wait of the
// main thread includes SyncEvent(), so a worker never waits on a main thread that waits on it.
#include <windows.h>

#include <functional>

namespace rtl {

// The thread that runs synchronised calls: the one that loaded the program, unless set again.
void SetMainThread();
bool IsMainThread();

// Runs `call` on the main thread and returns when it has; on the main thread it runs at once.
// An exception thrown by `call` is raised again in the caller.
void Synchronize(const std::function<void()>& call);

// Runs the pending calls (main thread only); true when any ran.
bool CheckSynchronize();

// Signalled while calls are pending.
HANDLE SyncEvent();

// Dispatches every waiting window message, then runs pending calls.
void ProcessMessages();

// Waits for `handle` on the main thread while processing messages and synchronised calls.
// Returns WAIT_OBJECT_0 when it was signalled, WAIT_TIMEOUT when `timeoutMs` ran out
// (INFINITE waits for good).
DWORD WaitWithMessages(HANDLE handle, DWORD timeoutMs);

}  // namespace rtl
