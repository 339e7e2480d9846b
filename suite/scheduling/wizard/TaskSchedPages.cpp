// The wizard's schedule step: the trigger pages, how a stored trigger is shown on them and
// written back, the defaults of a new schedule, and the account page.
#include <cmath>

#include "platform/i18n/Translate.h"
#include "platform/i18n/TextMark.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/text/TextReplace.h"
#include "suite/controls/inputs/MemoDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/scheduling/wizard/SchedCombo.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"

namespace {

using TT = TWinTaskTriggerType;

// Indexes of the panels in pcSteps. The first five also index the headings, pickers and advanced
// buttons, while the account page has none of these.
enum { kDaily, kWeekly, kMonthly, kOneTime, kEvent, kUser };
// Page for each entry of rgCycle. Logon (4) and waking up (5) share the event page, and
// ShowTriggerPage shows or hides the controls in which they differ.
constexpr int kPageOfCycle[] = {kDaily, kWeekly, kMonthly, kOneTime, kEvent, kEvent};
// The order of the entries in the unit lists; DelayDisplay and the factors in GetDelaySeconds use
// the same numbers.
enum { kUnitHours, kUnitMinutes, kUnitSeconds };

const wchar_t* const kDefaultWakeQuery =
    L"<QueryList><Query Id=\"0\" Path=\"System\"><Select Path=\"System\">*[System[Provider[@Name='Microsoft-Windows-"
    L"Kernel-Power'] and (EventID=107 or EventID=507)]]</Select></Query></QueryList>";

const wchar_t* const kDayNames[] = {N_(L"Monday"), N_(L"Tuesday"), N_(L"Wednesday"), N_(L"Thursday"), N_(L"Friday"), N_(L"Saturday"),
                                    N_(L"Sunday")};
const wchar_t* const kMonthNames[] = {N_(L"Jan"), N_(L"Feb"), N_(L"Mar"), N_(L"Apr"), N_(L"May"), N_(L"Jun"),
                                      N_(L"Jul"), N_(L"Aug"), N_(L"Sep"), N_(L"Oct"), N_(L"Nov"), N_(L"Dec")};

// Day and minute of a picker pair, seconds dropped.
rtl::TDateTime StartOf(const TDateTimePicker& date, const TDateTimePicker& time) {
    // Built from hour and minute only: 08:30 gives 510 / 1440 of a day, added to the whole day of
    // the other picker. The date picker's time and the time picker's date have no effect.
    const rtl::TimeParts t = rtl::DecodeTime(time.DateTime());
    return rtl::DateOf(date.DateTime()) + (t.hour * 60 + t.minute) / 1440.0;
}

// Whole minutes for comparing two times. Rounding is needed because equal times that were
// calculated in different ways can differ in the last bits of the fraction.
long long Minutes(rtl::TDateTime value) { return std::llround(value * 1440.0); }

// Cuts off the seconds. The small addition keeps a value that lies a hair below a full minute
// through floating-point error from falling to the minute before.
rtl::TDateTime MinuteOf(rtl::TDateTime value) { return std::floor(value * 1440.0 + 1e-6) / 1440.0; }

}  // namespace

// Moves each day down one bit and Sunday from bit 0 to bit 6. Sunday and Monday, 3 in the
// scheduler's mask, become 65: Monday is bit 0 and Sunday bit 6.
int DaysToMondayFirst(int days) { return (days >> 1) | ((days & 1) ? 64 : 0); }

// The way back: 65 is shifted to 130, cut to seven bits as 2, and gets bit 0 from the old bit 6,
// which gives 3 again.
int DaysToSundayFirst(int days) { return ((days << 1) & 127) | ((days >> 6) & 1); }

// Chooses the unit that shows the value best. 7200 gives 2 hours, 90 gives 90 seconds and 5400
// gives 90 minutes. The display can lose a remainder: 1830 gives 30 minutes, and 45000 gives 12
// hours because hours are used from 43200 up. That is why an untouched delay is written back from
// loaded_ and not from the controls.
TDelayDisplay DelayDisplay(int seconds) {
    if (seconds % 3600 == 0 || seconds >= 43200) return {kUnitHours, seconds / 3600, 24};
    if (seconds % 60 != 0 && seconds < 1800) return {kUnitSeconds, seconds, 599};
    return {kUnitMinutes, seconds / 60, 719};
}

