// The task picker against the in-memory Task Scheduler under real windows: the tasks of one
// program listed with their details, sorting, run, enable, delete, and the results.
#include "tests/suite/scheduling/SchedulerFixture.h"

#include "platform/ui/Application.h"
#include "suite/fileengine/ExtSysUtils.h"
#include "suite/scheduling/tasks/SelSchedTaskDlg.h"
#include "tests/support/Gui.h"

namespace {

// Drives the task picker against the scheduler double that the base fixture installs. A test
// registers tasks, queues steps for the picker and its question boxes, and then calls Execute,
// which returns when a step or the picker itself closes the window. The result number is part of
// the contract: 1 for a task chosen with Edit, 2 for Cancel, 7 when the program has no task, and 6
// after a deletion or when the user declines to select a task. The chosen task comes back as its
// index in the scheduler folder, not as its row in the list.
class Picker : public SchedulerTest {
protected:
    void SetUp() override {
        // The base class must go first: it installs and empties the double that Connect then works
        // on.
        SchedulerTest::SetUp();
        ui::App().Initialize();
        scheduler_ = Connect();
    }

    // Registers a daily task with details derived from its name, so that the tests can tell which
    // task the picker shows.
    void Register(const std::wstring& name, const std::wstring& program, int triggers = 1) {
        auto task = NewProgramTask(*scheduler_, program, L"\"My schedule\"  /hide");
        task->SetDescription(L"About " + name);
        task->SetAuthor(L"Tester");
        for (int i = 0; i < triggers; ++i) task->NewTrigger(TWinTaskTriggerType::ttDaily);
        // A failed assertion leaves this helper but not the calling test, which then goes on
        // without the task.
        ASSERT_GE(scheduler_->TaskFolder()->RegisterTask(name, *task, L"", L""), 0);
        scheduler_->TaskFolder()->Refresh();
    }

    // The folder also holds tasks of other programs, so this index can differ from the row in the
    // picker.
    int FolderIndex(const std::wstring& name) { return scheduler_->TaskFolder()->IndexOfTask(name); }

    // Gives the first column from top to bottom, so the result also shows the sort order.
    static std::vector<std::wstring> Names(const TSelectSchedTaskDialog& dialog) {
        std::vector<std::wstring> names;
        for (int i = 0; i < dialog.lvTasks.Count(); ++i) names.push_back(dialog.lvTasks.Cell(i, 0));
        return names;
    }

    // As a member of the derived class it is destroyed before the base's com_, so the scheduler is
    // released while COM is still initialised.
    std::unique_ptr<TWinTaskScheduler> scheduler_;
};

TEST_F(Picker, ListsOnlyTheProgramsTasksWithDetailsAndGivesTheChosenTrigger) {
    // The three paths test how the program is matched: upper and lower case do not matter, a
    // quoted path with blanks counts, and notkalvo.exe must not match although it ends in the same
    // letters.
    Register(L"Beta", L"C:\\Suite\\Kalvo.exe", 2);
    Register(L"Other", L"C:\\Elsewhere\\notkalvo.exe");
    Register(L"Alpha", L"\"C:\\Program Files\\Suite\\kalvo.exe\"");
    fake::SetTaskRunInfo(L"\\Alpha", 0, 0, static_cast<LONG>(SCHED_S_TASK_HAS_NOT_RUN), 0);
    TSelectSchedTaskDialog dialog;
    // Neither -5 is a possible index, so a value that was not written would stand out.
    int taskIndex = -5, trgIndex = -5;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_EQ(test::WindowText(dialog.Handle()), L"Select Scheduled Task (Alternating schedule)");
        ASSERT_EQ(Names(dialog).size(), 2u);
        EXPECT_EQ(dialog.lvTasks.Cell(0, 2), L"Not yet run");
        EXPECT_EQ(dialog.lvTasks.ItemIndex(), 0);
        // The row is looked up because the test does not rely on the order in which the list
        // starts.
        const int beta = Names(dialog)[0] == L"Beta" ? 0 : 1;
        dialog.lvTasks.SetItemIndex(beta);
        EXPECT_EQ(dialog.gbDetails.Text(), L"Properties of task: Beta");
        EXPECT_EQ(dialog.edComment.Text(), L"About Beta");
        EXPECT_EQ(dialog.edCreator.Text(), L"Tester");
        EXPECT_EQ(dialog.edParameters.Text(), L"\"My schedule\"  /hide");
        ASSERT_EQ(dialog.lbTriggers.Count(), 2);
        // The labels count from 1 while the index counts from 0, so item 1 starts with "2: " and
        // is returned as trigger 1.
        EXPECT_EQ(dialog.lbTriggers.Item(1).substr(0, 3), L"2: ");
        EXPECT_TRUE(dialog.tsStatus.Checked());
        dialog.lbTriggers.SetItemIndex(1);
        test::ClickButton(dialog.btbEdit.Handle());
    });
    EXPECT_EQ(dialog.Execute(L"Alternating schedule", scheduler_.get(), L"kalvo.exe", taskIndex, trgIndex), 1);
    EXPECT_EQ(taskIndex, FolderIndex(L"Beta"));
    EXPECT_EQ(trgIndex, 1);
}

