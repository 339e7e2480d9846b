/*
 * Edits a TAdvancedSettings in a modal dialog. The constructor builds the controls and links each
 * check box to the fields that depend on it; Execute then loads the settings, shows the form and
 * writes the controls back only on OK. Spans are stored in minutes but shown as a number and a
 * unit, so loading picks a fitting unit and saving multiplies back. The unit boxes are read by
 * item position, which ties their item order to the constants and factors used here.
 */
#include "suite/scheduling/wizard/AdvancedScheduleDlg.h"

#include "platform/i18n/Translate.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/scheduling/wizard/SchedCombo.h"

namespace {

ui::FormParams AdvancedFormParams() {
    ui::FormParams params;
    params.caption = L"Advanced Schedule Options";
    params.clientWidth = 430;
    params.clientHeight = 360;
    params.border = ui::Border::Dialog;
    params.keyPreview = true;
    params.position = ui::Position::MainFormCenter;
    return params;
}

// These values are item positions in the unit boxes, so they must follow the order in which the
// constructor lists the items. The two sets differ: position 0 means hours for a repetition but
// days for the limit.
enum { kHours = 0, kMinutes = 1 };                   // repetition units
enum { kDays = 0, kLimitHours = 1, kLimitMinutes = 2 };  // limit units

// The maximum goes in before the value, so that the value is set against the new unit's range and
// not the previous one's.
void SetRange(TRangeEdit& edit, int maximum, int position) {
    edit.SetMaxValue(maximum);
    edit.SetValue(position);
}

int ValueOf(TRangeEdit& edit) { return static_cast<int>(edit.Value()); }

// Reads the selected item, so it must run after the unit has been set.
void SetUnitHint(TRangeEdit& edit, const ui::ComboBox& unit) {
    edit.SetHint(i18n::Gettext(L"Number of ") + unit.Item(unit.ItemIndex()));
}

// A span in minutes shown as hours when it is whole hours, else as minutes.
void ShowSpan(int minutes, TRangeEdit& edit, ui::ComboBox& unit) {
    // 480 minutes is shown as 8 hours, while 90 is not a whole number of hours and stays 90
    // minutes. The maxima are one short of a day in minutes (1440) and of a week in hours (168).
    if (minutes % 60 != 0) {
        unit.SetItemIndex(kMinutes);
        SetRange(edit, 1439, minutes);
    } else {
        unit.SetItemIndex(kHours);
        SetRange(edit, 167, minutes / 60);
    }
    SetUnitHint(edit, unit);
}

// The inverse of ShowSpan: 8 with hours selected gives 480. Any selection other than minutes
// counts as hours.
int SpanOf(TRangeEdit& edit, const ui::ComboBox& unit) {
    return ValueOf(edit) * (unit.ItemIndex() == kMinutes ? 1 : 60);
}

}  // namespace

// The day is capped at the length of the target month, because 29 February 2024 would otherwise
// ask for a 29 February 2025 that does not exist. The time of day is dropped.
rtl::TDateTime OneYearOn(rtl::TDateTime date) {
    const rtl::DateParts d = rtl::DecodeDate(date);
    const int day = std::min<int>(d.day, rtl::DaysInAMonth(d.year + 1, d.month));
    return rtl::EncodeDate(d.year + 1, d.month, day);
}

