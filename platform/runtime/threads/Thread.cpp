#include "platform/runtime/threads/Thread.h"

#include <process.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/text/Unicode.h"
#include "platform/runtime/threads/Synchronize.h"

namespace rtl {
namespace {

constexpr ULONGLONG kMessageLookMs = 10;

}  // namespace

// The system threads that run bodies. A thread whose body has ended waits to be handed the
// next one; it leaves after kIdleMs without one, or at once when kMaxIdle others already wait.
class ThreadPool {
public:
    static void Start(Thread& job) {
        State& state = *Shared();
        std::shared_ptr<Slot> slot;
        {
            std::lock_guard<std::mutex> guard(state.lock);
            if (!state.idle.empty()) {
                slot = std::move(state.idle.back());
                state.idle.pop_back();
                // Handed over under the lock: a thread leaving after its wait sees it there.
                slot->job = &job;
            }
        }
        if (slot) {
            slot->wake.SetEvent();
            return;
        }
        slot = std::make_shared<Slot>();
        slot->job = &job;
        slot->self = slot;  // the new thread takes this reference over
        auto h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ThreadPool::Entry, slot.get(), 0, nullptr));
        if (!h) {
            slot->self.reset();
            throw Exception(L"Cannot start a thread");
        }
        CloseHandle(h);
    }

private:
    static constexpr DWORD kIdleMs = 30000;
    static constexpr std::size_t kMaxIdle = 8;

    struct Slot {
        Event wake{false, false};
        Thread* job = nullptr;  // guarded by the pool's lock once the thread runs
        std::shared_ptr<Slot> self;  // held only until the new thread has taken it
    };
    struct State {
        std::mutex lock;
        std::vector<std::shared_ptr<Slot>> idle;
    };

    // Every pooled thread holds it too: threads still running at the program's end keep it.
    static const std::shared_ptr<State>& Shared() {
        static const std::shared_ptr<State> state = std::make_shared<State>();
        return state;
    }

    static unsigned __stdcall Entry(void* start) {
        const std::shared_ptr<Slot> slot = std::move(static_cast<Slot*>(start)->self);
        const std::shared_ptr<State> keep = Shared();
        State& state = *keep;
        Thread* job;
        {
            std::lock_guard<std::mutex> guard(state.lock);
            job = std::exchange(slot->job, nullptr);
        }
        while (job) {
            job->Run();
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
            {
                std::lock_guard<std::mutex> guard(state.lock);
                if (state.idle.size() >= kMaxIdle) break;
                state.idle.push_back(slot);
            }
            WaitForSingleObject(slot->wake.Handle(), kIdleMs);
            std::lock_guard<std::mutex> guard(state.lock);
            job = std::exchange(slot->job, nullptr);
            if (!job) {
                // Waited long enough: leave the pool unless a body was handed over meanwhile.
                std::erase(state.idle, slot);
            }
        }
        return 0;
    }
};

Thread::Thread(Body body) : body_(std::move(body)) {}

Thread::~Thread() {
    Terminate();
    WaitFor();
}

void Thread::Start() {
    if (started_.exchange(true)) return;
    if (StartsInline()) {
        runsInline_ = true;
        Run();
        return;
    }
    DoneEvent();  // before the body can end elsewhere
    try {
        ThreadPool::Start(*this);
    } catch (...) {
        started_ = false;
        throw;
    }
}

void Thread::Execute() {
    if (body_) body_(*this);
}

void Thread::Run() {
    threadId_ = GetCurrentThreadId();
    try {
        Execute();
    } catch (const Exception& e) {
        fatalMessage_ = e.Message();
    } catch (const std::exception& e) {
        fatalMessage_ = Utf8ToWide(e.what());
        if (fatalMessage_.empty()) fatalMessage_ = L"Unknown error";
    } catch (...) {
        fatalMessage_ = L"Unknown error";
    }
    done_ = true;
    // Under the lock: a waiter that asks for the event now either finds it set here or makes
    // it set (done_ is already true). WaitFor takes the lock after its wait, so the object is
    // not freed before this guard lets go.
    std::lock_guard<std::mutex> guard(eventLock_);
    if (doneEvent_) doneEvent_->SetEvent();
}

HANDLE Thread::DoneEvent() const {
    std::lock_guard<std::mutex> guard(eventLock_);
    if (!doneEvent_) doneEvent_.emplace(true, done_.load());
    return doneEvent_->Handle();
}

void Thread::WaitFor() {
    if (!started_) return;
    HANDLE done;
    {
        std::lock_guard<std::mutex> guard(eventLock_);
        if (!doneEvent_) return;  // ran inline: it ended inside Start
        done = doneEvent_->Handle();
    }
    // Even once Done, the body's thread may still be setting the event: wait for it.
    if (!done_ && GetCurrentThreadId() == threadId_) return;
    if (IsMainThread())
        WaitWithMessages(done, INFINITE);
    else
        WaitForSingleObject(done, INFINITE);
    // The body's thread sets the event under this lock: once it is free again, it is done here.
    std::lock_guard<std::mutex> guard(eventLock_);
}

void Thread::Synchronize(const std::function<void()>& call) { rtl::Synchronize(call); }

bool PollUntilDone(HANDLE doneEvent, DWORD sleepMs, const std::function<bool()>& onPoll) {
    for (;;) {
        ProcessMessages();
        if (WaitForSingleObject(doneEvent, 0) == WAIT_OBJECT_0) return true;
        if (onPoll && onPoll()) return false;
        // Sleeps on the done signal so the loop ends as soon as the job does.
        if (WaitWithMessages(doneEvent, onPoll ? sleepMs : INFINITE) == WAIT_OBJECT_0) return true;
    }
}

bool PollUntilDone(const Thread& thread, DWORD sleepMs, const std::function<bool()>& onPoll) {
    if (thread.Done()) {
        // A job that ended inside Start: a caller running many of them in a row still serves its
        // window every few milliseconds, without a look at the queue per job.
        thread_local ULONGLONG lastLook = 0;
        const ULONGLONG now = GetTickCount64();
        if (now - lastLook >= kMessageLookMs) {
            lastLook = now;
            ProcessMessages();
        }
        return true;
    }
    return PollUntilDone(thread.DoneEvent(), sleepMs, onPoll);
}

}  // namespace rtl
