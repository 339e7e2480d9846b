// Kalvo's window in this process against the in-memory Task Scheduler: schedules edited in the
// fields and checked, the settings file written at close around counters that an unattended step
// changed meanwhile, a scheduled task made through the wizard, the place saved off the screen
// brought back, the icons following the monitor's density, the dark style, program information.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "platform/ui/look/Scale.h"
#include "programs/kalvo/KalvoMain.h"
#include "suite/core/settings/IniFileUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/ui/StyleUtils.h"
#include "tests/programs/kalvo/KalvoWindowFixture.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VersionResource.h"

namespace {

void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

using KalvoWindow = KalvoWindowFixture;

TEST_F(KalvoWindow, EditsSchedulesAndKeepsCountersOfAStepRunMeanwhile) {
    THauptForm form({L"/ini:" + settings});
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        ASSERT_EQ(form.lvSchedules.Count(), 1);
        EXPECT_EQ(form.lvSchedules.Cell(0, 0), L"Daily");
        EXPECT_EQ(form.lvSchedules.Cell(0, 1), L"data.buj");
        EXPECT_EQ(form.edCycles.Text(), L"3");
        EXPECT_FALSE(form.cbxStart.Enabled());
        EXPECT_TRUE(form.btCreateTask.Enabled());

        Click(form.btNew);
        form.edName.SetText(L"DAILY");
        form.edTask.SetText(task);
        Click(form.btAdd);
        form.edName.SetText(L"Weekly");
        form.edCycles.SetText(L"100");
        Click(form.btAdd);
        EXPECT_EQ(form.lvSchedules.Count(), 1);
        form.edCycles.SetText(L"99");
        form.edSteps.SetText(L"5");
        form.edSteps.SetText(L"7");
        EXPECT_EQ(form.cbxStart.ItemIndex(), 1);
        form.cbxStart.SetItemIndex(3);
        Click(form.btAdd);
        ASSERT_EQ(form.lvSchedules.Count(), 2);
        EXPECT_EQ(form.lvSchedules.Cell(1, 5), L"Wed");

        // An unattended step of "Daily" runs while the window is open.
        {
            auto ini = TUnicodeIniFile::CreateForWrite(settings, false);
            ini->WriteInteger(L"Sched00", L"NextCycle", 4);
            ini->WriteInteger(L"Sched00", L"LastDay", 46100);
            ini->Commit();
        }
        form.Close();
    });
    form.ShowModal();
    EXPECT_TRUE(driver.Done());

    const std::wstring shown = Messages();
    EXPECT_NE(shown.find(L"Please select a unique name for this schedule!"), std::wstring::npos);
    EXPECT_NE(shown.find(L"The total number of steps exceeds the maximum of 693!"), std::wstring::npos);

    auto ini = TUnicodeIniFile::CreateForRead(settings);
    EXPECT_EQ(ini->ReadString(L"Backup", L"Destination", L""), L"D:\\Kept");
    EXPECT_EQ(ini->ReadInteger(L"Config", L"Count", 0), 2);
    EXPECT_EQ(ini->ReadInteger(L"Sched00", L"NextCycle", 0), 4);
    EXPECT_EQ(ini->ReadInteger(L"Sched00", L"LastDay", 0), 46100);
    EXPECT_EQ(ini->ReadString(L"Sched01", L"Name", L""), L"Weekly");
    EXPECT_EQ(ini->ReadInteger(L"Sched01", L"Cycles", 0), 99);
    EXPECT_EQ(ini->ReadInteger(L"Sched01", L"FirstDay", 0), 3);
    EXPECT_EQ(ini->ReadInteger(L"Sched01", L"NextCycle", -1), 0);
}

// A task path longer than its field shows its end, where the file name is.
TEST_F(KalvoWindow, TheTaskFieldShowsTheEndOfALongPath) {
    {
        auto ini = TUnicodeIniFile::CreateForWrite(settings, false);
        ini->WriteString(L"Sched00", L"Task", dir.File(L"backup tasks of the whole office\\suite-documents-weekly.buj"));
        ini->Commit();
    }
    THauptForm form({L"/ini:" + settings});
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_FALSE(test::EditShowsTextStart(form.edTask.Handle()));
        EXPECT_TRUE(test::EditShowsTextEnd(form.edTask.Handle())) << test::Narrow(form.edTask.Text());
        form.Close();
    });
    form.ShowModal();
    EXPECT_TRUE(driver.Done());
}

// A Task Scheduler that cannot be reached: the error box begins with the program's title, its
// version in three fields as in the suite's other version lines.
TEST_F(KalvoWindow, TheSchedulerErrorBoxBeginsWithTheProgramsTitle) {
    fake::FailOperation(L"Connect", E_ACCESSDENIED);
    {
        THauptForm form({L"/ini:" + settings});
        form.ShowModal();
    }
    fake::FailOperation(L"Connect", S_OK);
    const std::wstring shown = Messages();
    const std::wstring title = VersionInfo.InternalName + L" - 64-bit (Version " +
                               test::VersionFields(VersionInfo.Version, 3) + L")\\n";
    EXPECT_NE(shown.find(title), std::wstring::npos) << test::Narrow(shown);
}

TEST_F(KalvoWindow, NameWithSlashGetsNoScheduledTask) {
    THauptForm form({L"/ini:" + settings});
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        form.edName.SetText(L"a/b");
        Click(form.btCreateTask);
        form.Close();
    });
    form.ShowModal();
    EXPECT_NE(Messages().find(L"\"a/b\" contains invalid characters (* ? < > : \" / \\ |)!"), std::wstring::npos);
}

