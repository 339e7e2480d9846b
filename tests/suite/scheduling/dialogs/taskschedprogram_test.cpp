// The wizard's program page for the task-file kinds: backup, restore, cleanup and verify tasks
// named after their first file and written relative to the task folder, a missing file or an
// empty list refused on Next, the task-list editor with its kind's file filter, and the
// work-folder button.
#include "tests/suite/scheduling/SchedulerFixture.h"

#include "platform/runtime/files/FileNameParts.h"
#include "platform/ui/Application.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"
#include "tests/support/Gui.h"

namespace {

void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

class WizardProgram : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        ui::App().Initialize();
        scheduler_ = Connect();
        Renew();
    }
    // A window is driven once: each run of the wizard gets a form and a driver of its own.
    void Renew() {
        wizard_.reset();
        driver_.reset();
        driver_ = std::make_unique<test::DialogDriver>(30000);
        wizard_ = std::make_unique<TTaskScheduleDialog>();
        wizard_->InitTaskScheduler(scheduler_.get());
    }
    TWinRegisteredTask* Registered(const std::wstring& name) {
        scheduler_->TaskFolder()->Refresh();
        const int index = scheduler_->TaskFolder()->IndexOfTask(name);
        return index < 0 ? nullptr : scheduler_->TaskFolder()->GetTask(index);
    }
    // A step for the question for the new task's name: `proposed` gets it, Enter takes it.
    void AcceptName(std::wstring* proposed) {
        driver_->Then([proposed](HWND input) {
            const std::vector<HWND> edits = test::Children(input, L"Edit");
            if (proposed && !edits.empty()) *proposed = test::WindowText(edits[0]);
            test::PressKey(nullptr, VK_RETURN);
        });
    }
    // The text of the message box `box`.
    static std::wstring BoxText(HWND box) {
        std::wstring text;
        for (HWND child : test::Children(box)) text += test::WindowText(child) + L"\n";
        return text;
    }

    test::TempDir dir_;
    std::unique_ptr<TWinTaskScheduler> scheduler_;
    std::unique_ptr<TTaskScheduleDialog> wizard_;
    std::unique_ptr<test::DialogDriver> driver_;
};

// Each kind names the task after its first file and passes the files relative to its folder.
TEST_F(WizardProgram, EachFileKindNamesTheTaskAfterItsFirstFileAndWritesItRelative) {
    struct Case {
        TCvAction action;
        std::wstring task;    // as the program hands it over
        std::wstring name;    // the task proposed
        std::wstring shown;   // the program page's task field
        std::wstring first;   // the start of the task list as the page keeps it (relative)
        std::wstring filter;  // the task-list editor's
    } cases[] = {
        {TCvAction::paBackup, dir_.File(L"a.buj") + L"," + dir_.File(L"b b.buj"), L"Backup-a", L"2 selected tasks",
         L"a.buj,", L"Backup tasks|*.buj"},
        {TCvAction::paRestore, dir_.File(L"r.rsj"), L"Restore-r", L"r.rsj", L"r.rsj", L"Restore tasks|*.rsj"},
        {TCvAction::paCleanup, dir_.File(L"c.cuj"), L"Cleanup-c", L"c.cuj", L"c.cuj", L"Cleanup tasks|*.cuj"},
        {TCvAction::paVerify, dir_.File(L"v.vfj"), L"Verify-v", L"v.vfj", L"v.vfj", L"Verify tasks|*.vfj"},
    };
    for (const wchar_t* file : {L"a.buj", L"b b.buj", L"r.rsj", L"c.cuj", L"v.vfj"}) test::WriteFileBytes(dir_.File(file), "t");
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.name));
        Renew();
        std::wstring shown, proposed, kept;
        AcceptName(&proposed);
        driver_->Then([&](HWND) {
            EXPECT_TRUE(wizard_->tsProgram.Visible());
            EXPECT_EQ(wizard_->edJobName.Text(), c.name);
            shown = wizard_->edTasks.Text();
            kept = wizard_->FTasks;
            EXPECT_EQ(wizard_->GetTaskFileFilter(), c.filter);
            for (int page = 0; page < 3; ++page) Click(wizard_->btnNext);
        });
        ASSERT_EQ(wizard_->Execute(-1, c.action, dir_.Path(), c.task, L"/auto", false), 1);
        EXPECT_EQ(proposed, c.name);
        EXPECT_NE(shown.find(c.shown), std::wstring::npos) << test::Narrow(shown);
        TWinRegisteredTask* task = Registered(c.name);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(kept.rfind(c.first, 0), 0u) << test::Narrow(kept);
        // The scheduled line names the files in full, whatever folder the task starts in.
        const std::wstring arguments = task->Definition().GetAction(0)->ExecArguments();
        EXPECT_EQ(arguments.rfind(dir_.File(c.first.substr(0, c.first.find(L','))), 0), 0u) << test::Narrow(arguments);
    }
}

