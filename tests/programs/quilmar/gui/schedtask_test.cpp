// Quilmar's scheduled task end to end: the real quilmar.exe finds the task of its profile in the
// Task Scheduler double that the test shares with it through a folder (SUITE_TASK_SCHEDULER),
// and runs or removes it as chosen; the test reads the result back from that folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Com.h"
#include "suite/scheduling/WinTask.h"
#include "tests/doubles/FakeTaskScheduler.h"
#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/Gui.h"

namespace {

struct Choice {
    const wchar_t* answer;  // the button chosen: 0 "Run", 2 "Remove"
    int runs;
    bool kept;
};

class QuilmarScheduledTask : public ::testing::TestWithParam<Choice> {
protected:
    void SetUp() override {
        store = f.dir.Path() + L"\\scheduler";
        CreateDirectoryW(store.c_str(), nullptr);
        SetEnvironmentVariableW(L"SUITE_TASK_SCHEDULER", store.c_str());
        ASSERT_TRUE(fake::InstallStoredTaskSchedulerDouble());
        fake::ResetTaskScheduler();
    }
    void TearDown() override { SetEnvironmentVariableW(L"SUITE_TASK_SCHEDULER", nullptr); }

    // What the folder holds now, read as a new connection reads it.
    std::unique_ptr<TWinTaskScheduler> Reconnect() {
        fake::ResetTaskScheduler();
        std::unique_ptr<TWinTaskScheduler> scheduler;
        EXPECT_EQ(CreateWinTaskScheduler(scheduler), S_OK);
        return scheduler;
    }

    w32::ComInit com;
    test::QuilmarFixture f;
    std::wstring store;
};

TEST_P(QuilmarScheduledTask, ChosenCommandActsOnTheProfilesTask) {
    const Choice& c = GetParam();
    std::wstring path;
    {
        auto scheduler = Reconnect();
        auto task = scheduler->NewTask();
        TWinTaskAction* action = task->NewAction(TWinTaskActionType::taExec);
        action->SetExecPath(f.programDir + L"\\quilmar.exe");
        action->SetExecArguments(L"default /prompt:delay /wait:5 /force");
        task->SetLogonType(TLogonType::ltToken);
        task->SetUserData(L"Qm-Backup-default");
        ASSERT_EQ(scheduler->TaskFolder()->RegisterTask(L"Quilmar-default", *task, L"", L""), 0);
        path = scheduler->TaskFolder()->Tasks(0)->Path();
    }
    f.WriteProfiles({{L"default", L"x.default"}});
    f.WriteSettings(L"default");
    auto env = f.Environment();
    env[L"SUITE_TASK_SCHEDULER"] = store;
    env[L"SUITE_MSG_ANSWER"] = c.answer;
    test::ChildProcess p(f.CommandLine(L""), env, f.dir.Path());
    HWND main = nullptr, button = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (main = test::MainWindowOf(p.Id())) != nullptr; }, 60000));
    ASSERT_TRUE(test::WaitUntil([&] {
        button = test::FindChild(main, L"Scheduled task", L"Button");
        return button && test::HasEditWithText(main, f.backupDir);
    }, 10000));
    test::ClickButton(button);
    ASSERT_TRUE(test::WaitUntil([&] { return !f.Messages().empty(); }, 30000));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.Wait(60000), 0);

    auto messages = f.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, L"select");
    EXPECT_NE(messages[0].title.find(L"Scheduled task for mail profile: default"), std::wstring::npos);
    Reconnect();
    EXPECT_EQ(fake::TaskExists(path), c.kept);
    if (c.kept) {
        EXPECT_EQ(fake::TaskRunCount(path), c.runs);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, QuilmarScheduledTask,
                         ::testing::Values(Choice{L"0", 1, true}, Choice{L"2", 0, false}));

}  // namespace
