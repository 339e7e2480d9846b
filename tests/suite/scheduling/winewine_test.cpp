// One smoke test against the real Task Scheduler of the Wine prefix: what Wine 8 answers is what
// the programs see when they run there. Wine implements only part of the service (no task
// collections, no idle settings, only daily triggers), so scheduling must come out as "not
// available" without anything half-built.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/Com.h"
#include "suite/scheduling/WinExecute.h"
#include "suite/scheduling/service/TaskSchedulerSeam.h"
#include "suite/scheduling/service/WinTask.h"
#include "suite/scheduling/service/WinTaskTimes.h"

namespace {

TEST(WineTaskScheduler, AnswersAsTheProgramsExpect) {
    w32::ComInit com;
    std::int32_t netResult = 0;
    if (GetServiceState(L"", L"schedule") != SERVICE_RUNNING) {
        // The prefix installs the service demand-start.
        std::unique_ptr<TWinTaskScheduler> none;
        EXPECT_EQ(CreateWinTaskScheduler(none), static_cast<HRESULT>(0x80041315));
        EXPECT_FALSE(none);
        HANDLE net = StartProcess(L"net.exe start schedule", L"");
        netResult = WaitForProcess(net, 0, false);
        // The service reports itself running a moment after net.exe has ended; there is no
        // event to wait on here.
        for (int i = 0; i < 100 && GetServiceState(L"", L"schedule") != SERVICE_RUNNING; ++i) Sleep(100);
    }
    if (GetServiceState(L"", L"schedule") != SERVICE_RUNNING)
        GTEST_SKIP() << "the schedule service did not start: " << std::hex << netResult;

    // Wine cannot count the tasks of a folder, so the connection is refused as a whole.
    std::unique_ptr<TWinTaskScheduler> scheduler;
    const HRESULT hr = CreateWinTaskScheduler(scheduler);
    EXPECT_FALSE(scheduler && FAILED(hr));
    if (SUCCEEDED(hr)) GTEST_SKIP() << "this Wine lists tasks; the in-memory tests cover the rest";

    // What does work: connecting, opening the root folder and building a daily task.
    TWinTaskScheduler direct;
    EXPECT_EQ(direct.Init(), hr);
    ASSERT_NE(direct.TaskFolder(), nullptr);
    EXPECT_EQ(direct.TaskFolder()->FolderPath(), L"\\");
    auto task = direct.NewTask();
    ASSERT_TRUE(task);
    TWinTaskTrigger* daily = task->Triggers().New(TWinTaskTriggerType::ttDaily);
    daily->SetStartTime(rtl::EncodeDateTime(2025, 3, 1, 8, 30, 0, 0));
    daily->SetDaysInterval(2);
    EXPECT_EQ(daily->StartTimeBoundary(), L"2025-03-01T08:30:00");
    EXPECT_EQ(daily->DaysInterval(), 2);
}

}  // namespace
