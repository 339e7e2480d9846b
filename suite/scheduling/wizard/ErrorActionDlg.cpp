/*
 * Lets the user choose, in a modal dialog, the errors that suppress a follow-up action. Each check
 * box stands for one bit of a mask: Execute spreads the mask over the boxes, shows the form and
 * gathers a new mask on OK. The position in cbErr is the bit number, so the texts, the boxes and
 * the stored masks all depend on the same order.
 */
#include "suite/scheduling/wizard/ErrorActionDlg.h"

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

namespace {

ui::FormParams ErrorActionFormParams() {
    ui::FormParams params;
    params.caption = L"Subsequent action";
    params.clientWidth = 300;
    params.clientHeight = 190;
    params.border = ui::Border::Dialog;
    params.position = ui::Position::Designed;
    return params;
}

// One text for each box of cbErr, in bit order. Moving an entry would change the meaning of masks
// already stored.
const wchar_t* const kErrorTexts[] = {N_(L"Task file not found"), N_(L"Destination not accessible"),
                                      N_(L"Source directory not found"), N_(L"Invalid task configuration"),
                                      N_(L"Other errors during backup")};

}  // namespace

TErrorActionDialog::TErrorActionDialog() : ui::Form(ErrorActionFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel"});
    LoadDefaultZipIcons({&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    gbSettings.Create(*this, {.bounds = {8, 5, 284, 137}});
    // Rows are 22 pixels apart: the fifth box starts at 20 + 4 * 22 = 108 and ends at 127, inside
    // the group's height of 137.
    for (size_t i = 0; i < cbErr.size(); ++i)
        cbErr[i].Create(gbSettings, {.bounds = {12, 20 + static_cast<int>(i) * 22, 260, 19}, .caption = kErrorTexts[i]});
    OKBtn.Create(*this, {.bounds = {95, 148, 95, 34}, .caption = L"OK", .modalResult = ui::mrOk, .isDefault = true,
                         .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 0});
    CancelBtn.Create(*this, {.bounds = {195, 148, 97, 34}, .caption = L"Cancel", .modalResult = ui::mrCancel,
                             .isCancel = true, .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 1});
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

bool TErrorActionDialog::Execute(POINT pos, const std::wstring& subAction, int& checkMask) {
    SetFormPosition(*this, pos, false);
    gbSettings.SetText(SafeFormat(i18n::Gettext(L"No %s on these errors"), {subAction}));
    // Box i shows bit i: a mask of 5 (1 + 4) ticks the first and third boxes.
    for (size_t i = 0; i < cbErr.size(); ++i) cbErr[i].SetChecked((checkMask & (1 << i)) != 0);
    if (ShowModal() != ui::mrOk) return false;
    // Built from zero, so bits of the old mask that have no box are dropped on OK. On cancel
    // checkMask is left untouched.
    int mask = 0;
    for (size_t i = 0; i < cbErr.size(); ++i)
        if (cbErr[i].Checked()) mask |= 1 << i;
    checkMask = mask;
    return true;
}

// checkMask is both the initial selection and the result; the form exists only for this call.
bool SelectErrorActions(POINT pos, const std::wstring& subAction, int& checkMask) {
    TErrorActionDialog dialog;
    return dialog.Execute(pos, subAction, checkMask);
}
