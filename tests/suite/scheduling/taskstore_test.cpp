// The Task Scheduler double kept in a folder (SUITE_TASK_SCHEDULER=<folder>): what one service
// registers or deletes is what the next connection reads back from the folder's file, as a
// program started by a test and the test itself share it.
#include "tests/suite/scheduling/SchedulerFixture.h"

namespace {

class TaskStoreTest : public SchedulerTest {
protected:
    void SetUp() override {
        SetEnvironmentVariableW(L"SUITE_TASK_SCHEDULER", dir.Path().c_str());
        ASSERT_TRUE(fake::InstallStoredTaskSchedulerDouble());
        fake::ResetTaskScheduler();
    }
    void TearDown() override { SetEnvironmentVariableW(L"SUITE_TASK_SCHEDULER", nullptr); }

    // Forgets what this process holds, so the next connection has only the file.
    std::unique_ptr<TWinTaskScheduler> Reconnect() {
        fake::ResetTaskScheduler();
        return Connect();
    }

    test::TempDir dir;
};

TEST_F(TaskStoreTest, RegisteredTasksComeBackFromTheFolder) {
    {
        auto scheduler = Connect();
        auto task = NewProgramTask(*scheduler, L"C:\\Suite\\Quilmar.exe", L"\"my profile\" /prompt:delay /force");
        task->SetDescription(L"Thunderbird mail backup: Übersicht");
        task->SetUserData(L"Qm-Backup-my profile");
        EXPECT_EQ(scheduler->TaskFolder()->RegisterTask(L"Quilmar-my profile", *task, L"", L""), 0);
    }
    // The file is UTF-16 with its byte-order mark, so names outside ASCII survive.
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"tasks.ini")).substr(0, 2), "\xFF\xFE");

    auto scheduler = Reconnect();
    TWinTaskFolder& folder = *scheduler->TaskFolder();
    ASSERT_EQ(folder.TaskCount(), 1);
    TWinTask& definition = folder.Tasks(0)->Definition();
    EXPECT_EQ(definition.Description(), L"Thunderbird mail backup: Übersicht");
    EXPECT_EQ(definition.UserData(), L"Qm-Backup-my profile");
    ASSERT_EQ(definition.ActionCount(), 1);
    EXPECT_EQ(definition.GetAction(0)->ExecPath(), L"C:\\Suite\\Quilmar.exe");
    EXPECT_EQ(definition.GetAction(0)->ExecArguments(), L"\"my profile\" /prompt:delay /force");

    EXPECT_TRUE(folder.DeleteTask(L"Quilmar-my profile"));
    EXPECT_EQ(Reconnect()->TaskFolder()->TaskCount(), 0);
}

TEST_F(TaskStoreTest, RunsAreCountedInTheFile) {
    {
        auto scheduler = Connect();
        auto task = NewProgramTask(*scheduler, L"C:\\Suite\\Quilmar.exe");
        scheduler->TaskFolder()->RegisterTask(L"Nightly", *task, L"", L"");
    }
    Reconnect()->TaskFolder()->Tasks(0)->Run();
    Reconnect();
    EXPECT_EQ(fake::TaskRunCount(L"\\Nightly"), 1);
}

}  // namespace
