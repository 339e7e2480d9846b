// The advanced-settings and error-action dialogs under real windows: values into the controls,
// the units chosen for spans, and back unchanged on OK; Cancel keeps everything.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "platform/ui/Application.h"
#include "suite/core/startup/LangUtils.h"
#include "suite/scheduling/wizard/AdvancedScheduleDlg.h"
#include "suite/scheduling/wizard/ErrorActionDlg.h"
#include "tests/programs/german/GermanTexts.h"
#include "tests/support/Gui.h"
#include "tests/support/WindowInspector.h"

namespace {

// Opens the advanced-settings and error-action dialogs and works them as a user would. Execute
// holds the test until the dialog closes, so the steps are given to a driver beforehand; they
// check the controls, click and end with OK or Cancel. After that the test compares the settings
// or mask passed to Execute with what it expects. SetUp initialises the application before a
// window is made.
class AdvancedDialogs : public testing::Test {
protected:
    void SetUp() override { ui::App().Initialize(); }
};

// The message is sent and not posted, so the dialog has handled the click when this returns and
// the next line can check its effect.
void Click(ui::Window& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

// Compares field by field; a field added to the settings must be added here too, or the tests will
// miss a change to it. The tests write EXPECT_TRUE(a == b) because the lookup inside gtest's
// EXPECT_EQ would not find an operator in this unnamed namespace.
bool operator==(const TAdvancedSettings& a, const TAdvancedSettings& b) {
    return a.UseEndDate == b.UseEndDate && a.RepeatTask == b.RepeatTask && a.StopEndDuration == b.StopEndDuration &&
           a.UseLimit == b.UseLimit && a.ReRun == b.ReRun && a.PowerOnly == b.PowerOnly &&
           a.StopBattery == b.StopBattery && a.WakeUp == b.WakeUp && a.NetworkOnly == b.NetworkOnly &&
           a.EndDate == b.EndDate && a.MinutesLimit == b.MinutesLimit && a.MinutesInterval == b.MinutesInterval &&
           a.MinutesDuration == b.MinutesDuration;
}

// The first line holds the stored spans in minutes, the second the list index and the number that
// each should show.
struct SpanCase {
    int interval, duration, limit;
    int intervalUnit, intervalValue, durationUnit, durationValue, limitUnit, limitValue;
};

// A span shows in the largest unit that divides it without a rest. 90 minutes are no whole hours
// and stay 90 minutes; a limit of 4320 is 3 times 1440 and shows as 3 days; a limit of 1500 is no
// whole number of days but 25 hours. The duration has no days, so 1500 shows as 25 hours there as
// well.
TEST_F(AdvancedDialogs, SpansShowInTheirUnitAndComeBackUnchanged) {
    // Units: repetition 0 hours, 1 minutes; limit 0 days, 1 hours, 2 minutes.
    const SpanCase cases[] = {
        {90, 120, 4320, 1, 90, 0, 2, 0, 3},
        {60, 1500, 10080, 0, 1, 0, 25, 0, 7},
        {45, 480, 90, 1, 45, 0, 8, 2, 90},
        {120, 60, 1500, 0, 2, 0, 1, 1, 25},
    };
    for (const SpanCase& c : cases) {
        TAdvancedSettings adv;
        // The switches are on so that the fields they control are enabled and their values are
        // taken over on OK.
        adv.UseEndDate = true;
        adv.EndDate = rtl::EncodeDateTime(2031, 5, 17, 8, 45, 0, 0);
        adv.RepeatTask = true;
        adv.StopEndDuration = true;
        adv.UseLimit = true;
        adv.ReRun = true;
        adv.WakeUp = true;
        adv.NetworkOnly = true;
        adv.MinutesInterval = c.interval;
        adv.MinutesDuration = c.duration;
        adv.MinutesLimit = c.limit;
        // Execute writes into adv on OK, so the values from before need a copy of their own.
        const TAdvancedSettings before = adv;
        TAdvancedScheduleDialog dialog;
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            EXPECT_EQ(dialog.cbRepUnit.ItemIndex(), c.intervalUnit) << c.interval;
            EXPECT_EQ(dialog.edInterval.Value(), c.intervalValue);
            EXPECT_EQ(dialog.cbDurUnit.ItemIndex(), c.durationUnit) << c.duration;
            EXPECT_EQ(dialog.edDuration.Value(), c.durationValue);
            EXPECT_EQ(dialog.cbLimitUnit.ItemIndex(), c.limitUnit) << c.limit;
            EXPECT_EQ(dialog.edLimit.Value(), c.limitValue);
            EXPECT_TRUE(dialog.dpExpire.Enabled());
            EXPECT_TRUE(dialog.edInterval.Enabled());
            Click(dialog.OKBtn);
        });
        ASSERT_TRUE(dialog.Execute(adv));
        EXPECT_TRUE(adv == before) << c.interval << " " << c.duration << " " << c.limit;
    }
}