void TTaskScheduleDialog::CreateSchedulePage() {
    rgCycle.Create(tsSchedule, {.bounds = {10, 0, 178, 175},
                                .caption = L"Perform this task:",
                                .items = {N_(L"Daily"), N_(L"Weekly"), N_(L"Monthly"), N_(L"One time only"), N_(L"On logon"),
                                          N_(L"On waking up the computer")},
                                .itemIndex = 0});
    // Changes the page only while the trigger pages are in view. A change of the selection during
    // filling must not bring one up over the program or account page; FillForm calls
    // ShowTriggerPage itself after loading.
    rgCycle.OnClick = [this] {
        if (tsSchedule.Visible() && !pcSteps[kUser].Visible()) ShowTriggerPage();
    };
    cbEnabled.Create(tsSchedule, {.bounds = {10, 185, 160, 19}, .caption = L"Schedule enabled", .checked = true});
    laTrigger.Create(tsSchedule, {.bounds = {10, 210, 160, 17}});
    // All six lie in the same place, so exactly one may be visible at a time. They are created
    // here before anything is put into them, the account page included.
    for (int i = 0; i < 6; ++i) pcSteps[static_cast<size_t>(i)].Create(tsSchedule, {.bounds = {190, 0, 360, 330}});

    const wchar_t* headings[] = {N_(L"Settings for daily schedule:"), N_(L"Settings for weekly schedule:"),
                                 N_(L"Settings for monthly schedule:"), N_(L"Settings for one time trigger:"), L""};
    ui::FontSpec bold = Font();
    bold.style |= ui::fsBold;
    for (size_t i = 0; i < 5; ++i) {
        ui::Panel& page = pcSteps[i];
        laHeading[i].Create(page, {.bounds = {0, 0, 360, 17}, .caption = headings[i]});
        laHeading[i].SetFont(bold);
        // On the event page the row with the start sits lower, because the line above it holds the
        // user name of a logon trigger.
        const int y = i == kEvent ? 50 : 25;
        if (i < 4) laStart[i].Create(page, {.bounds = {0, y + 3, 60, 17}, .caption = L"Start:"});
        // The event page's row begins with the box that turns its start on.
        if (i == kEvent) {
            laUser.Create(page, {.bounds = {0, 25, 360, 17}});
            cbActivate.Create(page, {.bounds = {0, 52, 95, 19}, .caption = L"Activate:"});
            cbActivate.OnClick = [this] { SetActivationEnabled(cbActivate.Checked()); };
        }
        dpStart[i].Create(page, {.bounds = {i == kEvent ? 100 : 65, y, 120, 23}});
        tpStart[i].Create(page, {.bounds = {i == kEvent ? 225 : 190, y, 70, 23}, .timeKind = true, .format = L"HH:mm"});
        const int index = static_cast<int>(i);
        // Passes on a change to the other pages' pickers, so the start stays the same when the
        // user selects another cycle. The index is copied for the handler, as the loop variable is
        // gone by the time it runs.
        dpStart[i].OnChange = [this, index] { SyncDates(index); };
        tpStart[i].OnChange = [this, index] { SyncTimes(index); };
    }

    ui::Panel& daily = pcSteps[kDaily];
    rbEveryDay.Create(daily, {.bounds = {0, 60, 200, 19}, .caption = L"Every day", .checked = true, .firstOfGroup = true});
    rbSkipDays.Create(daily, {.bounds = {0, 84, 70, 19}, .caption = L"Every"});
    reDays.Create(daily, {.bounds = {75, 83, 40, 21}, .hint = L"Number of days", .value = 2, .minValue = 2,
                          .maxValue = 99});
    udDays.Create(daily, {});
    udDays.SetAssociate(&reDays);
    laDays.Create(daily, {.bounds = {137, 86, 60, 17}, .caption = L"days"});
    // Shared by both buttons, so the number is enabled exactly while "Every day" is off, whichever
    // of the two was clicked.
    auto everyDay = [this] {
        const bool skip = !rbEveryDay.Checked();
        reDays.SetEnabled(skip);
        udDays.SetEnabled(skip);
        laDays.SetEnabled(skip);
    };
    rbEveryDay.OnClick = everyDay;
    rbSkipDays.OnClick = everyDay;

    ui::Panel& weekly = pcSteps[kWeekly];
    laEvery.Create(weekly, {.bounds = {0, 62, 50, 17}, .caption = L"Every"});
    reWeeks.Create(weekly, {.bounds = {55, 59, 40, 21}, .hint = L"Number of weeks", .value = 1, .minValue = 1,
                            .maxValue = 99});
    udWeeks.Create(weekly, {});
    udWeeks.SetAssociate(&reWeeks);
    laWeeks.Create(weekly, {.bounds = {117, 62, 60, 17}, .caption = L"weeks"});
    laWeekDays.Create(weekly, {.bounds = {0, 90, 360, 17}, .caption = L"On the following days of the week"});
    for (size_t i = 0; i < 7; ++i) {
        // Four boxes to a row: Friday, index 4, starts the second one. The check mark given here
        // does not last, since SetDefaults clears all boxes and selects Monday before each run.
        cbDays[i].Create(weekly, {.bounds = {static_cast<int>(i % 4) * 90, 112 + static_cast<int>(i / 4) * 22, 88, 19},
                                  .caption = kDayNames[i], .checked = i == 4});
        // Keeps at least one day selected by checking Monday when the last one is cleared. The
        // test for visibility lets SetDefaults and LoadTrigger pass through a state with no day
        // while the form is hidden.
        cbDays[i].OnClick = [this] {
            if (!Visible()) return;
            for (const ui::CheckBox& box : cbDays)
                if (box.Checked()) return;
            cbDays[0].SetChecked(true);
        };
    }

    ui::Panel& monthly = pcSteps[kMonthly];
    // The two buttons one group, the arrow keys' way between them; the fields beside them after.
    rbDayOfMonth.Create(monthly, {.bounds = {0, 60, 70, 19}, .caption = L"Days:", .checked = true, .firstOfGroup = true});
    rbSpecialday.Create(monthly, {.bounds = {0, 88, 70, 19}, .caption = L"On:"});
    ccMonthDays.Create(monthly, {.bounds = {75, 59, 200, 21}, .dropDownCount = 15});
    ccMonthStart.Create(monthly, {.bounds = {75, 87, 120, 21}});
    ccWeekdays.Create(monthly, {.bounds = {200, 87, 160, 21}});
    // The order of the entries fixes their bits: the first week is bit 0 and "Last" is bit 4, the
    // 16 that WriteTrigger tests for the last week of the month.
    for (const wchar_t* week : {N_(L"First|1st"), N_(L"Second|2nd"), N_(L"Third|3rd"), N_(L"Fourth|4th"), N_(L"Last")})
        ccMonthStart.AddChecked(i18n::Gettext(week), false);
    for (const wchar_t* day : {N_(L"Monday|Mo"), N_(L"Tuesday|Tu"), N_(L"Wednesday|We"), N_(L"Thursday|Th"), N_(L"Friday|Fr"),
                               L"Saturday|Sa", L"Sunday|Su"})
        ccWeekdays.AddChecked(i18n::Gettext(day), false);
    // The days 1 to 31 take bits 0 to 30 and "Last" takes bit 31, so the list fills a 32-bit mask
    // completely and has no room for a further entry.
    for (int day = 1; day <= 31; ++day) ccMonthDays.AddChecked(std::to_wstring(day), false);
    ccMonthDays.AddChecked(i18n::Gettext(L"Last"), false);
    // Either the days of the month or the pair of week and weekday can be used, never both; the
    // same button later decides in WriteTrigger between the two monthly trigger types.
    auto dayOfMonth = [this] {
        const bool days = rbDayOfMonth.Checked();
        ccMonthDays.SetEnabled(days);
        ccMonthStart.SetEnabled(!days);
        ccWeekdays.SetEnabled(!days);
    };
    rbDayOfMonth.OnClick = dayOfMonth;
    rbSpecialday.OnClick = dayOfMonth;
    laMonths.Create(monthly, {.bounds = {0, 120, 360, 17}, .caption = L"of the following months:"});
    for (size_t i = 0; i < 12; ++i) {
        cbMonths[i].Create(monthly, {.bounds = {static_cast<int>(i % 6) * 58, 142 + static_cast<int>(i / 6) * 22, 56, 19},
                                     .caption = kMonthNames[i], .checked = true});
        // A monthly trigger needs a month, so clearing the last box checks January.
        cbMonths[i].OnClick = [this] {
            if (GetMonthMask() == 0) cbMonths[0].SetChecked(true);
        };
    }

    ui::Panel& oneTime = pcSteps[kOneTime];
    // The flag is handed over by reference and kept by the handlers. This stays valid although
    // loaded_ is reset in each run, because a new value is assigned to the same member object and
    // the object itself is not replaced.
    CreateDelayControls(oneTime, 60, N_(L"Delay task for up to (random delay):"), cbRandom, reRandom, udRandom, cbRndUnit,
                        loaded_.randomTouched);
    ui::Panel& event = pcSteps[kEvent];
    CreateDelayControls(event, 85, N_(L"Delay task for:"), cbDelay, reDelay, udDelay, cbDelUnit, loaded_.delayTouched);
    btEventEdit.Create(event, {.bounds = {0, 145, 36, 30}, .hint = L"User defined event", .images = &imlGlyphs,
                               .imageIndex = 4});
    btEventEdit.OnClick = [this] { EventEditClick(); };
    btEventReset.Create(event, {.bounds = {40, 145, 36, 30}, .hint = L"Reset to default event", .images = &imlGlyphs,
                                .imageIndex = 1});
    // Changes only the query held in `wut`; the trigger gets it in WriteTrigger, so cancelling the
    // wizard leaves the stored query as it was.
    btEventReset.OnClick = [this] { wut = kDefaultWakeQuery; };
    wut = kDefaultWakeQuery;

    // Made last, as it lies at each page's foot: Tab comes to it after the page's own controls.
    for (size_t i = 0; i < 5; ++i) {
        btAdvanced[i].Create(pcSteps[i], {.bounds = {0, 290, 200, 32}, .caption = L"Advanced settings ...",
                                          .layout = blGlyphLeft});
        // The five buttons open the same dialog on the same AdvSet, so advanced settings made on
        // one page remain when another cycle is selected.
        btAdvanced[i].OnClick = [this] { SelectAdvancedSchedule(AdvSet); };
    }
}

