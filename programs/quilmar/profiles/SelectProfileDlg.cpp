/*
 * Shows a modal list of profiles and turns the picked row into a profile key. The constructor lays
 * out the controls once, while Execute refills the list on each call in the order of `list`, so
 * that a row number also serves as the index into `list` when the dialog closes.
 */
#include "programs/quilmar/profiles/SelectProfileDlg.h"

#include "suite/core/ui/WinUtils.h"

namespace {

ui::FormParams SelectProfileParams() {
    ui::FormParams params;
    params.className = L"TSelectProfileDialog";
    params.caption = L"Multiple profiles found";
    params.clientWidth = 300;
    params.clientHeight = 220;
    params.border = ui::Border::Dialog;
    params.position = ui::Position::MainFormCenter;
    return params;
}

}  // namespace

TSelectProfileDialog::TSelectProfileDialog() : ui::Form(SelectProfileParams()) {
    lblSelect.Create(*this, {.bounds = {10, 8, 280, 16}, .caption = L"Select Thunderbird profile:"});
    lbProfiles.Create(*this, {.bounds = {10, 28, 280, 140}});
    btnOk.Create(*this, {.bounds = {110, 180, 85, 28}, .caption = L"OK", .modalResult = ui::mrOk, .isDefault = true});
    btnCancel.Create(*this, {.bounds = {205, 180, 85, 28}, .caption = L"Cancel", .modalResult = ui::mrCancel, .isCancel = true});
    SetDefaultButton(&btnOk);
    SetCancelButton(&btnCancel);
    lbProfiles.OnDblClick = [this] { btnOk.Click(); };
}

bool TSelectProfileDialog::Execute(POINT pos, TProfileList& list, std::wstring& profile) {
    if (pos.x < 0 || pos.y < 0)
        SetFormPosition(*this, CenterOnMainFormPos, false);
    else
        SetFormPosition(*this, pos, false);
    lbProfiles.Clear();
    for (int i = 0; i < list.Count(); ++i) lbProfiles.Add(list.Profile(i).ProfileName);
    std::wstring p = profile.empty() ? list.DefaultProfile() : profile;
    std::wstring shown = list.GetDisplayName(p);
    // Row 0 stays selected when no name matches; of several equal display names the first is
    // taken.
    int selected = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Profile(i).ProfileName == shown) {
            selected = i;
            break;
        }
    lbProfiles.SetItemIndex(selected);
    SetActiveControl(&lbProfiles);
    if (ShowModal() != ui::mrOk) return false;
    int i = lbProfiles.ItemIndex();
    // A negative index (no row selected) counts as the first row. After Cancel this line is not
    // reached, so `profile` keeps the caller's value.
    profile = list.Key(i < 0 ? 0 : i);
    return true;
}
