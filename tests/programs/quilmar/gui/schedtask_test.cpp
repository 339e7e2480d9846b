// Quilmar's scheduled task end to end: the real quilmar.exe finds the task of its profile in the
// Task Scheduler double that the test shares with it through a folder (SUITE_TASK_SCHEDULER),
// and runs or removes it as chosen; the test reads the result back from that folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime/text/CommandLine.h"
#include "platform/win32/Com.h"
#include "programs/quilmar/tasks/QmOptions.h"
#include "suite/scheduling/service/WinTask.h"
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

class QuilmarSchedulerStore : public ::testing::Test {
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

    // Registers a task of Quilmar for `profile` with the argument line `arguments`; its path.
    std::wstring RegisterTask(const std::wstring& profile, const std::wstring& arguments) {
        auto scheduler = Reconnect();
        auto task = scheduler->NewTask();
        TWinTaskAction* action = task->NewAction(TWinTaskActionType::taExec);
        action->SetExecPath(f.programDir + L"\\quilmar.exe");
        action->SetExecArguments(arguments);
        task->SetLogonType(TLogonType::ltToken);
        task->SetUserData(L"Qm-Backup-" + profile);
        EXPECT_EQ(scheduler->TaskFolder()->RegisterTask(L"Quilmar-" + profile, *task, L"", L""), 0);
        return scheduler->TaskFolder()->Tasks(0)->Path();
    }

    w32::ComInit com;
    test::QuilmarFixture f;
    std::wstring store;
};

class QuilmarScheduledTask : public QuilmarSchedulerStore, public ::testing::WithParamInterface<Choice> {};