void TTaskScheduleDialog::CreateAccountPage() {
    ui::Panel& page = pcSteps[kUser];
    laDesc.Create(page, {.bounds = {0, 0, 360, 17}, .caption = L"Description:"});
    leDesc.Create(page, {.bounds = {0, 17, 360, 21}});
    gbSecurity.Create(page, {.bounds = {0, 50, 360, 190}, .caption = L"Start this task:"});
    rbLoggedUser.Create(gbSecurity, {.bounds = {10, 20, 330, 19}, .caption = L"As logged-on user", .checked = true,
                                     .firstOfGroup = true});
    rbAnyUser.Create(gbSecurity, {.bounds = {10, 42, 330, 19}, .caption = L"As any user with password"});
    rbLoggedUser.OnClick = [this] { UpdateAccountControls(); };
    rbAnyUser.OnClick = [this] { UpdateAccountControls(); };
    laUserName.Create(gbSecurity, {.bounds = {10, 70, 330, 17}, .caption = L"User name:"});
    edUser.Create(gbSecurity, {.bounds = {10, 87, 330, 21}});
    laPwd.Create(gbSecurity, {.bounds = {10, 112, 330, 17}, .caption = L"Password:"});
    edPwd.Create(gbSecurity, {.bounds = {10, 129, 330, 21}, .password = true});
    cbRunLevel.Create(gbSecurity, {.bounds = {10, 160, 330, 19}, .caption = L"Run with highest privileges"});
    // The hints that the edit fields show while empty. They are sent to the window handles, so the
    // fields have to exist by now.
    SendMessageW(edUser.Handle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(Translate(L"User name").c_str()));
    SendMessageW(edPwd.Handle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(Translate(L"Password").c_str()));
}

