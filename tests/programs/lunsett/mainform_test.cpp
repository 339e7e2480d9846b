// Lunsett's main window under real windows in the test's process, on its own settings file:
// adding and choosing groups, the task list with its checks written to "Lunsett.ini", the
// fixed password with its refusals, the start delay, and the F11 descriptions and help key.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Application.h"
#include "programs/lunsett/main/LsMainForm.h"
#include "suite/controls/lists/EditHistListDlg.h"
#include "platform/ui/look/Palette.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/ui/StyleUtils.h"
#include "tests/programs/lunsett/InProcessWindow.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

using lunsett::TMainForm;
using lunsett::TStarter;
using lunsett::TStarterSettings;
using lunsett::TTaskProperties;

// Keys reach a form's key preview only through the program's own message loop: it runs until
// the queue is empty.
void PumpKeys() {
    ui::RunMessageLoop([] {
        MSG msg;
        return !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    });
}

void Click(ui::Window& control) {
    SendMessageW(control.Handle(), BM_CLICK, 0, 0);
    test::PumpMessages();
}

// Answers the dialog of the step: its edit fields (in order) get `texts`, then Enter or Escape.
std::function<void(HWND)> Answer(std::vector<std::wstring> texts, bool ok = true) {
    return [texts, ok](HWND dialog) {
        std::vector<HWND> edits = test::Children(dialog, L"Edit");
        ASSERT_GE(edits.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) SetWindowTextW(edits[i], texts[i].c_str());
        test::PressKey(edits.empty() ? dialog : edits[0], ok ? VK_RETURN : VK_ESCAPE);
    };
}

class LunsettMainForm : public test::InProcessLunsett {
protected:
    void SetUp() override {
        InProcessLunsett::SetUp();
        taskDir = dir.Path() + L"\\Tasks";
        CreateDirectoryW(taskDir.c_str(), nullptr);
        TStarterSettings s = Groups({L"Daily", L"Weekly"});
        s.groups[0].User = L"OFFICE\\backup";
        s.groups[0].AddTask(Task(L"a.buj"), true);
        s.groups[0].AltLogDir = dir.Path() + L"\\Logs";
        CreateDirectoryW(s.groups[0].AltLogDir.c_str(), nullptr);
        s.lastDir = taskDir;
        Open(s);
    }

    std::wstring Task(const std::wstring& name) {
        const std::wstring path = taskDir + L"\\" + name;
        test::WriteFileBytes(path, "[Global]\r\n");
        return path;
    }
    void ChooseGroup(int index) {
        form->cbTasks.SetItemIndex(index);
        SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(form->cbTasks.Id(), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(form->cbTasks.Handle()));
        test::PumpMessages();
    }
    void AddGroup(const std::wstring& name) {
        test::DialogDriver driver;
        driver.Then(Answer({name}));
        form->bbNewGroupClick();
    }

    std::wstring taskDir;
};

TEST_F(LunsettMainForm, AddsGroupsAndShowsAnExistingOneOfAnotherCase) {
    EXPECT_EQ(form->TaskIndex, 0);
    ChooseGroup(1);
    AddGroup(L"daily");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Group \"daily\" already exists - Edit?"});
    EXPECT_EQ(form->TaskIndex, 0);
    EXPECT_EQ(form->cbTasks.ItemIndex(), 0);
    EXPECT_EQ(form->edAccount.Text(), L"OFFICE\\backup");

    // A new group does not keep the changes of the shown one; choosing another group does.
    form->edAccount.SetText(L"OFFICE\\other");
    AddGroup(L"Night");
    ASSERT_EQ(form->cbTasks.Count(), 3);
    EXPECT_EQ(form->TaskIndex, 2);
    EXPECT_EQ(form->edAccount.Text(), L"");
    EXPECT_TRUE(form->rbPwdPrompt.Checked());
    ChooseGroup(0);
    EXPECT_EQ(form->edAccount.Text(), L"OFFICE\\backup");
    form->edAccount.SetText(L"OFFICE\\other");
    ChooseGroup(1);
    ChooseGroup(0);
    EXPECT_EQ(form->edAccount.Text(), L"OFFICE\\other");

    // A name the unattended command line would read as an option or split is refused.
    for (const wchar_t* name : {L"-end:shutdown", L"/term", L"a,b"}) {
        AddGroup(name);
        EXPECT_EQ(messages.Texts().size(), 1u) << test::Narrow(name);
    }
    EXPECT_EQ(form->cbTasks.Count(), 3);
}