TEST_F(AdvancedDialogs, WithoutEndDateProposesOneYearOnAt2359) {
    TAdvancedSettings adv;
    TAdvancedScheduleDialog dialog;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // With the switches off, the fields belonging to them are disabled; the click on the check
        // box must enable the date at once.
        EXPECT_FALSE(dialog.dpExpire.Enabled());
        EXPECT_FALSE(dialog.edInterval.Enabled());
        EXPECT_FALSE(dialog.edLimit.Enabled());
        Click(dialog.cbExpire);
        EXPECT_TRUE(dialog.dpExpire.Enabled());
        Click(dialog.OKBtn);
    });
    ASSERT_TRUE(dialog.Execute(adv));
    EXPECT_TRUE(adv.UseEndDate);
    // Dates are counted in days and times are fractions of a day, so the time of day is simply
    // added to the date.
    EXPECT_DOUBLE_EQ(adv.EndDate, OneYearOn(rtl::Today()) + rtl::EncodeTime(23, 59, 0, 0));
}

TEST_F(AdvancedDialogs, OneYearOnKeepsDayAndMonth) {
    // Adding a fixed 365 days would fail on the second line, because 29 February 2024 lies between
    // the two dates. The 29th itself has no match in 2025 and becomes the 28th.
    EXPECT_EQ(OneYearOn(rtl::EncodeDate(2024, 6, 1)), rtl::EncodeDate(2025, 6, 1));
    EXPECT_EQ(OneYearOn(rtl::EncodeDate(2023, 6, 1)), rtl::EncodeDate(2024, 6, 1));
    EXPECT_EQ(OneYearOn(rtl::EncodeDate(2024, 2, 29)), rtl::EncodeDate(2025, 2, 28));
    EXPECT_EQ(OneYearOn(rtl::EncodeDate(2023, 12, 31)), rtl::EncodeDate(2024, 12, 31));
}

TEST_F(AdvancedDialogs, UncheckingPowerClearsStopOnBatteryAndUnitChangesResetTheValue) {
    TAdvancedSettings adv;
    adv.RepeatTask = true;
    adv.UseLimit = true;
    TAdvancedScheduleDialog dialog;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_TRUE(dialog.cbOnBatteries.Checked());
        Click(dialog.cbPower);
        EXPECT_FALSE(dialog.cbOnBatteries.Enabled());
        EXPECT_FALSE(dialog.cbOnBatteries.Checked());
        // A combo box sends no CBN_SELCHANGE when its selection is set by a program, so the test
        // sends the notification itself; the dialog would otherwise not learn of the new unit.
        dialog.cbRepUnit.SetItemIndex(1);
        SendMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(dialog.cbRepUnit.Id(), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(dialog.cbRepUnit.Handle()));
        // The number is replaced by the new unit's own proposal and not converted: 30 for minutes,
        // and below 3 for days.
        EXPECT_EQ(dialog.edInterval.Value(), 30);
        EXPECT_EQ(dialog.edInterval.Hint(), L"Number of minute(s)");
        dialog.cbLimitUnit.SetItemIndex(0);
        SendMessageW(dialog.Handle(), WM_COMMAND, MAKEWPARAM(dialog.cbLimitUnit.Id(), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(dialog.cbLimitUnit.Handle()));
        EXPECT_EQ(dialog.edLimit.Value(), 3);
        Click(dialog.OKBtn);
    });
    ASSERT_TRUE(dialog.Execute(adv));
    EXPECT_FALSE(adv.PowerOnly);
    EXPECT_FALSE(adv.StopBattery);
    EXPECT_EQ(adv.MinutesInterval, 30);
    // The limit is stored in minutes, so 3 days come back as 4320.
    EXPECT_EQ(adv.MinutesLimit, 3 * 1440);
}