// A task for the logged-on user takes the current account and needs no password, so the name is
// fixed and the password field hidden. Switching to "any user" leaves the last name as a proposal.
// The logon page's label follows the field in both cases.
void TTaskScheduleDialog::UpdateAccountControls() {
    const bool logged = rbLoggedUser.Checked();
    if (logged) edUser.SetText(GetDomainUserName());
    edUser.SetEnabled(!logged);
    edPwd.SetVisible(!logged);
    laPwd.SetVisible(!logged);
    laUser.SetText(edUser.Text());
}

// Shows one trigger page and hides the rest. The account page is hidden as well, since no cycle
// leads to it, and for that reason BackClick can use this method to leave it. A cycle with nothing
// selected (-1) is treated as daily.
void TTaskScheduleDialog::ShowTriggerPage() {
    const int cycle = std::clamp(rgCycle.ItemIndex(), 0, 5);
    for (size_t i = 0; i < pcSteps.size(); ++i) pcSteps[i].SetVisible(static_cast<int>(i) == kPageOfCycle[cycle]);
    if (cycle >= 4) {
        laHeading[kEvent].SetText(i18n::Gettext(cycle == 4 ? N_(L"On logon of:") : N_(L"On waking up the computer:")));
        btEventEdit.SetVisible(cycle == 5);
        btEventReset.SetVisible(cycle == 5);
        laUser.SetVisible(cycle == 4);
    }
    SetNextCaption(false);
}

// Copies only the day, so the time of each page is left to SyncTimes.
void TTaskScheduleDialog::SyncDates(int from) {
    const rtl::TDateTime date = dpStart[static_cast<size_t>(from)].Date();
    for (size_t i = 0; i < dpStart.size(); ++i)
        if (static_cast<int>(i) != from) dpStart[i].SetDate(date);
}

void TTaskScheduleDialog::SyncTimes(int from) {
    const rtl::TDateTime time = tpStart[static_cast<size_t>(from)].Time();
    for (size_t i = 0; i < tpStart.size(); ++i)
        if (static_cast<int>(i) != from) tpStart[i].SetTime(time);
}

// Shows a number of seconds in the unit chosen by DelayDisplay. The maximum is set before the
// value, so that 700 minutes are not measured against the 599 of the seconds.
void TTaskScheduleDialog::SetDelayControls(int seconds, TRangeEdit& edit, TNumUpDown&, ui::ComboBox& unit) {
    const TDelayDisplay display = DelayDisplay(seconds);
    // The former state is restored instead of a plain false, because SetDefaults and LoadTrigger
    // call this with filling_ already on and go on filling afterwards.
    const bool wasFilling = filling_;
    filling_ = true;
    unit.SetItemIndex(display.unit);
    edit.SetMaxValue(display.maximum);
    edit.SetValue(display.value);
    filling_ = wasFilling;
    edit.SetHint(i18n::Gettext(L"Number of ") + unit.Item(display.unit));
}

// Gives 0, meaning no delay, when the box is off, whatever number the disabled field holds.
// Otherwise 2 with the unit hours gives 7200.
int TTaskScheduleDialog::GetDelaySeconds(bool on, TRangeEdit& edit, const ui::ComboBox& unit) {
    if (!on) return 0;
    const int factor[] = {3600, 60, 1};
    return static_cast<int>(edit.Value()) * factor[std::clamp(unit.ItemIndex(), 0, 2)];
}

// Choosing another unit starts from a fixed value and does not convert the old one: 1 hour, 1
// minute or 30 seconds. The step of the arrows is 1 for hours and 10 for the others.
void TTaskScheduleDialog::DelayUnitChange(TRangeEdit& edit, TNumUpDown& upDown, const ui::ComboBox& unit) {
    const bool wasFilling = filling_;
    filling_ = true;
    switch (unit.ItemIndex()) {
        case kUnitHours:
            edit.SetMaxValue(24);
            edit.SetValue(1);
            upDown.Increment = 1;
            break;
        case kUnitMinutes:
            edit.SetMaxValue(719);
            edit.SetValue(1);
            upDown.Increment = 10;
            break;
        default:
            edit.SetMaxValue(599);
            edit.SetValue(30);
            upDown.Increment = 10;
    }
    filling_ = wasFilling;
    edit.SetHint(i18n::Gettext(L"Number of ") + unit.Item(unit.ItemIndex()));
}

