/*
 * Drives rtl::Thread through its life: Start runs a body, Done and DoneEvent tell that it ended,
 * and WaitFor blocks until then. Bodies are passed as functions or as Execute overrides, and they
 * may call back to the main thread with Synchronize while it waits. Events order the steps where a
 * test needs a body to be at a known point. The later tests repeat short jobs many times, because
 * a lost done signal would depend on timing.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/threads/Synchronize.h"
#include "platform/runtime/threads/Thread.h"

namespace {

TEST(Thread, ProgressReachesTheMainThreadInOrderWhileTheCallerPolls) {
    const DWORD mainId = GetCurrentThreadId();
    std::vector<int> seen;  // touched only on the main thread
    bool allOnMain = true;
    rtl::Thread worker([&](rtl::Thread& self) {
        for (int i = 1; i <= 20; ++i)
            self.Synchronize([&, i] {
                allOnMain = allOnMain && GetCurrentThreadId() == mainId;
                seen.push_back(i);
            });
    });
    EXPECT_FALSE(worker.Done());
    worker.Start();
    int polls = 0;
    // Returning false from the callback means keep waiting; the result true says that the worker
    // ended. The main thread has to serve the synchronised calls meanwhile, or the worker would
    // hang in its first one.
    EXPECT_TRUE(rtl::PollUntilDone(worker, 10, [&] {
        ++polls;
        return false;
    }));
    worker.WaitFor();
    EXPECT_TRUE(worker.Done());
    EXPECT_TRUE(allOnMain);
    ASSERT_EQ(seen.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(seen[i], i + 1);
    EXPECT_GE(polls, 1);
    EXPECT_TRUE(worker.FatalMessage().empty());
}

TEST(Thread, AnExceptionNeverLeavesTheWorkerAndDoneIsStillSignalled) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::wstring message;
    };
    // The message comes from the exception where it has one; a thrown int has none, so a fixed
    // text takes its place.
    const Case cases[] = {
        {"library exception", [] { throw rtl::EInOutError(L"disk gone", 21); }, L"disk gone"},
        {"std exception", [] { throw std::runtime_error("bad"); }, L"bad"},
        {"anything else", [] { throw 42; }, L"Unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rtl::Thread worker([&](rtl::Thread&) { c.raise(); });
        worker.Start();
        // A plain wait without messages is enough here, as these bodies never call Synchronize.
        EXPECT_EQ(WaitForSingleObject(worker.DoneEvent(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
        worker.WaitFor();
        EXPECT_TRUE(worker.Done());
        EXPECT_EQ(worker.FatalMessage(), c.message);
    }
}

TEST(Thread, TerminateStopsALoopingWorker) {
    rtl::Event started(true, false);
    rtl::Thread worker([&](rtl::Thread& self) {
        started.SetEvent();
        while (!self.Terminated()) Sleep(1);
    });
    worker.Start();
    // Waits until the body is inside its loop, so that Terminate has to end a running worker and
    // not one that has yet to begin.
    ASSERT_EQ(started.WaitFor(10000), rtl::WaitResult::Signaled);
    EXPECT_FALSE(worker.Done());
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(worker.Done());
}

TEST(Thread, OnPollCanStopTheWaitingWithoutTheWorker) {
    rtl::Event release(true, false);
    rtl::Thread worker([&](rtl::Thread&) { release.WaitFor(INFINITE); });
    worker.Start();
    int polls = 0;
    // The third callback returns true, which ends the polling with false while the worker is still
    // blocked.
    EXPECT_FALSE(rtl::PollUntilDone(worker, 10, [&] { return ++polls == 3; }));
    EXPECT_EQ(polls, 3);
    EXPECT_FALSE(worker.Done());
    // Must come before WaitFor: the body waits without a limit, so the two would otherwise wait
    // for each other.
    release.SetEvent();
    worker.WaitFor();
    EXPECT_TRUE(worker.Done());
}

TEST(Thread, WaitForOnTheMainThreadServesAPendingSynchronize) {
    int value = 0;
    rtl::Thread worker([&](rtl::Thread& self) { self.Synchronize([&] { value = 7; }); });
    worker.Start();
    worker.WaitFor();  // would deadlock if the wait ignored synchronised calls
    EXPECT_EQ(value, 7);
}

TEST(Thread, DerivedWorkerAndNeverStartedThread) {
    struct Counter : rtl::Thread {
        int runs = 0;
        // The derived destructor has to wait itself. By the time the base destructor runs, runs
        // and the Execute override are gone while the body could still be using them.
        ~Counter() override { WaitFor(); }
        void Execute() override { ++runs; }
    };
    Counter counter;
    counter.Start();
    counter.Start();  // a second start does nothing
    counter.WaitFor();
    EXPECT_EQ(counter.runs, 1);

    rtl::Thread idle([](rtl::Thread&) {});
    // Not done, since nothing ran; WaitFor must still not wait for an end that cannot come.
    EXPECT_FALSE(idle.Done());
    idle.WaitFor();  // returns at once
}

// System threads are kept for the next body: what one body did to its thread must not reach the
// next, and bodies started together must still run side by side.
TEST(Thread, BodiesRunSideBySideAndLeaveNoPriorityBehind) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each body sets its own event and then waits for the other's. If the second body started
        // only after the first had ended, the first wait would time out and aSawB would stay
        // false.
        rtl::Event a(true, false), b(true, false);
        bool aSawB = false, bSawA = false;
        // Not a value that GetThreadPriority returns, so it shows if the third body never ran.
        int priority = -100;
        rtl::Thread first([&](rtl::Thread&) {
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
            a.SetEvent();
            aSawB = b.WaitFor(10000) == rtl::WaitResult::Signaled;
        });
        rtl::Thread second([&](rtl::Thread&) {
            b.SetEvent();
            bSawA = a.WaitFor(10000) == rtl::WaitResult::Signaled;
        });
        first.Start();
        second.Start();
        first.WaitFor();
        second.WaitFor();
        EXPECT_TRUE(aSawB);
        EXPECT_TRUE(bSawA);
        // May get the system thread that first has just left at the lowest priority, and must find
        // it back at normal.
        rtl::Thread next([&](rtl::Thread&) { priority = GetThreadPriority(GetCurrentThread()); });
        next.Start();
        next.WaitFor();
        EXPECT_EQ(priority, THREAD_PRIORITY_NORMAL);
    }
}

TEST(Thread, AnInlineWorkerRunsInsideStartOnTheCallersThread) {
    // With StartsInline returning true, Start calls Execute itself and returns after it, so Done
    // holds at once and no second thread takes part.
    struct Small : rtl::Thread {
        DWORD ranOn = 0;
        ~Small() override { WaitFor(); }
        bool StartsInline() override { return true; }
        void Execute() override { ranOn = GetCurrentThreadId(); }
    };
    Small small;
    small.Start();
    EXPECT_TRUE(small.Done());
    EXPECT_EQ(small.ranOn, GetCurrentThreadId());
    EXPECT_TRUE(rtl::PollUntilDone(small, 10));
    // A limit of 0 only looks at the signal, so it must already be set.
    EXPECT_EQ(WaitForSingleObject(small.DoneEvent(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    small.WaitFor();
}

// Many short jobs on the pooled threads, more at once than the pool keeps idle (so threads
// also leave), each waited for in one of the ways callers wait: its done signal asked for
// before or after it ended, on the main thread with messages or on another thread without,
// polling or not. None may be missed: every wait has a limit and must end signalled.
TEST(Thread, EveryShortJobIsSeenToEndHoweverItIsWaitedFor) {
    constexpr int kJobs = 24;
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> ran{0};
        std::vector<std::unique_ptr<rtl::Thread>> jobs;
        for (int i = 0; i < kJobs; ++i) {
            jobs.push_back(std::make_unique<rtl::Thread>([&ran, i](rtl::Thread&) {
                // Jobs 0, 3, 6 and so on sleep briefly, so some jobs may be over before anyone
                // waits while others still run.
                if (i % 3 == 0) Sleep(1);
                ++ran;
            }));
        }
        // A plain thread asks for half of the done signals while the jobs start and end.
        std::atomic<int> seenElsewhere{0};
        rtl::Thread watcher([&](rtl::Thread&) {
            // Takes the even jobs, which the main thread waits for in cases 0 and 2 below, so two
            // threads may wait for the end of the same job. The inner loop holds back until the
            // job has a thread id or is done.
            for (int i = 0; i < kJobs; i += 2) {
                while (!jobs[i]->ThreadId() && !jobs[i]->Done()) Sleep(0);
                if (WaitForSingleObject(jobs[i]->DoneEvent(), 30000) == WAIT_OBJECT_0) ++seenElsewhere;
            }
        });
        for (auto& job : jobs) job->Start();
        watcher.Start();
        for (int i = 0; i < kJobs; ++i) {
            switch (i % 4) {
                case 0: EXPECT_TRUE(rtl::PollUntilDone(*jobs[i], 10)); break;
                case 1: EXPECT_TRUE(rtl::PollUntilDone(*jobs[i], 5, [] { return false; })); break;
                case 2: EXPECT_EQ(rtl::WaitWithMessages(jobs[i]->DoneEvent(), 30000), static_cast<DWORD>(WAIT_OBJECT_0)); break;
                default: jobs[i]->WaitFor(); break;
            }
            EXPECT_TRUE(jobs[i]->Done()) << i;
        }
        // This wait has a limit, so a lost signal fails the check here before WaitFor is reached.
        EXPECT_EQ(rtl::WaitWithMessages(watcher.DoneEvent(), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
        watcher.WaitFor();
        // Even indexes below 24 make 12 jobs.
        EXPECT_EQ(seenElsewhere.load(), kJobs / 2);
        EXPECT_EQ(ran.load(), kJobs);
    }
}

// An inline job whose done signal another thread asks for while it runs: the signal is set.
TEST(Thread, AnInlineJobsDoneSignalAskedForWhileItRunsIsSet) {
    for (int round = 0; round < 200; ++round) {
        struct Small : rtl::Thread {
            std::atomic<bool> running{false};
            ~Small() override { WaitFor(); }
            bool StartsInline() override { return true; }
            void Execute() override {
                running = true;
                // Keeps the body busy for a moment, so that the other thread can ask for the
                // signal before the body ends. Whether it manages to is a matter of timing, hence
                // the 200 rounds.
                for (int spin = 0; spin < 200; ++spin) YieldProcessor();
            }
        };
        Small small;
        // A value that a successful wait does not return, so a result that was never stored fails
        // the check.
        DWORD waited = WAIT_FAILED;
        rtl::Thread asker([&](rtl::Thread&) {
            while (!small.running) YieldProcessor();
            waited = WaitForSingleObject(small.DoneEvent(), 30000);
        });
        // The asker has to start first: small.Start runs the body on this thread and returns when
        // it is over.
        asker.Start();
        small.Start();
        asker.WaitFor();
        ASSERT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0)) << round;
    }
}

TEST(Event, ManualAndAutoResetAndTimeout) {
    rtl::Event pause(true, true);
    EXPECT_EQ(pause.WaitFor(0), rtl::WaitResult::Signaled);
    // The first argument asks for manual reset: the wait above has not cleared the event, and only
    // ResetEvent does.
    EXPECT_TRUE(pause.IsSet());
    pause.ResetEvent();
    EXPECT_EQ(pause.WaitFor(20), rtl::WaitResult::Timeout);

    rtl::Event once(false, false);
    rtl::Thread setter([&](rtl::Thread&) { once.SetEvent(); });
    setter.Start();
    EXPECT_EQ(once.WaitFor(10000), rtl::WaitResult::Signaled);
    EXPECT_EQ(once.WaitFor(0), rtl::WaitResult::Timeout);  // auto reset
    setter.WaitFor();
}

}  // namespace
