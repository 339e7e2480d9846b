/*
 * Builds a fixed modal window that turns a TMonFilter into readable captions and rows.
 * ShowFilterDialog makes the form on the stack and calls Execute, which has to fill the controls
 * before ShowModal because nothing refreshes them later. The rules reach the lists by two routes:
 * Items takes the texts out of a TMatchList, while SplitFilterText cuts one string at its bars.
 * Both give a plain vector, which Fill puts into a list box. No control writes back to the filter.
 */
#include "programs/wardel/ShowFilterDialog.h"

#include "platform/i18n/Translate.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/core/ui/WinUtils.h"

namespace {

ui::FormParams FilterFormParams() {
    ui::FormParams params;
    params.className = L"TShowFilterDialog";
    params.caption = L"Selection for subdirectories and files";
    params.clientWidth = 520;
    params.clientHeight = 420;
    params.position = ui::Position::ScreenCenter;
    return params;
}

void Fill(ui::ListBox& list, const std::vector<std::wstring>& items) {
    list.Clear();
    for (const auto& item : items) list.Add(item);
}

std::vector<std::wstring> Items(const TMatchList& list) {
    std::vector<std::wstring> items;
    for (const auto& item : list.Items()) items.push_back(item.text);
    return items;
}

class TShowFilterDialog final : public ui::Form {
public:
    TShowFilterDialog() : ui::Form(FilterFormParams()) {
        laDirs.Create(*this, {.bounds = {10, 8, 500, 18}, .caption = L"Monitor all subdirectories"});
        // Labels created with translation off get their text in Execute, already passed through
        // _().
        laSubDirs.Create(*this, {.bounds = {20, 30, 240, 18}, .translate = false});
        lbSubDirs.Create(*this, {.bounds = {20, 50, 235, 110}});
        laDirFilt.Create(*this, {.bounds = {270, 30, 240, 18}, .translate = false});
        lbDirFilt.Create(*this, {.bounds = {270, 50, 235, 110}});
        laFiles.Create(*this, {.bounds = {10, 172, 500, 18}, .caption = L"Monitor all files"});
        laFileFilt.Create(*this, {.bounds = {20, 194, 240, 18}, .caption = L"File filter"});
        lbFileFilt.Create(*this, {.bounds = {20, 214, 235, 130}});
        laFileExt.Create(*this, {.bounds = {270, 194, 240, 18}, .translate = false});
        lbFileExt.Create(*this, {.bounds = {270, 214, 235, 130}, .columns = 5});
        laRegular.Create(*this, {.bounds = {20, 350, 300, 18}, .visible = false, .caption = L"Use filter as regular expression"});
        btClose.Create(*this, {.bounds = {420, 380, 90, 28}, .caption = L"Close", .modalResult = ui::mrCancel,
                               .isDefault = true, .isCancel = true});
        SetCancelButton(&btClose);
    }

    void Execute(TMonFilter& mf) {
        // One flag words both captions, so the folder list and the filter conditions read as
        // included or excluded together.
        laSubDirs.SetText(mf.IncludeSubDirs ? _(L"included in this list") : _(L"not included in this list"));
        laDirFilt.SetText(mf.IncludeSubDirs ? _(L"matching these filter conditions") : _(L"not matching these filter conditions"));
        Fill(lbSubDirs, Items(mf.SubDirList));
        Fill(lbDirFilt, SplitFilterText(mf.SubDirFilter.Filter()));
        laFileExt.SetText(mf.IncludeExts ? _(L"matching these file types") : _(L"not matching these file types"));
        Fill(lbFileExt, Items(mf.ExtList));
        laRegular.SetVisible(mf.FileFilter.Regular());
        std::vector<std::wstring> files;
        // With the filter off the list holds a single row; otherwise a heading row precedes the
        // masks. Include mode with "*.doc|*.txt" gives "only :", "*.doc" and "*.txt" before
        // translation, the colon taking the place of %s.
        if (mf.FileFilter.Mode() == fmOff) {
            files.push_back(_(L"All files"));
        } else {
            files.push_back(SafeFormat(mf.FileFilter.Mode() == fmInclude ? _(L"only %s") : _(L"all except %s"), {L":"}));
            for (auto& mask : SplitFilterText(mf.FileFilter.Filter())) files.push_back(std::move(mask));
        }
        Fill(lbFileFilt, files);
        ShowModal();
    }

private:
    ui::Label laDirs, laSubDirs, laDirFilt, laFiles, laFileFilt, laFileExt, laRegular;
    ui::ListBox lbSubDirs, lbDirFilt, lbFileFilt, lbFileExt;
    ui::Button btClose;
};

}  // namespace

std::vector<std::wstring> SplitFilterText(const std::wstring& text) {
    std::vector<std::wstring> parts;
    // Without this exit the loop would store one empty part for an empty text, a blank row in the
    // list.
    if (text.empty()) return parts;
    // "a|b" has its bar at 1: "a" is stored, the search restarts at 2, finds no bar and stores the
    // rest, "b". Empty parts are kept, so "a|" gives "a" and "".
    for (std::size_t start = 0;;) {
        std::size_t bar = text.find(L'|', start);
        parts.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos) break;
        start = bar + 1;
    }
    return parts;
}

void ShowFilterDialog(TMonFilter& filter) {
    TShowFilterDialog dialog;
    dialog.Execute(filter);
}
