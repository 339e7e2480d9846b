/*
 * Checks how a worker hands calls to the main thread through rtl::Synchronize. The main thread
 * runs them while it sits in WaitWithMessages, and the worker sets an event when it has finished.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/runtime/threads/Synchronize.h"
#include "platform/win32/Handles.h"

namespace {

TEST(Synchronize, WorkerCallRunsOnMainThreadWhileItWaits) {
    ASSERT_TRUE(rtl::IsMainThread());
    const DWORD mainId = GetCurrentThreadId();
    DWORD ranOn = 0;
    int calls = 0;
    w32::Handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            rtl::Synchronize([&] {
                ranOn = GetCurrentThreadId();
                ++calls;
            });
        SetEvent(done.Get());
    });
    // A bare join here would block the main thread, the calls would never run and the worker would
    // never end. The join comes after the event.
    EXPECT_EQ(rtl::WaitWithMessages(done.Get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    worker.join();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ranOn, mainId);
}

TEST(Synchronize, ExceptionReachesTheWorker) {
    bool caught = false;
    w32::Handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread worker([&] {
        try {
            // The call throws on the main thread, yet the exception has to come out here, in the
            // worker that asked.
            rtl::Synchronize([] { throw std::runtime_error("no"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
        SetEvent(done.Get());
    });
    rtl::WaitWithMessages(done.Get(), 10000);
    worker.join();
    EXPECT_TRUE(caught);
}

TEST(Synchronize, WaitTimesOutAndStillDispatchesMessages) {
    w32::Handle never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Timer messages every 10 ms keep waking the wait, which must still end after its 100 ms.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    EXPECT_EQ(rtl::WaitWithMessages(never.Get(), 100), static_cast<DWORD>(WAIT_TIMEOUT));
    MSG msg;
    // The posted message was taken off the queue during the wait.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    KillTimer(nullptr, timer);
}

}  // namespace