TEST_F(Picker, NoTaskOfTheProgramGives7WithoutAWindow) {
    Register(L"Other", L"C:\\x\\other.exe");
    // No steps are queued, since no window opens. The 42 shows that the caller's index is left
    // alone.
    int taskIndex = 42, trgIndex = 42;
    EXPECT_EQ(SelectScheduledTask(L"t", scheduler_.get(), L"kalvo.exe", taskIndex, trgIndex), 7);
    EXPECT_EQ(taskIndex, 42);
}

TEST_F(Picker, ColumnClicksSortAndReverse) {
    Register(L"b-task", L"C:\\s\\kalvo.exe");
    Register(L"C-task", L"C:\\s\\kalvo.exe");
    Register(L"a-task", L"C:\\s\\kalvo.exe");
    TSelectSchedTaskDialog dialog;
    int taskIndex = 0, trgIndex = 0;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // SortTag is the column number, plus 16 for descending order. A second click on the same
        // column reverses it, from 0 to 16. Another column keeps the direction, so column 1 starts
        // at 17 and its next click gives 1. Names sort without regard to case; by character codes
        // "C-task" would come first.
        dialog.ColumnClick(0);
        EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"a-task", L"b-task", L"C-task"}));
        EXPECT_EQ(dialog.SortTag(), 0);
        dialog.ColumnClick(0);
        EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"C-task", L"b-task", L"a-task"}));
        EXPECT_EQ(dialog.SortTag(), 16);
        dialog.ColumnClick(1);
        EXPECT_EQ(dialog.SortTag(), 17);
        dialog.ColumnClick(1);
        EXPECT_EQ(dialog.SortTag(), 1);
        test::ClickButton(dialog.btbCancel.Handle());
    });
    EXPECT_EQ(dialog.Execute(L"t", scheduler_.get(), L"kalvo.exe", taskIndex, trgIndex), 2);
}

TEST_F(Picker, RunAsksAndStartsTheTask) {
    Register(L"Job", L"C:\\s\\kalvo.exe");
    TSelectSchedTaskDialog dialog;
    int taskIndex = 0, trgIndex = 0;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_TRUE(dialog.btbRun.Enabled());
        EXPECT_EQ(dialog.btbRun.Hint(), L"Run task");
        test::ClickButton(dialog.btbRun.Handle());
    });
    // The run button opens a question box, so the second step gets that box. It answers Yes and
    // then closes the picker, which would otherwise stay open and keep Execute from returning.
    driver.Then([&](HWND box) {
        EXPECT_NE(test::WindowText(test::FindChild(box, L"Run selected task?")), L"");
        test::ClickButton(test::FindChild(box, L"&Yes"));
        test::ClickButton(dialog.btbCancel.Handle());
    });
    EXPECT_EQ(dialog.Execute(L"t", scheduler_.get(), L"kalvo.exe", taskIndex, trgIndex), 2);
    EXPECT_EQ(fake::TaskRunCount(L"\\Job"), 1);
    EXPECT_EQ(taskIndex, 0);
}

