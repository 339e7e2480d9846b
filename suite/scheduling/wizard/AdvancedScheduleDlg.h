#pragma once
// The advanced settings of a schedule: expiry and repetition of its trigger, the run-time limit
// and the task's power, wake and network conditions.
#include <array>

#include "platform/runtime/datetime/DateTime.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/edits/NumberEd.h"
#include "suite/scheduling/wizard/DateTimePicker.h"

struct TAdvancedSettings {
    bool UseEndDate = false;
    bool RepeatTask = false;
    bool StopEndDuration = false;
    bool UseLimit = false;
    bool ReRun = false;
    bool PowerOnly = true;
    bool StopBattery = true;
    bool WakeUp = false;
    bool NetworkOnly = false;
    rtl::TDateTime EndDate = 0;
    int MinutesLimit = 4320;
    int MinutesInterval = 60;
    int MinutesDuration = 480;
};

// The date proposed as the end of a schedule without one: the same day one year on (29
// February becomes 28 February).
rtl::TDateTime OneYearOn(rtl::TDateTime date);

class TAdvancedScheduleDialog : public ui::Form {
public:
    TAdvancedScheduleDialog();
    // Shows `adv`; on OK the controls are written back into it.
    bool Execute(TAdvancedSettings& adv);

    ui::ImageList imlGlyphs{24};
    ui::CheckBox cbExpire;
    TDateTimePicker dpExpire, dtExpire;
    ui::CheckBox cbRepeat;
    ui::Label laEvery, laDuration;
    TRangeEdit edInterval, edDuration, edLimit;
    TNumUpDown udInterval, udDuration, udLimit;
    ui::ComboBox cbRepUnit, cbDurUnit, cbLimitUnit;
    ui::CheckBox cbStopAtEnd, cbLimit, cbReRun, cbPower, cbOnBatteries, cbWakeUp, cbNetwork;
    ui::Label shSeparator;
    TNxButton OKBtn, CancelBtn;

private:
    void UpdateRepeatControls();
    void EnableLimitControls(bool on);
    void RepUnitChange(TRangeEdit& edit, TNumUpDown& upDown, const ui::ComboBox& unit);
    void LimitUnitChange();
};

bool SelectAdvancedSchedule(TAdvancedSettings& adv);
