#pragma once
// A connected scheduler against the in-memory Task Scheduler, for the wrapper's tests.
#include <gtest/gtest.h>

#include <memory>

#include "platform/win32/Com.h"
#include "suite/scheduling/service/WinTask.h"
#include "tests/doubles/FakeTaskScheduler.h"
#include "tests/support/TestSupport.h"

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::InstallTaskSchedulerDouble();
        fake::ResetTaskScheduler();
    }

    // A connected scheduler on the root folder.
    std::unique_ptr<TWinTaskScheduler> Connect() {
        std::unique_ptr<TWinTaskScheduler> scheduler;
        EXPECT_EQ(CreateWinTaskScheduler(scheduler), S_OK);
        return scheduler;
    }

    // A new definition that starts `program` with `arguments`, ready to register.
    std::unique_ptr<TWinTask> NewProgramTask(TWinTaskScheduler& scheduler, const std::wstring& program,
                                             const std::wstring& arguments = L"") {
        auto task = scheduler.NewTask();
        TWinTaskAction* action = task->NewAction(TWinTaskActionType::taExec);
        action->SetExecPath(program);
        action->SetExecArguments(arguments);
        task->SetLogonType(TLogonType::ltToken);
        return task;
    }

    w32::ComInit com_;
};