TEST_F(LunsettMainForm, KeepsTheTaskListWithItsChecksInTheSettingsFile) {
    const std::wstring a = taskDir + L"\\a.buj", b = Task(L"b.buj");
    TOpenFileRequest asked;
    form->OpenFiles = [&](HWND, const TOpenFileRequest& request, std::vector<std::wstring>& files) {
        asked = request;
        files = {b, a};
        return true;
    };
    Click(form->bbAddTask);
    EXPECT_EQ(asked.title, L"Select backup task");
    EXPECT_EQ(asked.initialDir, taskDir);
    EXPECT_TRUE(asked.multiSelect);
    ASSERT_EQ(form->lbTasks.Count(), 3);
    form->lbTasks.SetChecked(1, false);
    form->lbTasks.SetItemIndex(0);
    Click(form->DownBtn);
    EXPECT_EQ(form->lbTasks.ItemIndex(), 1);
    form->lbTasks.SetItemIndex(2);
    Click(form->bbRemTask);
    EXPECT_EQ(form->lbTasks.Count(), 2);
    EXPECT_EQ(form->lbTasks.ItemIndex(), 1);
    Click(form->UpBtn);
    EXPECT_EQ(form->lbTasks.ItemIndex(), 0);

    // The delay box: ticking it starts at 20 s, unticking ends the delay.
    Click(form->cbParallel);
    Click(form->cbDelay);
    EXPECT_EQ(form->reDelay.Text(), L"20");
    Click(form->cbDelay);
    EXPECT_EQ(form->reDelay.Text(), L"0");

    form->Close();
    test::PumpMessages();
    const TStarterSettings saved = lunsett::ReadStarterSettings(*TUnicodeIniFile::CreateForRead(dir.File(L"Lunsett.ini")));
    ASSERT_EQ(saved.groups.size(), 2u);
    const auto& tasks = saved.groups[0].Tasks;
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0].file, a);
    EXPECT_TRUE(tasks[0].enabled);
    EXPECT_EQ(tasks[1].file, b);
    EXPECT_FALSE(tasks[1].enabled);
    EXPECT_TRUE(saved.groups[0].ParProc);
    EXPECT_EQ(saved.groups[0].StartDelay, 0);
    EXPECT_EQ(saved.lastDir, taskDir + L"\\");
    // The file itself: UTF-16 with the disabled task marked.
    const std::string bytes = test::ReadFileBytes(dir.File(L"Lunsett.ini"));
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_NE(text.find(L"TaskFile01=#" + b + L"\r\n"), std::wstring::npos);
}

TEST_F(LunsettMainForm, AFixedPasswordIsAskedForAndRefusedWhenItCannotBeStored) {
    test::DialogDriver driver;
    const std::wstring foreign = L"\u0416\u0416";
    driver.Then(Answer({foreign, foreign})).Then(Answer({L"s3cret", L"s3cret"}));
    Click(form->btnUserPwd);
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(form->UserPwd, L"s3cret");
    EXPECT_TRUE(form->rbPwdFixed.Checked());

    Click(form->rbPwdPrompt);
    EXPECT_EQ(form->UserPwd, L"");
    test::DialogDriver cancelled;
    cancelled.Then(Answer({}, false));
    Click(form->rbPwdFixed);
    ASSERT_TRUE(cancelled.Done());
    EXPECT_TRUE(form->rbPwdPrompt.Checked());
    EXPECT_FALSE(form->rbPwdFixed.Checked());
}

// In a build without the key of stored passwords a fixed password cannot be saved: the save is
// refused whole, and "Lunsett.ini" keeps every group with its task list as it was.
TEST_F(LunsettMainForm, ASaveWithoutTheKeyOfStoredPasswordsLeavesTheSettingsFileAsItWas) {
    const std::wstring file = dir.File(L"Lunsett.ini");
    const std::string before = test::ReadFileBytes(file);
    SetEnvironmentVariableW(L"SUITE_TEST_NO_SETTING_KEY", L"1");
    test::DialogDriver driver;
    driver.Then(Answer({L"s3cret", L"s3cret"}));
    Click(form->btnUserPwd);
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(form->UserPwd, L"s3cret");
    Click(form->btnQuit);
    SetEnvironmentVariableW(L"SUITE_TEST_NO_SETTING_KEY", nullptr);

    // The message says that the whole save failed (not only the password), and why.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"The settings (groups, tasks and options) were not saved to \"" + test::Narrow(file) +
                                       "\":\\nNo key for stored passwords is configured in this build; the password was "
                                       "not saved."});
    EXPECT_EQ(test::ReadFileBytes(file), before);
    const TStarterSettings saved = lunsett::ReadStarterSettings(*TUnicodeIniFile::CreateForRead(file));
    ASSERT_EQ(saved.groups.size(), 2u);
    ASSERT_EQ(saved.groups[0].Tasks.size(), 1u);
    EXPECT_EQ(saved.groups[0].Tasks[0].file, taskDir + L"\\a.buj");
    EXPECT_TRUE(saved.groups[0].PwdPrompt);
}