// Builds one delay row, for the random delay of the one-time page or the fixed delay of the event
// page. The handlers keep references to the controls and to `touched`, so the arguments must be
// members that live as long as the form.
void TTaskScheduleDialog::CreateDelayControls(ui::Panel& page, int top, const wchar_t* caption, ui::CheckBox& box,
                                              TRangeEdit& edit, TNumUpDown& upDown, ui::ComboBox& unit, bool& touched) {
    box.Create(page, {.bounds = {0, top, 360, 19}, .caption = caption});
    edit.Create(page, {.bounds = {20, top + 24, 50, 21}, .value = 30, .minValue = 1, .maxValue = 3599});
    upDown.Create(page, {});
    upDown.SetAssociate(&edit);
    unit.Create(page, {.bounds = {95, top + 24, 110, 21}, .items = {_(L"hour(s)"), _(L"minute(s)"), _(L"seconds(s)")},
                       .itemIndex = kUnitSeconds});
    // A stored delay is written back unless the user changes one of these.
    box.OnClick = [this, &box, &edit, &upDown, &unit, &touched] {
        touched = true;
        EnableDelay(box, edit, upDown, unit, box.Checked());
    };
    unit.OnChange = [this, &edit, &upDown, &unit, &touched] {
        touched = true;
        DelayUnitChange(edit, upDown, unit);
    };
    // Values set by the program come here as well, so filling_ separates them from typing; without
    // it, loading alone would mark the delay as changed and its exact seconds would be lost.
    edit.OnChange = [this, &touched] {
        if (!filling_) touched = true;
    };
}

void TTaskScheduleDialog::EnableDelay(ui::CheckBox& box, TRangeEdit& edit, TNumUpDown& upDown, ui::ComboBox& unit,
                                      bool on) {
    box.SetChecked(on);
    for (ui::Window* control : std::initializer_list<ui::Window*>{&edit, &upDown, &unit}) control->SetEnabled(on);
}

void TTaskScheduleDialog::SetRandomDelayEnabled(bool on) { EnableDelay(cbRandom, reRandom, udRandom, cbRndUnit, on); }

void TTaskScheduleDialog::SetDelayEnabled(bool on) { EnableDelay(cbDelay, reDelay, udDelay, cbDelUnit, on); }

// Without a start time the pickers have no meaning and are disabled; WriteTrigger then stores 0 as
// the start.
void TTaskScheduleDialog::SetActivationEnabled(bool on) {
    cbActivate.SetChecked(on);
    dpStart[kEvent].SetEnabled(on);
    tpStart[kEvent].SetEnabled(on);
}

// Bit 0 is January and bit 11 December, so a mask of 5 checks January and March. GetMonthMask
// reads the boxes by the same rule.
void TTaskScheduleDialog::SetMonthBoxes(int months) {
    for (size_t i = 0; i < 12; ++i) cbMonths[i].SetChecked((months & (1 << i)) != 0);
}

int TTaskScheduleDialog::GetMonthMask() const {
    int mask = 0;
    for (size_t i = 0; i < 12; ++i)
        if (cbMonths[i].Checked()) mask |= 1 << i;
    return mask;
}

// The query is stored on one line. For editing, a line break is put between adjoining tags, and
// all line breaks are taken out again on OK, including those that the user typed. Cancelling
// leaves `wut` unchanged.
void TTaskScheduleDialog::EventEditClick() {
    std::wstring text = rtl::ReplaceTextNoCase(wut, L"><", L">\r\n<");
    if (!EditMemoText(GetScreenBottomLeft(btAdvanced[kEvent]), laHeading[kEvent].Text(),
                      i18n::Gettext(L"Query string to select the event:"), text))
        return;
    wut = rtl::ReplaceTextNoCase(text, L"\r\n", L"");
}

