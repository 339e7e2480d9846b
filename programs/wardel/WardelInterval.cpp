// The backup interval controls of the main window: "Automatic backup every", the number with its
// up/down button and the unit, set from the stored seconds and read back as seconds.
#include <windows.h>

#include "platform/i18n/Translate.h"
#include "programs/wardel/WardelMain.h"
#include "suite/scheduling/wizard/SchedCombo.h"

namespace {

enum TIntervalUnit { iuSeconds = 0, iuMinutes = 1, iuHours = 2 };

constexpr int kUnitSeconds[] = {1, 60, 3600};

// A unit's range, step and the value it starts with when chosen.
struct TUnitPreset {
    int minValue, maxValue, increment, value;
};
constexpr TUnitPreset kPresets[] = {{5, 295, 5, 30}, {1, 360, 1, 10}, {1, 12, 1, 1}};

}  // namespace

void TfrmWardel::CreateIntervalControls(int top) {
    cbPeriodic.Create(*this, {.bounds = {8, top, 170, 22}, .caption = _(L"Automatic backup every"), .checked = true});
    reInterval.Create(*this, {.bounds = {180, top, 44, 22}, .minValue = 1, .maxValue = 360});
    udInterval.Create(*this, {.bounds = {224, top, 16, 22}});
    udInterval.SetAssociate(&reInterval);
    cbIntUnit.Create(*this, {.bounds = {244, top, 96, 22},
                             .style = ui::ComboStyle::OwnerDrawFixed,
                             .items = {_(L"seconds"), _(L"minute(s)"), _(L"hour(s)")},
                             .itemIndex = iuMinutes});
    UseBlankPrefixedItems(cbIntUnit);
    cbPeriodic.OnClick = [this] {
        BuInterval = GetIntervalSeconds();
        UpdateIntervalControls();
    };
    cbIntUnit.OnChange = [this] { cbIntUnitCloseUp(); };
}

// The stored interval shown in the controls: long intervals are cut to whole hours or minutes,
// the unit is the largest that divides it; nothing stored above 0 means "on demand".
void TfrmWardel::SetIntervalControls(int seconds) {
    cbPeriodic.SetChecked(seconds > 0);
    TIntervalUnit unit = iuMinutes;
    int value = kPresets[iuMinutes].value;
    if (seconds >= 1) {
        if (seconds > 7199)
            seconds -= seconds % 3600;
        else if (seconds > 299)
            seconds -= seconds % 60;
        unit = seconds % 3600 == 0 ? iuHours : seconds % 60 != 0 ? iuSeconds : iuMinutes;
        value = seconds / kUnitSeconds[unit];
    }
    SetIntervalUnit(unit, value);
    UpdateIntervalControls();
}

void TfrmWardel::SetIntervalUnit(int unit, int value) {
    const TUnitPreset& preset = kPresets[unit];
    cbIntUnit.SetItemIndex(unit);
    reInterval.SetMinValue(preset.minValue);
    reInterval.SetMaxValue(preset.maxValue);
    udInterval.Increment = preset.increment;
    reInterval.SetValue(value);
    reInterval.SetHint(_(L"Number of ") + cbIntUnit.Item(unit));
}

int TfrmWardel::GetIntervalSeconds() {
    if (!cbPeriodic.Checked()) return -1;
    const int unit = cbIntUnit.ItemIndex();
    return static_cast<int>(reInterval.Value()) * kUnitSeconds[unit >= iuSeconds && unit <= iuHours ? unit : iuMinutes];
}

void TfrmWardel::UpdateIntervalControls() {
    const bool periodic = cbPeriodic.Checked();
    reInterval.SetEnabled(periodic);
    udInterval.SetEnabled(periodic);
    cbIntUnit.SetEnabled(periodic);
}

void TfrmWardel::cbIntUnitCloseUp() {
    const int unit = cbIntUnit.ItemIndex();
    if (unit >= iuSeconds && unit <= iuHours) SetIntervalUnit(unit, kPresets[unit].value);
}