// The window opens where it was closed last, and the file records the program that wrote it.
TEST_F(LunsettMainForm, TheWindowPlaceAndTheWritingProgramAreSaved) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    form->SetPosition(ui::Position::Designed);
    form->SetLeftTop(work.left + 30, work.top + 20);
    Click(form->btnQuit);
    const std::wstring file = dir.File(L"Lunsett.ini");
    {
        auto ini = TUnicodeIniFile::CreateForRead(file);
        EXPECT_EQ(ini->ReadString(L"Unicode", L"Program", L""), L"Lunsett");
        EXPECT_FALSE(ini->ReadString(L"Unicode", L"Version", L"").empty());
        EXPECT_EQ(ini->ReadInteger(L"Config", L"Left", 0), work.left + 30);
        EXPECT_EQ(ini->ReadInteger(L"Config", L"Top", 0), work.top + 20);
        EXPECT_EQ(ini->ReadInteger(L"Config", L"Width", 0), form->ClientSize().cx);
        EXPECT_EQ(ini->ReadInteger(L"Config", L"Height", 0), form->ClientSize().cy);
    }
    form.reset();
    starter = std::make_unique<TStarter>(std::vector<std::wstring>{L"/ini:" + dir.Path() + L"\\"});
    form = std::make_unique<TMainForm>(*starter);
    form->Show();
    test::PumpMessages();
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    EXPECT_EQ(r.left, work.left + 30);
    EXPECT_EQ(r.top, work.top + 20);
}

// A place saved with another monitor arrangement, outside every monitor now: the window opens
// inside the work area of a monitor instead, where the user can reach it.
TEST_F(LunsettMainForm, AWindowPlaceOutsideEveryMonitorIsPutBackOnOne) {
    TStarterSettings s = Groups({L"Daily"});
    s.left = 30000;
    s.top = -20000;
    Open(s);
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONULL), &monitor));
    EXPECT_GE(r.left, monitor.rcWork.left);
    EXPECT_GE(r.top, monitor.rcWork.top);
    EXPECT_LE(r.right, monitor.rcWork.right);
    EXPECT_LE(r.bottom, monitor.rcWork.bottom);
}

TEST_F(LunsettMainForm, F11DescribesTheFocusedControlAndF1OpensTheHelpTopic) {
    const std::wstring helpJournal = dir.File(L"help.txt");
    SetEnvironmentVariableW(L"SUITE_TEST_HELP_VIEWER", helpJournal.c_str());
    const struct {
        HWND control;
        const char* text;
    } cases[] = {
        {form->edLogDir.Handle(), "Directory for log files:"},
        {form->edAccount.Handle(), "User account"},
        {form->rgStatus.Button(2).Handle(), "Status window"},
        {form->btnUserPwd.Handle(), "Enter fixed password for user account"},
    };
    for (const auto& c : cases) {
        SetFocus(c.control);
        test::PressKey(c.control, VK_F11);
        PumpKeys();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.text});
    }
    test::PressKey(form->edAccount.Handle(), VK_F1);
    PumpKeys();
    const std::string help = test::ReadFileBytes(helpJournal);
    const std::wstring page(reinterpret_cast<const wchar_t*>(help.data()), help.size() / 2);
    EXPECT_NE(page.find(L"::/cv-starter.html"), std::wstring::npos);
}

TEST_F(LunsettMainForm, OwnerDrawnListsFollowTheMonitorsDpi) {
    const int before = static_cast<int>(SendMessageW(form->lbTasks.Handle(), LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(before, MulDiv(18, form->Dpi(), 96));
    RECT window{};
    GetWindowRect(form->Handle(), &window);
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&window));
    test::PumpMessages();
    EXPECT_EQ(SendMessageW(form->lbTasks.Handle(), LB_GETITEMHEIGHT, 0, 0), 27);
    EXPECT_EQ(SendMessageW(form->cbTasks.Handle(), CB_GETITEMHEIGHT, 0, 0), 27);
}