// Puts the schedule and account controls into the state of a new task. FillForm runs it for
// existing tasks too, so LoadTrigger has to set only what its trigger type holds and nothing is
// left over from an earlier run.
void TTaskScheduleDialog::SetDefaults(rtl::TDateTime dt) {
    filling_ = true;
    cbEnabled.SetChecked(true);
    for (size_t i = 0; i < 5; ++i) {
        dpStart[i].SetDateTime(dt);
        tpStart[i].SetDateTime(dt);
    }
    rbEveryDay.SetChecked(true);
    rbSkipDays.SetChecked(false);
    reDays.SetValue(2);
    for (ui::Window* control : std::initializer_list<ui::Window*>{&reDays, &udDays, &laDays}) control->SetEnabled(false);
    // The advanced settings are replaced as a whole, and only then is the proposed end date set to
    // the given day.
    AdvSet = TAdvancedSettings{};
    AdvSet.EndDate = dt;
    ActErr = 0;
    SetDelayControls(30, reRandom, udRandom, cbRndUnit);
    SetRandomDelayEnabled(false);
    SetActivationEnabled(true);
    SetDelayControls(30, reDelay, udDelay, cbDelUnit);
    SetDelayEnabled(false);
    reWeeks.SetValue(1);
    for (ui::CheckBox& box : cbDays) box.SetChecked(false);
    cbDays[0].SetChecked(true);
    rbDayOfMonth.SetChecked(true);
    rbSpecialday.SetChecked(false);
    ccMonthDays.SetEnabled(true);
    ccMonthStart.SetEnabled(false);
    ccWeekdays.SetEnabled(false);
    // Bit 0 in both lists, so the proposal for the second monthly form is the first Monday.
    ccMonthStart.SetSelected(1);
    ccWeekdays.SetSelected(1);
    rbLoggedUser.SetChecked(true);
    rbAnyUser.SetChecked(false);
    cbRunLevel.SetChecked(false);
    UpdateAccountControls();
    edPwd.SetText(L"");
    // All twelve bits, so each month is checked.
    SetMonthBoxes(4095);
    // Comes after the controls are set, so a touched flag raised on the way does not survive, and
    // nothing of a trigger loaded earlier is written back.
    loaded_ = Loaded{};
    filling_ = false;
}

// Shows a stored trigger and notes in loaded_ what the controls cannot hold exactly. Returns false
// for a type without a page and for a logon trigger without a user; the type's name then stays in
// refusedType_ and Execute refuses to edit the task. It expects the controls as SetDefaults leaves
// them.
bool TTaskScheduleDialog::LoadTrigger(TWinTaskTrigger* trigger) {
    filling_ = true;
    // Switches filling_ off on each way out, the early return for a missing trigger and exceptions
    // included. If it stayed on, the user's changes to a delay would go unnoticed.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{filling_};
    // No trigger to edit: the defaults already stand in the controls, so only the heading, the
    // cycle and the type to compare with are set.
    if (!trigger) {
        laTrigger.SetText(i18n::Gettext(L"New schedule"));
        rgCycle.SetItemIndex(0);
        previousType_ = TT::ttDaily;
        return true;
    }
    std::wstring ordinal = OrdinalStr(trgIndex_ + 1);
    // Trailing blanks are cut off, so that exactly one blank stands before the next word.
    ordinal.erase(ordinal.find_last_not_of(L' ') + 1);
    laTrigger.SetText(ordinal + L" " + i18n::Gettext(L"Schedule"));
    const TT type = trigger->TriggerType();
    previousType_ = type;
    // Set in advance for every type; FillForm clears it once the trigger has been accepted.
    refusedType_ = TriggerTypeAsString(type);
    cbEnabled.SetChecked(trigger->Enabled());
    const rtl::TDateTime stored = trigger->StartTime();
    // A value below 1 means that no start is stored. The pickers then show the current minute, and
    // loaded_.start stays empty, so the start counts as changed when it is written.
    const bool hasStart = stored >= 1;
    const rtl::TDateTime start = hasStart ? stored : MinuteOf(rtl::Now());
    if (hasStart) loaded_.start = MinuteOf(stored);
    SetActivationEnabled(true);
    for (size_t i = 0; i < 5; ++i) {
        dpStart[i].SetDateTime(start);
        tpStart[i].SetDateTime(start);
    }
    const rtl::TDateTime end = trigger->EndTime();
    // An end that has already passed is shown as no end. The dialog then proposes the last second
    // of the day 365 days after the task's date.
    AdvSet.UseEndDate = end > rtl::Now();
    AdvSet.EndDate = AdvSet.UseEndDate ? end : definition_->Date() + 365 + rtl::EncodeTime(23, 59, 59, 0);
    loaded_.interval = trigger->Interval();
    loaded_.duration = trigger->Duration();
    loaded_.limit = trigger->ExecutionTimeLimit();
    AdvSet.RepeatTask = loaded_.interval != 0;
    if (AdvSet.RepeatTask) {
        // The dialog works in whole minutes, so 90 seconds show as 1. The seconds remain in
        // loaded_ for the case that the user leaves the setting alone.
        AdvSet.MinutesInterval = static_cast<int>(loaded_.interval / 60);
        AdvSet.MinutesDuration = static_cast<int>(loaded_.duration / 60);
    }
    AdvSet.StopEndDuration = trigger->StopAtDurationEnd();
    AdvSet.UseLimit = loaded_.limit != 0;
    if (AdvSet.UseLimit) AdvSet.MinutesLimit = static_cast<int>(loaded_.limit / 60);
    laUser.SetVisible(false);
    bool accepted = true;
    switch (type) {
        case TT::ttEvent:
        case TT::ttLogon:
            // A logon trigger without a user is not offered for editing, as the page always writes
            // one user's name.
            if (type == TT::ttLogon && trigger->LogonUserId().empty()) {
                accepted = false;
                break;
            }
            if (type == TT::ttEvent) wut = trigger->Subscription();
            rgCycle.SetItemIndex(type == TT::ttEvent ? 5 : 4);
            // For these two types the start is optional, so the box shows whether one was stored.
            SetActivationEnabled(hasStart);
            loaded_.delay = trigger->Delay();
            SetDelayControls(static_cast<int>(*loaded_.delay), reDelay, udDelay, cbDelUnit);
            SetDelayEnabled(*loaded_.delay != 0);
            if (type == TT::ttLogon) {
                laUser.SetText(trigger->LogonUserId());
                laUser.SetVisible(true);
            }
            break;
        case TT::ttTime:
            rgCycle.SetItemIndex(3);
            loaded_.randomDelay = trigger->RandomDelay();
            SetDelayControls(static_cast<int>(*loaded_.randomDelay), reRandom, udRandom, cbRndUnit);
            SetRandomDelayEnabled(*loaded_.randomDelay != 0);
            break;
        case TT::ttDaily: {
            rgCycle.SetItemIndex(0);
            const int days = trigger->DaysInterval();
            // An interval of 1 is the "Every day" choice. Other values go into the number field,
            // which has a minimum of 2 and is therefore not given the 1.
            rbEveryDay.SetChecked(days == 1);
            rbSkipDays.SetChecked(days != 1);
            if (days != 1) reDays.SetValue(days);
            for (ui::Window* control : std::initializer_list<ui::Window*>{&reDays, &udDays, &laDays})
                control->SetEnabled(days > 1);
            break;
        }
        case TT::ttWeekly: {
            rgCycle.SetItemIndex(1);
            reWeeks.SetValue(trigger->WeeksInterval());
            const int days = DaysToMondayFirst(trigger->DaysOfWeek());
            for (size_t i = 0; i < 7; ++i) cbDays[i].SetChecked((days & (1 << i)) != 0);
            break;
        }
        case TT::ttMonthly:
            rgCycle.SetItemIndex(2);
            rbDayOfMonth.SetChecked(true);
            rbSpecialday.SetChecked(false);
            ccMonthDays.SetSelected(static_cast<std::uint32_t>(trigger->DaysOfMonth()));
            SetMonthBoxes(trigger->MonthsOfYear());
            break;
        case TT::ttMonthlyDow:
            rgCycle.SetItemIndex(2);
            rbSpecialday.SetChecked(true);
            rbDayOfMonth.SetChecked(false);
            // SetDefaults has enabled the list for days of the month, so this second monthly form
            // has to turn the three lists round.
            ccMonthDays.SetEnabled(false);
            ccWeekdays.SetEnabled(true);
            ccMonthStart.SetEnabled(true);
            ccMonthStart.SetSelected(static_cast<std::uint32_t>(trigger->WeeksOfMonth()));
            ccWeekdays.SetSelected(static_cast<std::uint32_t>(DaysToMondayFirst(trigger->DaysOfWeek())));
            SetMonthBoxes(trigger->MonthsOfYear());
            break;
        default:
            accepted = false;
    }
    // Taken last, after the stored end, repetition and limit have been entered, so that
    // WriteTrigger can tell the user's changes from loaded values.
    loaded_.adv = AdvSet;
    return accepted;
}