// The list follows the scheduler by itself, once a second: a task started from elsewhere shows
// as running, and the run button then stops it after asking.
TEST_F(Picker, TheListFollowsTheSchedulerEachSecondAndARunningTaskIsStopped) {
    Register(L"Job", L"C:\\s\\kalvo.exe");
    TSelectSchedTaskDialog dialog;
    int taskIndex = 0, trgIndex = 0;
    std::wstring before, after;
    test::DialogDriver driver(30000);
    driver.Then([&](HWND) {
        before = dialog.lvTasks.Cell(0, 1);
        // Started by someone else while the list is open.
        scheduler_->TaskFolder()->GetTask(FolderIndex(L"Job"))->Run();
        // The limit leaves room for two of the updates that come once a second, and the loop ends
        // as soon as the cell changes. Messages must be pumped meanwhile, as the update could not
        // reach the window while this step holds the thread.
        const DWORD until = GetTickCount() + 2500;
        while (GetTickCount() < until && dialog.lvTasks.Cell(0, 1) == before) test::PumpMessages();
        after = dialog.lvTasks.Cell(0, 1);
        // The same button now offers to stop the task, and its question changes with it.
        EXPECT_EQ(dialog.btbRun.Hint(), L"Stop task");
        test::ClickButton(dialog.btbRun.Handle());
    });
    driver.Then([&](HWND box) {
        EXPECT_NE(test::FindChild(box, L"Stop selected task?"), nullptr);
        test::ClickButton(test::FindChild(box, L"&Yes"));
        test::ClickButton(dialog.btbCancel.Handle());
    });
    EXPECT_EQ(dialog.Execute(L"t", scheduler_.get(), L"kalvo.exe", taskIndex, trgIndex), 2);
    EXPECT_EQ(before, StatusAsString(TWinTaskStatus::tsReady));
    EXPECT_EQ(after, StatusAsString(TWinTaskStatus::tsRunning));
    EXPECT_EQ(fake::TaskStopCount(L"\\Job"), 1);
    // The folder is refreshed before its status is checked, so that the check sees the state after
    // the stop.
    scheduler_->TaskFolder()->Refresh();
    EXPECT_EQ(scheduler_->TaskFolder()->GetTask(FolderIndex(L"Job"))->Status(), TWinTaskStatus::tsReady);
}

TEST_F(Picker, TheSwitchDisablesTheTaskAndItsRunButton) {
    Register(L"Job", L"C:\\s\\kalvo.exe");
    TSelectSchedTaskDialog dialog;
    int taskIndex = 0, trgIndex = 0;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        SendMessageW(dialog.tsStatus.Handle(), BM_CLICK, 0, 0);
        // Job is the only task in the folder, so index 0 is certain to mean it.
        EXPECT_FALSE(scheduler_->TaskFolder()->GetTask(0)->Enabled());
        EXPECT_FALSE(dialog.tsStatus.Checked());
        // The switch itself stays enabled, or the task could not be turned on again from here; the
        // run button goes off because the task is disabled.
        EXPECT_TRUE(dialog.tsStatus.Enabled());
        EXPECT_FALSE(dialog.btbRun.Enabled());
        EXPECT_EQ(dialog.lvTasks.Cell(0, 1), StatusAsString(TWinTaskStatus::tsDisabled));
        test::ClickButton(dialog.btbCancel.Handle());
    });
    EXPECT_EQ(dialog.Execute(L"t", scheduler_.get(), L"kalvo.exe", taskIndex, trgIndex), 2);
}

TEST_F(Picker, DeletingOneOfTwoShowsTheOtherAndGives6) {
    Register(L"First", L"C:\\s\\kalvo.exe");
    Register(L"Second", L"C:\\s\\kalvo.exe");
    TSelectSchedTaskDialog dialog;
    int taskIndex = 0, trgIndex = 0;
    test::DialogDriver driver;
    driver.Then([&](HWND) { test::ClickButton(dialog.btnDelete.Handle()); });
    driver.Then([&](HWND box) {
        test::ClickButton(test::FindChild(box, L"&Yes"));
        test::ClickButton(dialog.btbEdit.Handle());
    });
    // The same Edit button gives 1 in the first test; after a deletion the result is 6 instead, so
    // a caller cannot take 6 for a chosen task.
    EXPECT_EQ(dialog.Execute(L"t", scheduler_.get(), L"kalvo.exe", taskIndex, trgIndex), 6);
    EXPECT_FALSE(fake::TaskExists(L"\\First"));
    EXPECT_TRUE(fake::TaskExists(L"\\Second"));
    ASSERT_EQ(dialog.Rows().size(), 1u);
    EXPECT_EQ(dialog.Rows()[0].name, L"Second");
}

TEST_F(Picker, DeletingTheLastTaskClosesWith6) {
    Register(L"Only", L"C:\\s\\kalvo.exe");
    int taskIndex = 0, trgIndex = 0;
    TSelectSchedTaskDialog dialog;
    test::DialogDriver driver;
    driver.Then([&](HWND) { test::ClickButton(dialog.btnDelete.Handle()); });
    // No step closes the picker: with its last row gone it must close by itself, or Execute would
    // not return.
    driver.Then([&](HWND box) { test::ClickButton(test::FindChild(box, L"&Yes")); });
    EXPECT_EQ(dialog.Execute(L"t", scheduler_.get(), L"kalvo.exe", taskIndex, trgIndex), 6);
    EXPECT_FALSE(fake::TaskExists(L"\\Only"));
}

