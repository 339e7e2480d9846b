// Kalvo's schedule commands in this process: "Replace" asks and resets the schedule's counters,
// "Remove" asks and takes the row out, "Select backup task" fills the task field from the file
// dialog, "Edit backup task" starts the backup program's stand-in with the task to edit.
#include <windows.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include "programs/kalvo/KalvoMain.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/doubles/corvex/CorvexJournal.h"
#include "tests/programs/kalvo/KalvoWindowFixture.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

// Sent, not posted: the call returns only after the click is handled, including any dialog it
// opens, so checks can follow directly.
void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

using KalvoCommands = KalvoWindowFixture;

// The schedule "Daily" is in its fourth cycle: replaced, it starts again at step 1.
TEST_F(KalvoCommands, ReplaceAsksAndResetsTheSchedule) {
    {
        // SetUp stores only NextCycle. These two need values other than zero before the form loads
        // the file, or the zeros checked later would prove no reset.
        auto ini = TUnicodeIniFile::CreateForWrite(settings, false);
        ini->WriteInteger(L"Sched00", L"LastFull", 2);
        ini->WriteInteger(L"Sched00", L"LastDay", 46000);
        ini->Commit();
    }
    THauptForm form({L"/ini:" + settings});
    test::DialogDriver driver;
    // The step is only queued here; it runs once ShowModal below has the window up.
    driver.Then([&](HWND) {
        form.lvSchedules.SetItemIndex(0);
        ASSERT_EQ(form.Planner.Schedules.size(), 1u);
        // Cycles count from 0, so 3 is the fourth. This also shows that the stored counter was
        // loaded before Replace clears it.
        EXPECT_EQ(form.Planner.Schedules[0].NextCyc, 3);
        form.edCycles.SetText(L"4");
        Click(form.btReplace);
        // Still one entry: the schedule was replaced in place, not added beside the old one.
        ASSERT_EQ(form.Planner.Schedules.size(), 1u);
        // Taken after the click, since a reference from before it need not survive a change to the
        // list.
        const TSchedTask& replaced = form.Planner.Schedules[0];
        EXPECT_EQ(replaced.SName, L"Daily");
        EXPECT_EQ(replaced.Cycles, 4);
        EXPECT_EQ(replaced.NextCyc, 0);
        EXPECT_EQ(replaced.LastFull, 0);
        EXPECT_EQ(replaced.LastDay, 0);
        EXPECT_EQ(form.lvSchedules.ItemIndex(), 0);
        form.Close();
    });
    form.ShowModal();
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(Messages().find(L"Replace and reset selected backup schedule \"Daily\"?"), std::wstring::npos) << Messages();
    // Read after the window has closed, because closing writes the settings. The default of -1 for
    // the counters tells a missing key from a stored 0.
    auto ini = TUnicodeIniFile::CreateForRead(settings);
    EXPECT_EQ(ini->ReadInteger(L"Sched00", L"Cycles", 0), 4);
    EXPECT_EQ(ini->ReadInteger(L"Sched00", L"NextCycle", -1), 0);
    EXPECT_EQ(ini->ReadInteger(L"Sched00", L"LastFull", -1), 0);
    EXPECT_EQ(ini->ReadInteger(L"Sched00", L"LastDay", -1), 0);
}

TEST_F(KalvoCommands, RemoveAsksAndTheFollowingSchedulesMoveUp) {
    THauptForm form({L"/ini:" + settings});
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // A second schedule is needed for the move to show. Its name must differ from "Daily", as
        // names have to be unique.
        Click(form.btNew);
        form.edName.SetText(L"Second");
        form.edTask.SetText(task);
        Click(form.btAdd);
        ASSERT_EQ(form.lvSchedules.Count(), 2);
        form.lvSchedules.SetItemIndex(0);
        Click(form.btRemove);
        ASSERT_EQ(form.lvSchedules.Count(), 1);
        // "Second" was added as row 1 and is row 0 once "Daily" is gone.
        EXPECT_EQ(form.lvSchedules.Cell(0, 0), L"Second");
        form.Close();
    });
    form.ShowModal();
    EXPECT_TRUE(driver.Done());
    EXPECT_NE(Messages().find(L"Remove selected backup schedule \"Daily\" from list?"), std::wstring::npos) << Messages();
    auto ini = TUnicodeIniFile::CreateForRead(settings);
    EXPECT_EQ(ini->ReadInteger(L"Config", L"Count", 0), 1);
    // The file follows the list: section numbers are row numbers, so "Second" is stored as Sched00
    // and no Sched01 may remain.
    EXPECT_EQ(ini->ReadString(L"Sched00", L"Name", L""), L"Second");
    EXPECT_FALSE(ini->SectionExists(L"Sched01"));
}

TEST_F(KalvoCommands, SelectBackupTaskTakesTheChosenFile) {
    // A different file from the one SetUp puts in the settings, so the field can match only if the
    // dialog's choice arrived.
    const std::wstring other = dir.File(L"other.buj");
    test::WriteFileBytes(other, "\xFF\xFE");
    THauptForm form({L"/ini:" + settings});
    test::DialogDriver driver(60000);
    driver.Then([&](HWND) {
        // Sent: the file dialog runs (driven by the next step) before this goes on.
        Click(form.btSelectTask);
        EXPECT_EQ(form.edTask.Text(), other);
        form.Close();
    });
    // Runs while the first step is still inside its Click, which returns when this step's OK
    // closes the dialog.
    driver.Then([&](HWND dialog) {
        EXPECT_EQ(test::WindowText(dialog), L"Select backup task");
        // Explorer-style file dialogs hold the file name in the combo box cmb13, older ones in the
        // edit field edt1.
        HWND name = GetDlgItem(dialog, cmb13);
        if (!name) name = GetDlgItem(dialog, edt1);
        SetWindowTextW(name, other.c_str());
        test::ClickButton(GetDlgItem(dialog, IDOK));
    });
    form.ShowModal();
    EXPECT_TRUE(driver.Done());
}

TEST_F(KalvoCommands, EditBackupTaskStartsTheBackupProgramToEditTheTask) {
    const std::wstring journal = dir.File(L"corvex.txt");
    SetEnvironmentVariableW(L"CORVEX_JOURNAL", journal.c_str());
    THauptForm form({L"/ini:" + settings});
    form.Planner.CvPath = test::BinaryDir() + L"\\tests\\corvex\\Corvex.exe";
    test::DialogDriver driver(60000);
    driver.Then([&](HWND) {
        form.lvSchedules.SetItemIndex(0);
        Click(form.btEditTask);
        // Not waited for: the window goes on while the backup program runs.
        EXPECT_TRUE(test::WaitForCondition([&] { return !corvex::ReadJournal(journal).empty(); }, 30000));
        form.Close();
    });
    form.ShowModal();
    // Removed again so that programs started by later tests do not inherit a path in this test's
    // temporary folder.
    SetEnvironmentVariableW(L"CORVEX_JOURNAL", nullptr);
    const auto starts = corvex::ReadJournal(journal);
    ASSERT_EQ(starts.size(), 1u);
    // The task path comes first and as one argument, followed by the two switches; the order is
    // part of the check.
    EXPECT_EQ(starts[0].args, (std::vector<std::wstring>{task, L"/startapp:kalvo", L"/edit"}));
}

}  // namespace