TEST_F(KalvoWindow, CreatesTheScheduledTaskOfASchedule) {
    THauptForm form({L"/ini:" + settings});
    test::DialogDriver driver(60000);
    driver.Then([&](HWND) {
        EXPECT_EQ(form.edName.Text(), L"Daily");
        test::ClickButton(form.btCreateTask.Handle());
    });
    driver.Then([&](HWND) {
        TTaskScheduleDialog& wizard = form.TaskScheduleDialog;
        // Program page, schedule, account, done.
        EXPECT_TRUE(wizard.tsProgram.Visible());
        for (int page = 0; page < 3; ++page) Click(wizard.btnNext);
        PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    });
    form.ShowModal();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(fake::TaskExists(L"\\Schedule-Daily"));

    // The next start shows the schedule as active.
    THauptForm again({L"/ini:" + settings});
    test::DialogDriver next;
    next.Then([&](HWND) {
        EXPECT_EQ(again.lvSchedules.Cell(0, 2), L"A");
        again.Close();
    });
    again.ShowModal();
}

TEST_F(KalvoWindow, APlaceSavedOffTheScreenIsBroughtBackWithAMargin) {
    struct Case {
        int left, top;
        bool beyond;  // beyond the right and bottom edges, else before the left and top ones
    };
    for (const Case& c : {Case{6000, 5000, true}, Case{-500, -400, false}}) {
        {
            auto ini = TUnicodeIniFile::CreateForWrite(settings, false);
            ini->WriteInteger(L"Config", L"Left", c.left);
            ini->WriteInteger(L"Config", L"Top", c.top);
            ini->Commit();
        }
        THauptForm form({L"/ini:" + settings});
        RECT r{};
        GetWindowRect(form.Handle(), &r);
        HMONITOR monitor = MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
        const int margin = ui::ScaleValue(50, ui::DpiOfMonitor(monitor));
        const RECT& work = info.rcWork;
        EXPECT_EQ(r.left, c.beyond ? work.right - (r.right - r.left) - margin : work.left + margin) << c.left;
        EXPECT_EQ(r.top, c.beyond ? work.bottom - (r.bottom - r.top) - margin : work.top + margin) << c.top;
    }
}

TEST_F(KalvoWindow, IconsAndListsFollowTheMonitorsDensityAndDarkComesFromTheCommandLine) {
    THauptForm form({L"/ini:" + settings, L"/dark"});
    EXPECT_EQ(ActiveStyleName(), DarkStyle);
    form.Show();
    // The start-day list is drawn in the dark style's colours; disabled (no weekly schedule), on
    // the face as the system's own drop-downs are.
    const COLORREF dark = ColorToRGB(GetStyledSystemColor(form.cbxStart.Enabled() ? clWindow : clBtnFace));
    ASSERT_NE(dark, GetSysColor(COLOR_WINDOW));
    ASSERT_NE(dark, GetSysColor(COLOR_BTNFACE));
    const test::Pixels list = test::RenderWindow(form.cbxStart.Handle());
    EXPECT_TRUE(list.Contains({2, 2, list.Width() - 24, list.Height() - 2}, dark));
    form.Hide();
    SetDarkMode(false);

    const auto itemHeight = [&] { return SendMessageW(form.cbxStart.Handle(), CB_GETITEMHEIGHT, 0, 0); };
    const LRESULT height = itemHeight();
    const int dpi = form.Dpi();
    EXPECT_EQ(form.imlGlyphs.Size(), form.Scale(24));
    RECT suggested{0, 0, 960, 705};
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form.imlGlyphs.Size(), 36);
    EXPECT_EQ(ImageList_GetImageCount(form.imlGlyphs.Handle()), 2);
    EXPECT_EQ(itemHeight(), MulDiv(static_cast<int>(height), 144, dpi));
}

TEST_F(KalvoWindow, ProgramInformationHelpFieldDescriptionsAndNoShortcutForANameThatIsNoFileName) {
    THauptForm form({L"/ini:" + settings});
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        Click(form.btInfo);
        // F11 describes a field by its label; F1 opens the window's help page.
        form.edCycles.SetFocus();
        test::PressKey(form.edCycles.Handle(), VK_F11);
        test::PressKey(form.edCycles.Handle(), VK_F1);
        // A quote would end the name's quotes on the shortcut's command line.
        form.edName.SetText(L"a\" /ini:x");
        // Posted like the keys, so that they reach the field first.
        test::ClickButton(form.btShortcut.Handle());
        PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
    });
    form.ShowModal();
    EXPECT_TRUE(driver.Done());
    const std::wstring shown = Messages();
    EXPECT_NE(shown.find(L"Free software, without warranty"), std::wstring::npos) << test::Narrow(shown);
    EXPECT_NE(shown.find(L"\"a\" /ini:x\" contains invalid characters"), std::wstring::npos) << test::Narrow(shown);
    EXPECT_NE(shown.find(L"Number of cycles:"), std::wstring::npos) << test::Narrow(shown);
    ASSERT_TRUE(test::FileExists(helpPages));
    const std::string pages = test::ReadFileBytes(helpPages);  // UTF-16 lines
    EXPECT_NE(std::wstring(reinterpret_cast<const wchar_t*>(pages.data()), pages.size() / 2).find(L"cv-planer.html"),
              std::wstring::npos);
}

}  // namespace
