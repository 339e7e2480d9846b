/*
 * Runs a body on its own system thread and lets another thread start, stop and join it. Start
 * hands the object to Entry, which runs Execute, keeps the text of an escaping exception and then
 * signals the end by a flag and an event. Terminate only sets a flag, so a join lasts until the
 * body looks at it or returns.
 */
#include "platform/runtime/Thread.h"

#include <process.h>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Synchronize.h"
#include "platform/runtime/Unicode.h"

namespace rtl {

Thread::Thread(Body body) : body_(std::move(body)) {}

Thread::~Thread() {
    Terminate();
    WaitFor();
}

void Thread::Start() {
    if (handle_) return;
    unsigned id = 0;
    auto h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Thread::Entry, this, 0, &id));
    if (!h) throw Exception(L"Cannot start a thread");
    handle_.Reset(h);
    threadId_ = id;
}

void Thread::Execute() {
    if (body_) body_(*this);
}

unsigned __stdcall Thread::Entry(void* self) {
    auto* thread = static_cast<Thread*>(self);
    try {
        thread->Execute();
    } catch (const Exception& e) {
        thread->fatalMessage_ = e.Message();
    } catch (const std::exception& e) {
        thread->fatalMessage_ = Utf8ToWide(e.what());
        if (thread->fatalMessage_.empty()) thread->fatalMessage_ = L"Unknown error";
    } catch (...) {
        thread->fatalMessage_ = L"Unknown error";
    }
    // Set after the message is stored, so a caller that sees Done can read FatalMessage.
    thread->done_ = true;
    thread->doneEvent_.SetEvent();
    return 0;
}

void Thread::WaitFor() {
    // A thread that waited for its own handle would never wake up.
    if (!handle_ || GetCurrentThreadId() == threadId_) return;
    if (IsMainThread())
        WaitWithMessages(handle_.Get(), INFINITE);
    else
        WaitForSingleObject(handle_.Get(), INFINITE);
}

void Thread::Synchronize(const std::function<void()>& call) { rtl::Synchronize(call); }

bool PollUntilDone(const Thread& thread, DWORD sleepMs, const std::function<bool()>& onPoll) {
    for (;;) {
        ProcessMessages();
        if (thread.Done()) return true;
        if (onPoll && onPoll()) return false;
        // Sleeps on the done signal so the loop ends as soon as the worker does.
        WaitWithMessages(thread.DoneEvent(), sleepMs);
    }
}

}  // namespace rtl