TEST_P(QuilmarScheduledTask, ChosenCommandActsOnTheProfilesTask) {
    const Choice& c = GetParam();
    std::wstring path = RegisterTask(L"default", L"default /prompt:delay /wait:5 /force");
    f.WriteProfiles({{L"default", L"x.default"}});
    f.WriteSettings(L"default");
    auto env = f.Environment();
    env[L"SUITE_TASK_SCHEDULER"] = store;
    env[L"SUITE_MSG_ANSWER"] = c.answer;
    test::ChildProcess p(f.CommandLine(L""), env, f.dir.Path());
    HWND button = nullptr;
    HWND main = test::WaitForMainWindow(p.Id(), f.backupDir, L"Scheduled task", button);
    ASSERT_NE(main, nullptr);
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

// A task made or edited through the window and the scheduling wizard starts Quilmar with a line
// that the command line reads back to the same profile key: blanks and letters outside ASCII
// included, and a task written before keys were quoted gets the key quoted when it is edited.
// A key that would be read as an option gets no task.
struct KeyCase {
    const wchar_t* key;
    const wchar_t* oldArguments;  // a task of the profile before, edited; null: a new task
    const wchar_t* args;          // options of Quilmar's own command line
    const wchar_t* refusal;       // the message, "%s" for the key; null: the task is made
};

class QuilmarTaskArguments : public QuilmarSchedulerStore, public ::testing::WithParamInterface<KeyCase> {};

// The scheduled-task button, found by its place (its caption follows the window's language):
// the third of the command buttons in the lowest row of the group that holds the backup folder.
HWND TaskButton(HWND main, const std::wstring& backupDir) {
    HWND group = nullptr;
    for (HWND edit : test::Children(main, L"Edit"))
        if (test::RemoteText(edit) == backupDir) group = GetParent(edit);
    if (!group) return nullptr;
    std::vector<HWND> row;
    LONG lowest = -1;
    for (HWND b : test::Children(group, L"Button")) {
        if (GetParent(b) != group) continue;
        const LONG top = test::RectIn(b, group).top;
        if (top > lowest) row.clear(), lowest = top;
        if (top == lowest) row.push_back(b);
    }
    std::sort(row.begin(), row.end(), [&](HWND a, HWND b) { return test::RectIn(a, group).left < test::RectIn(b, group).left; });
    return row.size() == 4 ? row[2] : nullptr;
}

HWND WizardOf(DWORD pid) {
    for (HWND w : test::VisibleWindowsOf(pid))
        if (test::WindowText(w).rfind(L"Windows Scheduled Task Wizard", 0) == 0) return w;
    return nullptr;
}

TEST_P(QuilmarTaskArguments, StoredLineReadsBackToTheProfileKey) {
    const KeyCase& c = GetParam();
    const std::wstring key = c.key;
    if (c.oldArguments) RegisterTask(key, c.oldArguments);
    f.WriteProfiles({{key, L"k.profile"}});
    f.WriteSettings(key);
    auto env = f.Environment();
    env[L"SUITE_TASK_SCHEDULER"] = store;
    env[L"SUITE_MSG_ANSWER"] = L"1";  // "Edit" for an existing task
    test::ChildProcess p(f.CommandLine(c.args), env, f.dir.Path());
    HWND main = nullptr, button = nullptr;
    // The button is found by its place: its caption is in the language of the window.
    ASSERT_TRUE(test::WaitUntil([&] { return (main = test::MainWindowOf(p.Id())) != nullptr; }, 60000));
    ASSERT_TRUE(test::WaitUntil([&] { return (button = TaskButton(main, f.backupDir)) != nullptr; },
                                10000));
    test::ClickButton(button);
    if (c.refusal) {
        ASSERT_TRUE(test::WaitUntil([&] { return !f.Messages().empty(); }, 30000));
        std::wstring expected = c.refusal;
        expected.replace(expected.find(L"%s"), 2, key);
        EXPECT_EQ(f.Messages()[0].text, expected);
    } else {
        HWND wizard = nullptr, name = nullptr;
        ASSERT_TRUE(test::WaitUntil([&] {
            wizard = WizardOf(p.Id());
            // A new task's name is asked for first.
            for (HWND w : test::VisibleWindowsOf(p.Id()))
                if (w != main && w != wizard && test::FindChild(w, L"OK", L"Button")) name = w;
            return wizard != nullptr || name != nullptr;
        }, 30000));
        if (!wizard) {
            test::ClickButton(test::FindChild(name, L"OK", L"Button"));
            ASSERT_TRUE(test::WaitUntil([&] { return (wizard = WizardOf(p.Id())) != nullptr; },
                                        30000));
        }
        HWND next = nullptr, done = nullptr;
        ASSERT_TRUE(test::WaitUntil([&] { return (next = test::FindChild(wizard, L"Next", L"Button")) != nullptr; }, 10000));
        test::ClickButton(next);
        ASSERT_TRUE(test::WaitUntil([&] { return (done = test::FindChild(wizard, L"Done", L"Button")) != nullptr; }, 10000));
        test::ClickButton(done);
        ASSERT_TRUE(test::WaitUntil([&] { return test::VisibleWindowsOf(p.Id()).size() == 1; }, 30000));
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.Wait(60000), 0);

    auto scheduler = Reconnect();
    const int index = scheduler->TaskFolder()->IndexOfTask(L"Quilmar-" + key);
    if (c.refusal) {
        EXPECT_LT(index, 0);
        return;
    }
    ASSERT_GE(index, 0);
    TWinTask& definition = scheduler->TaskFolder()->GetTask(index)->Definition();
    EXPECT_EQ(definition.UserData(), L"Qm-Backup-" + key);
    const int exec = definition.IndexOfNextExecAction(0);
    ASSERT_GE(exec, 0);
    const std::wstring line = definition.GetAction(exec)->ExecArguments();
    const TQmOptions options = ParseQmOptions(rtl::SplitCommandLine(line));
    EXPECT_EQ(options.MailProfile, key) << line;
    EXPECT_TRUE(options.Force) << line;
}

INSTANTIATE_TEST_SUITE_P(Keys, QuilmarTaskArguments,
                         ::testing::Values(KeyCase{L"my profile", nullptr, L"", nullptr},
                                           KeyCase{L"\u00dcn\u00efc\u00f6d\u00e9 Pr\u00f8fil \u6771\u4eac", nullptr, L"", nullptr},
                                           KeyCase{L"my profile", L"my profile /prompt:delay /wait:5 /status:normal /hide /force", L"",
                                                   nullptr},
                                           KeyCase{L"-end:shutdown", nullptr, L"",
                                                   L"The profile name \"%s\" cannot be used for an unattended backup!"},
                                           KeyCase{L"/end:shutdown", nullptr, L"/lang:de",
                                                   L"Der Profilname \"%s\" kann nicht f\u00fcr eine unbeaufsichtigte Sicherung "
                                                   L"verwendet werden!"}));

}  // namespace