// What a user sees of the window: no visible control lies over another (a frame and what it
// holds excepted), and the status display time and the start delay have their up-down buttons.
TEST_F(LunsettMainForm, NoControlCoversAnotherAndTheStatusTimeStepsWithItsUpDown) {
    HWND window = form->Handle();
    std::vector<HWND> own;
    for (HWND child : test::Children(window))
        if (GetParent(child) == window) own.push_back(child);
    for (std::size_t i = 0; i < own.size(); ++i)
        for (std::size_t j = i + 1; j < own.size(); ++j) {
            RECT a{}, b{}, both{}, joined{};
            GetWindowRect(own[i], &a);
            GetWindowRect(own[j], &b);
            UnionRect(&joined, &a, &b);
            const bool contains = EqualRect(&joined, &a) || EqualRect(&joined, &b);
            EXPECT_FALSE(IntersectRect(&both, &a, &b) && !contains)
                << test::Narrow(test::WindowText(own[i])) << " overlaps " << test::Narrow(test::WindowText(own[j]));
        }
    ASSERT_TRUE(form->udWait.Visible());
    const RECT edit = test::RectIn(form->reWait.Handle(), window);
    const RECT buttons = test::RectIn(form->udWait.Handle(), window);
    EXPECT_EQ(buttons.left, edit.right);
    EXPECT_EQ(buttons.top, edit.top);
    form->reWait.SetValue(98);
    const auto clickUp = [&] {
        const LPARAM at = MAKELPARAM(2, 2);
        SendMessageW(form->udWait.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(form->udWait.Handle(), WM_LBUTTONUP, 0, at);
    };
    clickUp();
    EXPECT_EQ(test::WindowText(form->reWait.Handle()), L"99");
    clickUp();
    EXPECT_EQ(test::WindowText(form->reWait.Handle()), L"99");  // the most the edit takes
    // The start delay has its own, stepping by five seconds (enabled with parallel processing).
    Click(form->cbParallel);
    EXPECT_EQ(test::RectIn(form->udDelay.Handle(), window).left, test::RectIn(form->reDelay.Handle(), window).right);
    form->reDelay.SetValue(20);
    SendMessageW(form->udDelay.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(form->udDelay.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(test::WindowText(form->reDelay.Handle()), L"25");
}

// Deleting the shown group in the list editor shows the group at the editor's selection; with
// every group deleted a new one takes their place.
TEST_F(LunsettMainForm, TheGroupListEditorDeletesGroups) {
    for (int round = 0; round < 2; ++round) {
        test::DialogDriver driver;
        driver.Then([](HWND dialog) {
            auto* editor = dynamic_cast<TEditHistListDialog*>(ui::Window::FromHandle(dialog));
            ASSERT_NE(editor, nullptr);
            SendMessageW(editor->lbxStringList.Handle(), LB_SETSEL, TRUE, 0);
            SendMessageW(editor->btnDelete.Handle(), BM_CLICK, 0, 0);
            SendMessageW(editor->OKBtn.Handle(), BM_CLICK, 0, 0);
        });
        Click(form->bbEditGroups);
        ASSERT_TRUE(driver.Done());
        ASSERT_EQ(form->cbTasks.Count(), 1);
        EXPECT_EQ(form->cbTasks.Item(0), round == 0 ? L"Weekly" : L"New group");
        EXPECT_EQ(form->TaskIndex, 0);
        EXPECT_EQ(form->edAccount.Text(), L"");
        EXPECT_EQ(form->lbTasks.Count(), 0);
    }
}

// The option dark paints the window's lists in the dark style.
TEST_F(LunsettMainForm, TheOptionDarkPaintsTheListsDark) {
    Open(Groups({L"Daily"}), {L"/dark"});
    const bool wasDark = ui::IsDarkStyle();
    form->lbTasks.SetItemIndex(-1);
    const test::Pixels pixels = test::RenderWindow(form->lbTasks.Handle());
    RECT item{};
    SendMessageW(form->lbTasks.Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    form.reset();
    SetDarkMode(false);
    EXPECT_TRUE(wasDark);
    EXPECT_TRUE(pixels.Contains(item, ui::DarkPalette().window));
}

// The backup program's log of the selected task: shown in the viewer when it exists, else looked
// for with the file dialog in its folder; a task file gone meanwhile names no log.
TEST_F(LunsettMainForm, ShowsTheBackupLogOfTheSelectedTask) {
    const std::wstring logDir = dir.Path() + L"\\Logs";
    ASSERT_TRUE(form->bbShowCvLog.Enabled());
    test::WriteFileBytes(logDir + L"\\Corvex.log", "Corvane - run\r\n  *** Source not found\r\n");
    std::wstring caption;
    test::DialogDriver driver;
    driver.Then([&](HWND viewer) {
        caption = test::WindowText(viewer);
        PostMessageW(viewer, WM_CLOSE, 0, 0);
    });
    Click(form->bbShowCvLog);
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(caption, starter->ProgVersName + L" [" + logDir + L"\\Corvex.log]");

    DeleteFileW((logDir + L"\\Corvex.log").c_str());
    TOpenFileRequest asked;
    form->OpenFiles = [&](HWND, const TOpenFileRequest& request, std::vector<std::wstring>&) {
        asked = request;
        return false;
    };
    Click(form->bbShowCvLog);
    EXPECT_EQ(asked.title, L"Select log file");
    EXPECT_EQ(asked.initialDir, logDir + L"\\");
    EXPECT_FALSE(asked.multiSelect);

    DeleteFileW((taskDir + L"\\a.buj").c_str());
    Click(form->bbShowCvLog);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Log not available"});
}

}  // namespace
