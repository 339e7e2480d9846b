#pragma once
// Worker threads: created suspended, started, asked to stop
// through Terminated, joined with WaitFor. The worker body never raises out of the thread:
// an escaping exception is caught and its text kept in FatalMessage, and Done is set in every case.
// The system threads behind them are kept for a while after a body ends and run the next
// started body: creating a thread costs milliseconds under Wine, more than a small file's copy.
// A body leaves its system thread at normal priority.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/runtime/threads/Event.h"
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

    // Raises rtl::Exception when the system cannot start a thread; a second call does nothing.
    // A worker whose StartsInline says so runs its body here and is done when Start returns.
    void Start();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // True once the body has returned or raised.
    bool Done() const { return done_; }
    // A manual-reset event set at the end of the body.
    HANDLE DoneEvent() const;
    // Waits for the body's end (at once when it never started); on the main thread the wait keeps
    // messages and synchronised calls flowing, so a worker waiting in Synchronize finishes.
    void WaitFor();
    // Text of an exception that escaped the body; empty when none did.
    const std::wstring& FatalMessage() const { return fatalMessage_; }
    // The system thread running the body; 0 until the body begins.
    DWORD ThreadId() const { return threadId_; }

    // Runs `call` on the main thread while this thread waits.
    void Synchronize(const std::function<void()>& call);

protected:
    virtual void Execute();
    // True runs the body on the thread that calls Start: for a job smaller than handing it over
    // (a few round trips to the Wine server). Asked once, by Start.
    virtual bool StartsInline() { return false; }
    // The body runs (or ran) on the caller's thread, whose priority is the caller's to keep.
    bool RunsInline() const { return runsInline_; }

private:
    friend class ThreadPool;
    // Runs the body on the current (pooled) thread and signals its end.
    void Run();

    Body body_;
    std::atomic<bool> started_{false};
    bool runsInline_ = false;
    std::atomic<DWORD> threadId_{0};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> done_{false};
    // Made by Start for a body run elsewhere, or when first asked for: an inline body needs none.
    mutable std::mutex eventLock_;
    mutable std::optional<Event> doneEvent_;
    std::wstring fatalMessage_;
};

// The caller's loop while a job runs: processes window messages and synchronised calls until
// `doneEvent` (a manual-reset event set at the job's end) is set. `onPoll`, when set, is asked
// at least every `sleepMs` and true stops the waiting; without it the wait only wakes for
// messages, calls and the end. Returns true when the job is done, false when the waiting stopped.
bool PollUntilDone(HANDLE doneEvent, DWORD sleepMs, const std::function<bool()>& onPoll = {});
bool PollUntilDone(const Thread& thread, DWORD sleepMs, const std::function<bool()>& onPoll = {});

}  // namespace rtl
