/*
 * Calls from workers pass through one queue shared by the process. Synchronize adds a call,
 * signals the main thread and sleeps; CheckSynchronize takes calls off in order, runs them on the
 * main thread and wakes the sleepers. ProcessMessages and WaitWithMessages lead the main thread
 * there while it pumps or waits.
 */
#include "platform/runtime/threads/Synchronize.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace rtl {
namespace {

// Shared by the queue and the waiting worker. `error` is stored before `done` is set under the
// lock, so a worker that sees `done` can read it.
struct PendingCall {
    std::function<void()> call;
    std::exception_ptr error;
    bool done = false;
};

struct SyncState {
    std::mutex lock;
    std::condition_variable finished;
    std::deque<std::shared_ptr<PendingCall>> queue;
    HANDLE pending = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD mainThread = GetCurrentThreadId();
};

SyncState& State() {
    static SyncState state;
    return state;
}

// Initialised while the program loads, on its main thread.
[[maybe_unused]] const bool initialised = (State(), true);

}  // namespace

void SetMainThread() { State().mainThread = GetCurrentThreadId(); }

bool IsMainThread() { return GetCurrentThreadId() == State().mainThread; }

void Synchronize(const std::function<void()>& call) {
    // Queuing here would make the main thread wait for itself.
    if (IsMainThread()) {
        call();
        return;
    }
    SyncState& state = State();
    auto pending = std::make_shared<PendingCall>();
    pending->call = call;
    std::unique_lock<std::mutex> guard(state.lock);
    state.queue.push_back(pending);
    SetEvent(state.pending);
    // Wakes a main thread that sits in GetMessage.
    PostThreadMessageW(state.mainThread, WM_NULL, 0, 0);
    // The wait frees the lock so the main thread can reach the queue. The test on `done` is needed
    // because notify_all also wakes workers whose calls are still pending.
    state.finished.wait(guard, [&] { return pending->done; });
    if (pending->error) std::rethrow_exception(pending->error);
}

bool CheckSynchronize() {
    if (!IsMainThread()) return false;
    SyncState& state = State();
    bool ran = false;
    for (;;) {
        std::shared_ptr<PendingCall> next;
        {
            std::lock_guard<std::mutex> guard(state.lock);
            if (state.queue.empty()) {
                // Reset under the lock that Synchronize holds while it queues and signals, so the
                // signal of a new call is not lost.
                ResetEvent(state.pending);
                break;
            }
            next = state.queue.front();
            state.queue.pop_front();
        }
        try {
            // Runs without the lock, so other workers can queue meanwhile and the call may itself
            // process messages.
            next->call();
        } catch (...) {
            next->error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> guard(state.lock);
            next->done = true;
        }
        state.finished.notify_all();
        ran = true;
    }
    return ran;
}

HANDLE SyncEvent() { return State().pending; }

void ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Leave the quit request for the loop that owns it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    CheckSynchronize();
}

DWORD WaitWithMessages(HANDLE handle, DWORD timeoutMs) {
    const ULONGLONG start = GetTickCount64();
    HANDLE handles[2] = {handle, SyncEvent()};
    for (;;) {
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            ULONGLONG elapsed = GetTickCount64() - start;
            // A last look without waiting: a handle signalled just as the time ran out still
            // counts.
            if (elapsed >= timeoutMs) return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
            // Only the rest of the time: of 500 ms with 120 gone, 380 remain, so messages do not
            // restart the timeout.
            wait = static_cast<DWORD>(timeoutMs - elapsed);
        }
        DWORD result = MsgWaitForMultipleObjects(2, handles, FALSE, wait, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0) return WAIT_OBJECT_0;
        if (result == WAIT_TIMEOUT) return WAIT_TIMEOUT;
        if (result == WAIT_FAILED) return WAIT_FAILED;
        ProcessMessages();
    }
}

}  // namespace rtl