TAdvancedScheduleDialog::TAdvancedScheduleDialog() : ui::Form(AdvancedFormParams()) {
    // The order of the names fixes the image indexes the buttons use below: 0 for "ok", 1 for
    // "cancel".
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel"});
    LoadDefaultZipIcons({&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    const std::vector<std::wstring> units = {_(L"hour(s)"), _(L"minute(s)")};

    cbExpire.Create(*this, {.bounds = {10, 12, 110, 19}, .caption = L"Expire:"});
    dpExpire.Create(*this, {.bounds = {125, 10, 130, 23}, .enabled = false});
    dtExpire.Create(*this, {.bounds = {260, 10, 80, 23}, .timeKind = true, .format = L"HH:mm"});
    cbExpire.OnClick = [this] {
        dpExpire.SetEnabled(cbExpire.Checked());
        dtExpire.SetEnabled(cbExpire.Checked());
    };

    cbRepeat.Create(*this, {.bounds = {10, 45, 300, 19}, .caption = L"Repeat task:"});
    laEvery.Create(*this, {.bounds = {30, 73, 120, 17}, .caption = L"Every:"});
    edInterval.Create(*this, {.bounds = {155, 70, 50, 21}, .value = 1, .minValue = 1, .maxValue = 24});
    udInterval.Create(*this, {});
    udInterval.SetAssociate(&edInterval);
    cbRepUnit.Create(*this, {.bounds = {225, 70, 110, 21}, .style = ui::ComboStyle::OwnerDrawFixed, .items = units,
                             .itemIndex = kHours});
    laDuration.Create(*this, {.bounds = {30, 99, 120, 17}, .caption = L"for a duration of:"});
    edDuration.Create(*this, {.bounds = {155, 96, 50, 21}, .value = 1, .minValue = 1, .maxValue = 24});
    udDuration.Create(*this, {});
    udDuration.SetAssociate(&edDuration);
    cbDurUnit.Create(*this, {.bounds = {225, 96, 110, 21}, .style = ui::ComboStyle::OwnerDrawFixed, .items = units,
                             .itemIndex = kHours});
    cbStopAtEnd.Create(*this, {.bounds = {30, 124, 390, 19},
                               .caption = L"Stop all running tasks at end of repetition duration"});
    cbRepeat.OnClick = [this] { UpdateRepeatControls(); };
    cbStopAtEnd.OnClick = [this] { UpdateRepeatControls(); };
    // Choosing another unit replaces the number with a starting value for that unit; it does not
    // convert it.
    cbRepUnit.OnChange = [this] { RepUnitChange(edInterval, udInterval, cbRepUnit); };
    cbDurUnit.OnChange = [this] { RepUnitChange(edDuration, udDuration, cbDurUnit); };

    // Two lines where the text is longer than the room left of the time field.
    cbLimit.Create(*this, {.bounds = {10, 150, 230, 32}, .caption = L"Stop task if it runs longer than:", .wordWrap = true});
    edLimit.Create(*this, {.bounds = {245, 154, 50, 21}, .value = 1, .minValue = 1, .maxValue = 24});
    udLimit.Create(*this, {});
    udLimit.SetAssociate(&edLimit);
    cbLimitUnit.Create(*this, {.bounds = {315, 154, 105, 21}, .style = ui::ComboStyle::OwnerDrawFixed,
                               .items = {_(L"day(s)"), _(L"hour(s)"), _(L"minute(s)")}, .itemIndex = kLimitHours});
    cbLimit.OnClick = [this] { EnableLimitControls(cbLimit.Checked()); };
    cbLimitUnit.OnChange = [this] { LimitUnitChange(); };

    cbReRun.Create(*this, {.bounds = {10, 187, 410, 19},
                           .caption = L"Run task as soon as possible after a scheduled start is missed"});
    cbPower.Create(*this, {.bounds = {10, 213, 410, 19},
                           .caption = L"Start the task only if the computer is on AC power"});
    cbOnBatteries.Create(*this, {.bounds = {30, 235, 390, 19},
                                 .caption = L"Stop if the computer switches to battery power"});
    cbWakeUp.Create(*this, {.bounds = {10, 257, 410, 19}, .caption = L"Wake the computer to run this task"});
    cbNetwork.Create(*this, {.bounds = {10, 283, 410, 19},
                             .caption = L"Start the task only if a network connection is available"});
    // The battery option depends on the power option: ticking cbPower also ticks it, clearing
    // cbPower clears and disables it.
    cbPower.OnClick = [this] {
        cbOnBatteries.SetEnabled(cbPower.Checked());
        cbOnBatteries.SetChecked(cbPower.Checked());
    };
    // These boxes are owner-drawn, so their items need a draw handler to appear. The handler keeps
    // a reference to its box, which must therefore live as long as the handler; here both belong
    // to the form.
    for (ui::ComboBox* combo : {&cbRepUnit, &cbDurUnit, &cbLimitUnit}) UseBlankPrefixedItems(*combo);

    shSeparator.Create(*this, {.bounds = {10, 310, 410, 2}});
    // The separator is an ordinary label that becomes an etched line through this static control
    // style.
    SetWindowLongW(shSeparator.Handle(), GWL_STYLE, GetWindowLongW(shSeparator.Handle(), GWL_STYLE) | SS_ETCHEDHORZ);
    OKBtn.Create(*this, {.bounds = {225, 318, 95, 34}, .caption = L"OK", .modalResult = ui::mrOk, .isDefault = true,
                         .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 0});
    CancelBtn.Create(*this, {.bounds = {325, 318, 95, 34}, .caption = L"Cancel", .modalResult = ui::mrCancel,
                             .isCancel = true, .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 1});

    dpExpire.SetDateTime(rtl::Today());
    dtExpire.SetDateTime(rtl::Today() + rtl::EncodeTime(12, 0, 0, 0));
    SetReadOnlyTabStops(*this, ScreenReaderActive);
    // The formats are applied on each showing, so a change to the settings reaches the pickers. An
    // empty time format falls back to hours and minutes, since the picker's own default would be
    // the user's long time.
    OnShow = [this] {
        dpExpire.SetFormat(PickerDateFormat);
        dtExpire.SetFormat(PickerTimeFormat.empty() ? L"HH:mm" : PickerTimeFormat);
    };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// Takes the state from cbRepeat alone; cbStopAtEnd is one of the controls it switches, not a
// condition.
void TAdvancedScheduleDialog::UpdateRepeatControls() {
    const bool on = cbRepeat.Checked();
    for (ui::Window* control : std::initializer_list<ui::Window*>{&laEvery, &edInterval, &udInterval, &cbRepUnit,
                                                                  &laDuration, &edDuration, &udDuration, &cbDurUnit,
                                                                  &cbStopAtEnd})
        control->SetEnabled(on);
}

void TAdvancedScheduleDialog::EnableLimitControls(bool on) {
    for (ui::Window* control : std::initializer_list<ui::Window*>{&edLimit, &udLimit, &cbLimitUnit})
        control->SetEnabled(on);
}

// Shared by interval and duration. Minutes start at 30 and step by 10, hours start at 1 and step
// by 1.
void TAdvancedScheduleDialog::RepUnitChange(TRangeEdit& edit, TNumUpDown& upDown, const ui::ComboBox& unit) {
    if (unit.ItemIndex() == kMinutes) {
        SetRange(edit, 1439, 30);
        upDown.Increment = 10;
    } else {
        SetRange(edit, 167, 1);
        upDown.Increment = 1;
    }
    SetUnitHint(edit, unit);
}

void TAdvancedScheduleDialog::LimitUnitChange() {
    switch (cbLimitUnit.ItemIndex()) {
        case kDays:
            SetRange(edLimit, 3650, 3);
            udLimit.Increment = 1;
            break;
        case kLimitMinutes:
            SetRange(edLimit, 1439, 30);
            udLimit.Increment = 10;
            break;
        // Covers hours and also the case of no selection.
        default:
            SetRange(edLimit, 167, 6);
            udLimit.Increment = 1;
    }
    SetUnitHint(edLimit, cbLimitUnit);
}

// Cancelling returns before the first write to adv, so the caller's settings stay as they were.
bool TAdvancedScheduleDialog::Execute(TAdvancedSettings& adv) {
    cbExpire.SetChecked(adv.UseEndDate);
    dpExpire.SetEnabled(adv.UseEndDate);
    dtExpire.SetEnabled(adv.UseEndDate);
    if (adv.UseEndDate) {
        dpExpire.SetDateTime(adv.EndDate);
        dtExpire.SetDateTime(adv.EndDate);
    } else {
        // A date is proposed even while expiry is off, so that ticking the box starts from the end
        // of the day one year ahead.
        dpExpire.SetDateTime(OneYearOn(rtl::Today()));
        dtExpire.SetDateTime(rtl::Today() + rtl::EncodeTime(23, 59, 59, 0));
    }
    cbRepeat.SetChecked(adv.RepeatTask);
    ShowSpan(adv.MinutesInterval, edInterval, cbRepUnit);
    ShowSpan(adv.MinutesDuration, edDuration, cbDurUnit);
    cbStopAtEnd.SetChecked(adv.StopEndDuration);
    UpdateRepeatControls();

    cbLimit.SetChecked(adv.UseLimit);
    cbReRun.SetChecked(adv.ReRun);
    cbPower.SetChecked(adv.PowerOnly);
    cbOnBatteries.SetEnabled(adv.PowerOnly);
    // Set after cbPower, so the stored choice has the last word over whatever cbPower's click
    // handler may do.
    cbOnBatteries.SetChecked(adv.PowerOnly && adv.StopBattery);
    cbWakeUp.SetChecked(adv.WakeUp);
    cbNetwork.SetChecked(adv.NetworkOnly);
    EnableLimitControls(adv.UseLimit);
    const int limit = adv.MinutesLimit;
    // Picks the unit for the limit: 4320 is a whole number of days and shows as 3 days, 90 shows
    // as 90 minutes, and 1500 is whole hours but not whole days and shows as 25 hours.
    if (limit % 1440 == 0 || limit >= 10080) {
        cbLimitUnit.SetItemIndex(kDays);
        SetRange(edLimit, 365, limit / 1440);
    } else if (limit % 60 != 0 && limit < 1440) {
        cbLimitUnit.SetItemIndex(kLimitMinutes);
        SetRange(edLimit, 1439, limit);
    } else {
        cbLimitUnit.SetItemIndex(kLimitHours);
        SetRange(edLimit, 167, limit / 60);
    }
    SetUnitHint(edLimit, cbLimitUnit);

    if (ShowModal() != ui::mrOk) return false;
    adv.UseEndDate = cbExpire.Checked();
    // With expiry off, EndDate keeps its previous value.
    if (adv.UseEndDate) {
        const rtl::TimeParts t = rtl::DecodeTime(dtExpire.DateTime());
        // A date-time counts days, so the time is added as a fraction of 1440 minutes: 18:00 is
        // 1080 / 1440 = 0.75. Seconds are dropped, and the proposed 23:59:59 is stored as 23:59.
        adv.EndDate = dpExpire.Date() + (t.hour * 60 + t.minute) / 1440.0;
    }
    adv.MinutesInterval = SpanOf(edInterval, cbRepUnit);
    adv.RepeatTask = cbRepeat.Checked();
    adv.MinutesDuration = SpanOf(edDuration, cbDurUnit);
    adv.StopEndDuration = cbStopAtEnd.Checked();
    // Minutes per unit, in the item order of cbLimitUnit: days, hours, minutes. The clamp keeps
    // the index inside the array, so -1 for no selection counts as days.
    const int factor[] = {1440, 60, 1};
    adv.MinutesLimit = ValueOf(edLimit) * factor[std::clamp(cbLimitUnit.ItemIndex(), 0, 2)];
    adv.UseLimit = cbLimit.Checked();
    adv.ReRun = cbReRun.Checked();
    adv.PowerOnly = cbPower.Checked();
    // Comes back false whenever PowerOnly is false, even if it went in true, because the box is
    // cleared together with cbPower.
    adv.StopBattery = cbOnBatteries.Checked();
    adv.WakeUp = cbWakeUp.Checked();
    adv.NetworkOnly = cbNetwork.Checked();
    return true;
}

// The form lives for this one call; adv carries the settings in and, on OK, out.
bool SelectAdvancedSchedule(TAdvancedSettings& adv) {
    TAdvancedScheduleDialog dialog;
    return dialog.Execute(adv);
}