TEST_F(AdvancedDialogs, CancelChangesNothing) {
    TAdvancedSettings adv;
    adv.MinutesInterval = 90;
    const TAdvancedSettings before = adv;
    TAdvancedScheduleDialog dialog;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        // The clicks change the controls alone; since Cancel closes the dialog, neither switch may
        // show up in adv.
        Click(dialog.cbRepeat);
        Click(dialog.cbWakeUp);
        Click(dialog.CancelBtn);
    });
    EXPECT_FALSE(dialog.Execute(adv));
    EXPECT_TRUE(adv == before);
}

// In German every text is German, the unit lists included, and every caption has its room
// (the run-time limit's check box takes two lines).
TEST_F(AdvancedDialogs, GermanShowsNoEnglishOriginalAndEveryCaptionFits) {
    // As the programs start: the button texts come from the runtime library's catalogue.
    i18n::SetLocaleFolder(test::BinaryDir() + L"\\bin\\locale");
    // The catalogue and the language are set before the dialog is made, so that its texts are
    // built in German.
    i18n::AddDomainForResourceString(kRuntimeTextDomain);
    i18n::UseLanguage(L"de");
    const auto english = german_test::EnglishWithGerman();
    std::vector<std::wstring> shown;
    TAdvancedSettings adv;
    {
        TAdvancedScheduleDialog dialog;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            shown = german_test::ShownTexts(hwnd);
            test::InspectOptions look;
            look.pixelRules = false;
            EXPECT_EQ(test::ReportFindings(test::InspectWindow(hwnd, look), test::KnownFindings()), 0);
            Click(dialog.CancelBtn);
        });
        dialog.Execute(adv);
    }
    // Later tests compare English texts such as "No Standby on these errors", so German must not
    // stay on after this one.
    i18n::UseLanguage(L"");
    // Without this check an empty list would pass the loop below, which has nothing to complain
    // about when no text was collected.
    EXPECT_GT(shown.size(), 10u);
    for (const std::wstring& text : shown)
        if (auto it = english.find(text); it != english.end())
            ADD_FAILURE() << "shows the English \"" << test::Narrow(text) << "\" (German: \"" << test::Narrow(it->second) << "\")";
    // These words are entries of the unit lists, so finding them shows that list contents were
    // collected along with the captions.
    for (const wchar_t* unit : {L"Stunde(n)", L"Tag(e)", L"Minute(n)"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), unit), shown.end()) << test::Narrow(unit);
}

TEST_F(AdvancedDialogs, ErrorActionsShowTheMaskAndGiveTheCheckedBits) {
    TErrorActionDialog dialog;
    // Box i stands for the bit 1 << i: 5 is 1 + 4 and checks the boxes 0 and 2. Clicking box 0
    // takes away 1 and clicking box 4 adds 16, which gives 20.
    int mask = 5;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        EXPECT_EQ(dialog.gbSettings.Text(), L"No Standby on these errors");
        EXPECT_TRUE(dialog.cbErr[0].Checked());
        EXPECT_FALSE(dialog.cbErr[1].Checked());
        EXPECT_TRUE(dialog.cbErr[2].Checked());
        Click(dialog.cbErr[0]);
        Click(dialog.cbErr[4]);
        Click(dialog.OKBtn);
    });
    ASSERT_TRUE(dialog.Execute({100, 100}, L"Standby", mask));
    EXPECT_EQ(mask, 4 + 16);
}

TEST_F(AdvancedDialogs, ErrorActionsAllUncheckedGiveZeroAndCancelKeepsTheMask) {
    // 3 is 1 + 2, so two clicks clear every bit. Zero is a valid answer: OK still returns true and
    // the mask is written.
    int mask = 3;
    {
        TErrorActionDialog dialog;
        test::DialogDriver driver;
        driver.Then([&](HWND) {
            Click(dialog.cbErr[0]);
            Click(dialog.cbErr[1]);
            Click(dialog.OKBtn);
        });
        ASSERT_TRUE(dialog.Execute({50, 50}, L"Shutdown", mask));
        EXPECT_EQ(mask, 0);
    }
    // 9 has the bits 1 and 8. The click on box 2 would make it 13, but Cancel must leave the
    // caller's mask as it was.
    mask = 9;
    TErrorActionDialog dialog;
    test::DialogDriver driver;
    driver.Then([&](HWND) {
        Click(dialog.cbErr[2]);
        Click(dialog.CancelBtn);
    });
    EXPECT_FALSE(dialog.Execute({50, 50}, L"Shutdown", mask));
    EXPECT_EQ(mask, 9);
}

}  // namespace