// Next checks the files: a missing one is named with the kind's extension and the page stays;
// an empty list is refused.
TEST_F(WizardProgram, NextRefusesAMissingFileAndAnEmptyList) {
    std::wstring missing, empty;
    AcceptName(nullptr);
    driver_->Then([&](HWND) {
        wizard_->FTasks = L"gone";
        Click(wizard_->btnNext);  // the message below runs before this returns
        EXPECT_TRUE(wizard_->tsProgram.Visible());
        wizard_->FTasks.clear();
        Click(wizard_->btnNext);
        EXPECT_TRUE(wizard_->tsProgram.Visible());
        PostMessageW(wizard_->btnCancel.Handle(), BM_CLICK, 0, 0);
    });
    driver_->Then([&](HWND box) {
        missing = BoxText(box);
        test::PressKey(nullptr, VK_RETURN);
    });
    driver_->Then([&](HWND box) {
        empty = BoxText(box);
        test::PressKey(nullptr, VK_RETURN);
    });
    test::WriteFileBytes(dir_.File(L"here.rsj"), "t");
    EXPECT_EQ(wizard_->Execute(-1, TCvAction::paRestore, dir_.Path(), dir_.File(L"here.rsj"), L"", false), 2);
    EXPECT_NE(missing.find(L"File not found:\r\n" + dir_.File(L"gone.rsj")), std::wstring::npos) << test::Narrow(missing);
    EXPECT_NE(empty.find(L"No tasks specified!"), std::wstring::npos) << test::Narrow(empty);
    EXPECT_EQ(Registered(L"Restore-here"), nullptr);
}

// The task-list editor shows the kind's tasks under its title; the work-folder button starts in
// the program's folder and takes the folder chosen.
TEST_F(WizardProgram, TheTaskListEditorAndTheWorkFolderButton) {
    test::WriteFileBytes(dir_.File(L"one.cuj"), "t");
    std::wstring title;
    std::vector<std::wstring> listed;
    std::wstring chooser;
    AcceptName(nullptr);
    driver_->Then([&](HWND) {
        EXPECT_TRUE(wizard_->btnEditTaskList.Visible());
        Click(wizard_->btnEditTaskList);
        Click(wizard_->btWorkDir);
        PostMessageW(wizard_->btnCancel.Handle(), BM_CLICK, 0, 0);
    });
    driver_->Then([&](HWND editor) {
        title = test::WindowText(editor);
        for (HWND list : test::Children(editor, L"ListBox")) {
            const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                wchar_t text[MAX_PATH]{};
                SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                listed.emplace_back(text);
            }
        }
        test::PressKey(nullptr, VK_ESCAPE);
    });
    driver_->Then([&](HWND dialog) {
        chooser = test::WindowText(dialog);
        test::PressKey(nullptr, VK_RETURN);
    });
    EXPECT_EQ(wizard_->Execute(-1, TCvAction::paCleanup, dir_.Path(), dir_.File(L"one.cuj"), L"", false), 2);
    EXPECT_EQ(title, L"Edit task list");
    EXPECT_EQ(listed, std::vector<std::wstring>{L"one.cuj"});
    EXPECT_EQ(chooser, L"Select backup directory");
    auto folder = [](std::wstring path) {
        if (!path.empty() && path.back() == L'\\') path.pop_back();
        return path;
    };
    EXPECT_EQ(folder(wizard_->edWorkDir.Text()), folder(rtl::ExtractFilePath(RunningProgramPath())));
}

}  // namespace
