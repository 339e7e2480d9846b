#pragma once
// Worker threads: created suspended, started, asked to stop
// through Terminated, joined with WaitFor. The worker body never raises out of the thread:
// an escaping exception is caught and its text kept in FatalMessage, and Done is set in every case.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "platform/runtime/Event.h"
#include "platform/win32/Handles.h"

namespace rtl {

class Thread {
public:
    using Body = std::function<void(Thread&)>;

    // The thread starts only with Start(). Without a body, Execute must be overridden.
    explicit Thread(Body body = {});
    // Terminates and joins a running thread. A derived class that overrides Execute must call
    // WaitFor in its own destructor, before its members go.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Raises rtl::Exception when the system cannot start the thread; a second call does nothing.
    void Start();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // True once the body has returned or raised.
    bool Done() const { return done_; }
    HANDLE DoneEvent() const { return doneEvent_.Handle(); }
    // Joins the thread (at once when it never started); on the main thread the wait keeps
    // messages and synchronised calls flowing, so a worker waiting in Synchronize finishes.
    void WaitFor();
    // Text of an exception that escaped the body; empty when none did.
    const std::wstring& FatalMessage() const { return fatalMessage_; }
    DWORD ThreadId() const { return threadId_; }

    // Runs `call` on the main thread while this thread waits.
    void Synchronize(const std::function<void()>& call);

protected:
    virtual void Execute();

private:
    static unsigned __stdcall Entry(void* self);

    Body body_;
    w32::Handle handle_;
    DWORD threadId_ = 0;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> done_{false};
    Event doneEvent_{true, false};
    std::wstring fatalMessage_;
};

// The caller's loop while a worker runs: processes window messages and synchronised calls and
// sleeps up to `sleepMs` between polls of Done. `onPoll`, when set, is asked at every poll;
// true stops the waiting. Returns true when the worker is done, false when the waiting stopped.
bool PollUntilDone(const Thread& thread, DWORD sleepMs, const std::function<bool()>& onPoll = {});

}  // namespace rtl