// Stores the controls in the edited trigger, in a replacement if its type has changed, or in a new
// one. Values that the user did not change are written from loaded_ or left alone, because the
// controls show them in coarser units. trgIndex_ holds the trigger's final position afterwards.
void TTaskScheduleDialog::WriteTrigger() {
    const int cycle = std::clamp(rgCycle.ItemIndex(), 0, 5);
    static constexpr TT kTypes[] = {TT::ttDaily, TT::ttWeekly, TT::ttMonthly, TT::ttTime, TT::ttLogon, TT::ttEvent};
    TT type = kTypes[cycle];
    // The monthly entry stands for two trigger types, and the button chosen on its page decides
    // between them.
    if (cycle == 2 && !rbDayOfMonth.Checked()) type = TT::ttMonthlyDow;
    TWinTaskTrigger* trigger = nullptr;
    const bool sameTrigger = trgIndex_ >= 0 && trgIndex_ < definition_->TriggerCount();
    if (!sameTrigger) {
        trigger = definition_->NewTrigger(type);
        // What was loaded does not belong to this new trigger. With an empty loaded_, the delay
        // and the start are taken from the controls.
        loaded_ = Loaded{};
    } else if (previousType_ != type) {
        // A change of the cycle is carried out by deleting the trigger and creating one of the new
        // type.
        if (definition_->DeleteTrigger(trgIndex_)) {
            trigger = definition_->NewTrigger(type);
            loaded_ = Loaded{};
        } else {
            ErrorDialog(SafeFormat(i18n::Gettext(L"Could not delete trigger (%u)"), {static_cast<unsigned>(trgIndex_)}) +
                        L"\r\n" + i18n::Gettext(L"Task: ") + taskName_);
            trigger = definition_->GetTrigger(trgIndex_);
        }
    } else {
        trigger = definition_->GetTrigger(trgIndex_);
    }
    // Looked up again, because a replaced or added trigger need not stand at the old position.
    trgIndex_ = definition_->Triggers().IndexOf(trigger);
    trigger->SetEnabled(cbEnabled.Checked());
    size_t page = kPageOfCycle[cycle];
    rtl::TDateTime start = StartOf(dpStart[page], tpStart[page]);
    switch (type) {
        case TT::ttTime: {
            const auto seconds = static_cast<std::uint32_t>(GetDelaySeconds(cbRandom.Checked(), reRandom, cbRndUnit));
            // The stored seconds win while none of the delay controls was touched. A loaded delay
            // of 1830 is shown as 30 minutes and would otherwise be saved as 1800.
            trigger->SetRandomDelay(loaded_.randomDelay && !loaded_.randomTouched ? *loaded_.randomDelay : seconds);
            break;
        }
        case TT::ttDaily:
            trigger->SetDaysInterval(static_cast<std::int16_t>(rbEveryDay.Checked() ? 1 : reDays.Value()));
            break;
        case TT::ttWeekly: {
            int days = 0;
            for (size_t i = 0; i < 7; ++i)
                if (cbDays[i].Checked()) days |= 1 << i;
            trigger->SetWeeksInterval(static_cast<std::int32_t>(reWeeks.Value()));
            // The boxes count from Monday and the scheduler from Sunday. With no day checked, 2
            // stands for Monday in the scheduler's mask.
            trigger->SetDaysOfWeek(days == 0 ? 2 : DaysToSundayFirst(days));
            break;
        }
        case TT::ttMonthly: {
            const std::uint32_t days = ccMonthDays.Selected();
            // An empty selection becomes bit 0, the first day of the month. "Last" is bit 31, so
            // the signed value passed on is negative when it is selected; the bits stay the same.
            trigger->SetDaysOfMonth(days == 0 ? 1 : static_cast<std::int32_t>(days));
            trigger->SetMonthsOfYear(GetMonthMask());
            break;
        }
        case TT::ttMonthlyDow: {
            const std::uint32_t weeks = ccMonthStart.Selected();
            trigger->SetWeeksOfMonth(weeks == 0 ? 1 : static_cast<std::int32_t>(weeks));
            // The last week has its own property besides the mask, and it is also written as
            // false, so that a flag stored earlier goes away when the user deselects "Last".
            trigger->SetRunOnLastWeekOfMonth((weeks & 16) != 0);
            const int days = DaysToSundayFirst(static_cast<int>(ccWeekdays.Selected()));
            trigger->SetDaysOfWeek(days == 0 ? 2 : days);
            trigger->SetMonthsOfYear(GetMonthMask());
            break;
        }
        default: {
            if (type == TT::ttEvent)
                trigger->SetSubscription(wut);
            else
                trigger->SetLogonUserId(laUser.Text());
            // An inactive start is stored as 0. This has to happen before the start and end are
            // compared below, which use the same variable.
            if (!cbActivate.Checked()) start = 0;
            const auto seconds = static_cast<std::uint32_t>(GetDelaySeconds(cbDelay.Checked(), reDelay, cbDelUnit));
            trigger->SetDelay(loaded_.delay && !loaded_.delayTouched ? *loaded_.delay : seconds);
        }
    }
    // A start and an end the user left as loaded keep their stored text (seconds, time zone).
    const TAdvancedSettings& was = loaded_.adv;
    // Compared by the minute, since the pickers drop the seconds. A stored 08:30:20 shows as 08:30
    // and counts as unchanged, so its seconds survive. A start of 0 never counts as kept.
    const bool startKept = loaded_.start && start >= 1 && Minutes(start) == Minutes(*loaded_.start);
    if (!startKept) trigger->SetStartTime(start);
    // The end is kept only together with the start, as a new start may lie after the old end and
    // the two have to be compared again.
    const bool endKept = startKept && was.UseEndDate && AdvSet.UseEndDate && was.EndDate == AdvSet.EndDate;
    if (!endKept && AdvSet.UseEndDate) {
        // The end has to lie after the start. If it does not, it is moved to one minute after it:
        // a start at 10:00 with an end at 09:00 the same day is stored with an end at 10:01.
        trigger->SetEndTime(start < AdvSet.EndDate ? AdvSet.EndDate : start + 1.0 / 1440);
    } else if (!endKept) {
        trigger->SetEndTime(0);
    }
    trigger->SetStopAtDurationEnd(AdvSet.StopEndDuration);
    // Spans the user left as loaded keep their stored seconds.
    const bool repeatKept = was.RepeatTask == AdvSet.RepeatTask && was.MinutesInterval == AdvSet.MinutesInterval &&
                            was.MinutesDuration == AdvSet.MinutesDuration;
    if (AdvSet.RepeatTask) {
        trigger->SetDuration(repeatKept ? loaded_.duration : static_cast<std::uint32_t>(AdvSet.MinutesDuration) * 60);
        trigger->SetInterval(repeatKept ? loaded_.interval : static_cast<std::uint32_t>(AdvSet.MinutesInterval) * 60);
    } else {
        trigger->SetDuration(0);
        trigger->SetInterval(0);
    }
    // The same rule for the run time limit: a loaded 5430 seconds shows as 90 minutes and is
    // written back exactly if left alone. With the limit switched off, 0 is stored.
    const bool limitKept = was.UseLimit == AdvSet.UseLimit && was.MinutesLimit == AdvSet.MinutesLimit;
    trigger->SetExecutionTimeLimit(
        AdvSet.UseLimit ? (limitKept ? loaded_.limit : static_cast<std::uint32_t>(AdvSet.MinutesLimit) * 60) : 0);
}