TEST_F(Picker, EditWithoutSelectionAsksAndNoClosesWith6) {
    Register(L"Job", L"C:\\s\\kalvo.exe");
    int taskIndex = 0, trgIndex = 0;
    TSelectSchedTaskDialog dialog;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // -1 clears the selection, so Edit has no task to hand over and asks first. Answering No
        // ends the dialog with 6 and sets the caller's index to -1.
        dialog.lvTasks.SetItemIndex(-1);
        test::ClickButton(dialog.btbEdit.Handle());
    });
    driver.Then([&](HWND box) {
        EXPECT_NE(test::FindChild(box, L"No task selected - rectify?"), nullptr);
        test::ClickButton(test::FindChild(box, L"&No"));
    });
    EXPECT_EQ(dialog.Execute(L"t", scheduler_.get(), L"kalvo.exe", taskIndex, trgIndex), 6);
    EXPECT_EQ(taskIndex, -1);
}

TEST_F(Picker, AFailedTaskShowsItsErrorInABalloonOverItsBall) {
    Register(L"Broken", L"C:\\s\\kalvo.exe");
    fake::SetTaskRunInfo(L"\\Broken", 0, 0, static_cast<LONG>(0x80070005), 0);
    TSelectSchedTaskDialog dialog;
    int taskIndex = 0, trgIndex = 0;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        HWND list = dialog.lvTasks.Handle();
        RECT cell{};
        // LVM_GETSUBITEMRECT takes its request in the rectangle: left holds the kind of area, and
        // top the column, here 0. For column 0 the bounds cover the whole row, so the column's
        // right edge is worked out from its width.
        cell.left = LVIR_BOUNDS;
        SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
        const int right = cell.left + static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        // The ball is drawn at a fixed gap from the column's right edge; 4 scaled pixels further
        // right the point lies on it.
        const int ballX = right - dialog.lvTasks.Scale(TTaskListView::kBallGap) + dialog.lvTasks.Scale(4);
        const int y = (cell.top + cell.bottom) / 2;
        SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(ballX, y));
        EXPECT_TRUE(dialog.lvTasks.BalloonShown());
        EXPECT_EQ(dialog.lvTasks.BalloonText(), WrapText(SystemErrorMessage(static_cast<std::int32_t>(0x80070005)), 50));
        // Same row, but near its left edge: the balloon belongs to the ball and not to the row, so
        // it must go away.
        SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + 5, y));
        EXPECT_FALSE(dialog.lvTasks.BalloonShown());
        test::ClickButton(dialog.btbCancel.Handle());
    });
    EXPECT_EQ(dialog.Execute(L"t", scheduler_.get(), L"kalvo.exe", taskIndex, trgIndex), 2);
}

TEST(TaskResult, ErrorTextsWrapAtBlanks) {
    // "aaa bbb" is exactly 7 characters and still fits. The line break replaces the blank instead
    // of following it. A word longer than the width is not cut; the break comes at the next blank.
    EXPECT_EQ(WrapText(L"aaa bbb ccc", 7), L"aaa bbb\r\nccc");
    EXPECT_EQ(WrapText(L"averyveryverylongword x", 5), L"averyveryverylongword\r\nx");
    EXPECT_EQ(WrapText(L"", 50), L"");
}

TEST(TaskResult, SchedulerStatusCodesAreNoErrors) {
    EXPECT_FALSE(IsTaskResultError(0));
    EXPECT_FALSE(IsTaskResultError(static_cast<std::int32_t>(SCHED_S_TASK_READY)));
    EXPECT_FALSE(IsTaskResultError(static_cast<std::int32_t>(SCHED_S_TASK_RUNNING)));
    EXPECT_FALSE(IsTaskResultError(static_cast<std::int32_t>(SCHED_S_TASK_HAS_NOT_RUN)));
    EXPECT_FALSE(IsTaskResultError(static_cast<std::int32_t>(SCHED_S_EVENT_TRIGGER)));
    // The scheduler's own status codes end with SCHED_S_EVENT_TRIGGER, so the next number counts
    // as an error. So does 1, although it is positive: a test of the sign alone would not be
    // enough.
    EXPECT_TRUE(IsTaskResultError(static_cast<std::int32_t>(SCHED_S_EVENT_TRIGGER) + 1));
    EXPECT_TRUE(IsTaskResultError(1));
    EXPECT_TRUE(IsTaskResultError(static_cast<std::int32_t>(0x80070005)));
}

}  // namespace
