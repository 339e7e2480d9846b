/*
 * Builds a modal dialog on the stack, prefilled with the caller's name, and reads the edit back
 * once it closes. Enter and Escape work through the default and cancel buttons, and the edit has
 * the focus at the start.
 */
#include "suite/controls/FolderNameQuery.h"

#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "suite/core/WinUtils.h"

namespace {

ui::FormParams QueryFormParams(const std::wstring& caption) {
    ui::FormParams params;
    params.caption = caption;
    params.clientWidth = 360;
    params.clientHeight = 96;
    params.border = ui::Border::Dialog;
    params.textDomain = L"dialogs-svg";
    return params;
}

}  // namespace

bool QueryFolderName(const std::wstring& caption, const std::wstring& prompt, std::wstring& name) {
    ui::Form form(QueryFormParams(caption));
    // The prompt is shown as passed in, without a translation lookup.
    ui::Label label(form, {.bounds = {10, 10, 340, 16}, .caption = prompt, .wordWrap = false, .translate = false});
    ui::Edit edit(form, {.bounds = {10, 30, 340, 22}, .text = name});
    ui::Button ok(form, {.bounds = {194, 62, 75, 25}, .caption = L"OK", .modalResult = ui::mrOk, .isDefault = true});
    ui::Button cancel(form, {.bounds = {275, 62, 75, 25}, .caption = L"Cancel", .modalResult = ui::mrCancel,
                             .isCancel = true});
    form.SetDefaultButton(&ok);
    form.SetCancelButton(&cancel);
    form.SetActiveControl(&edit);
    SetFormPosition(form, CenterOnMainFormPos, false);
    if (form.ShowModal() != ui::mrOk) return false;
    // Cancel leaves the caller's name untouched, but OK on an empty edit overwrites it with an
    // empty string and returns false.
    name = edit.Text();
    return !name.empty();
}
