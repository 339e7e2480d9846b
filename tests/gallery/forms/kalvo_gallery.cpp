// The gallery of Kalvo's main window with two schedules, against the in-memory Task Scheduler.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/Com.h"
#include "programs/kalvo/KalvoMain.h"
#include "suite/core/settings/IniFileUtils.h"
#include "tests/doubles/FakeTaskScheduler.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

class KalvoForms : public testing::Test {
protected:
    // The scheduler double is installed and emptied first, so the form made later in the test body
    // starts from no tasks.
    void SetUp() override {
        fake::InstallTaskSchedulerDouble();
        fake::ResetTaskScheduler();
        gallery::PrepareVariant();
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", dir.File(L"messages.txt").c_str());
    }
    // Writes one schedule section. The zero in the name is fixed, so `n` has to stay within 0 to 9
    // for a two-digit number: 1 gives Sched01.
    void Schedule(TUnicodeIniFile& ini, int n, const wchar_t* name, const std::wstring& task, int cycles, int steps) {
        const std::wstring section = L"Sched0" + std::to_wstring(n);
        ini.WriteString(section, L"Name", name);
        ini.WriteString(section, L"Task", task);
        ini.WriteInteger(section, L"Cycles", cycles);
        ini.WriteInteger(section, L"Steps", steps);
        ini.WriteInteger(section, L"FirstDay", 0);
        ini.WriteInteger(section, L"NextCycle", 1);
    }
    test::TempDir dir;
    // A member, so it is built before SetUp runs and outlives the form, which is a local of the
    // test body.
    w32::ComInit com_;
};

TEST_F(KalvoForms, MainWindow) {
    const std::wstring settings = dir.File(L"Kalvo.ini");
    // Each task file holds just the UTF-16 little-endian byte order mark, so it exists but has no
    // text.
    test::WriteFileBytes(dir.File(L"documents.buj"), "\xFF\xFE");
    test::WriteFileBytes(dir.File(L"pictures.buj"), "\xFF\xFE");
    {
        // The block ends the writer's life after Commit, before the form is given the same path.
        auto ini = TUnicodeIniFile::CreateForWrite(settings, true);
        ini->WriteString(L"Backup", L"Destination", L"D:\\Backup");
        // Matches the two sections written below, Sched00 and Sched01; change it together with
        // them.
        ini->WriteInteger(L"Config", L"Count", 2);
        Schedule(*ini, 0, L"Documents, daily", dir.File(L"documents.buj"), 3, 5);
        Schedule(*ini, 1, L"Pictures, weekly", dir.File(L"pictures.buj"), 2, 4);
        ini->Commit();
    }
    gallery::BeginForm();
    THauptForm form({L"/ini:" + settings});
    form.Show();
    test::PumpMessages();
    gallery::Capture(form.Handle(), L"kalvo.main");
}

}  // namespace
