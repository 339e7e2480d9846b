/*
 * Lets the user reorder, edit and remove the entries of a caller's list in a modal dialog, working
 * on a copy that is written back on OK. Execute copies the list into entries_; the button handlers
 * change that vector and then rebuild the list box from it through Fill, so row i of the box and
 * entries_[i] stay the same entry. The selection lives in the list box alone, so handlers read it
 * before Fill and set it again afterwards. Cancel leaves the caller's list and index as they were.
 */
#include "suite/controls/lists/EditHistListDlg.h"

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "suite/controls/inputs/InpText.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"

namespace {

const wchar_t* const kDomain = L"dialogs-svg";

ui::FormParams HistListFormParams() {
    ui::FormParams params;
    params.caption = L"Edit list entries";
    params.clientWidth = 342;
    params.clientHeight = 276;
    params.border = ui::Border::ToolWindow;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = kDomain;
    return params;
}

}  // namespace

TEditHistListDialog::TEditHistListDialog() : ui::Form(HistListFormParams()) {
    // The order of the names fixes the image indexes used below: b-up is 2, b-down 3, list-repl 4
    // and list-rem 5. Inserting a name in the middle would shift the glyphs of the buttons.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel", L"b-up", L"b-down", L"list-repl", L"list-rem"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    const unsigned rt = ui::akRight | ui::akTop, rb = ui::akRight | ui::akBottom;
    lbDesc.Create(*this, {.bounds = {5, 7, 201, 16}, .translate = false});
    lbxStringList.Create(*this, {.bounds = {5, 25, 201, 246}, .anchors = ui::akLeft | ui::akTop | ui::akRight | ui::akBottom,
                                 .multiSelect = true});
    btnEdit.Create(*this, {.bounds = {215, 25, 117, 36}, .anchors = rt, .hint = L"Edit item", .caption = L"Edit",
                           .layout = blGlyphLeft, .margin = 8, .images = &imlGlyphs, .imageIndex = 4});
    btnDelete.Create(*this, {.bounds = {215, 65, 117, 36}, .anchors = rt, .hint = L"Remove item", .caption = L"Remove",
                             .layout = blGlyphLeft, .margin = 8, .images = &imlGlyphs, .imageIndex = 5});
    gbxMove.Create(*this, {.bounds = {215, 105, 117, 62}, .anchors = rt, .caption = L"Move entry"});
    UpBtn.Create(gbxMove, {.bounds = {12, 20, 36, 36}, .hint = L"Move item up", .images = &imlGlyphs, .imageIndex = 2});
    DownBtn.Create(gbxMove, {.bounds = {68, 20, 36, 36}, .hint = L"Move item down", .images = &imlGlyphs, .imageIndex = 3});
    CreateOkCancel(*this, OKBtn, CancelBtn, imlGlyphs, {215, 200, 117, 31}, {215, 240, 117, 31}, rb);
    btnEdit.OnClick = [this] { EditClick(); };
    btnDelete.OnClick = [this] { DeleteClick(); };
    UpBtn.OnClick = [this] { Move(true); };
    DownBtn.OnClick = [this] { Move(false); };
    // The list's width as created is the lower bound for Execute, and a third of the monitor's
    // width is the upper one.
    MinWidth = lbxStringList.Width();
    MONITORINFO mi{};
    // GetMonitorInfoW fails unless cbSize is set before the call.
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &mi);
    MaxWidth = (mi.rcMonitor.right - mi.rcMonitor.left) / 3;
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// Clearing the box drops its selection and caret, so callers that need either must restore it
// after this call. A negative `current` leaves the caret alone.
void TEditHistListDialog::Fill(int current) {
    lbxStringList.Clear();
    for (const TListEntry& e : entries_) lbxStringList.Add(e.text);
    if (current >= 0) SendMessageW(lbxStringList.Handle(), LB_SETCARETINDEX, static_cast<WPARAM>(current), FALSE);
}

std::vector<bool> TEditHistListDialog::Selection() const {
    std::vector<bool> selected(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) selected[i] = lbxStringList.Selected(static_cast<int>(i));
    return selected;
}

void TEditHistListDialog::Select(const std::vector<bool>& selected, int current) {
    // With -1 as the item, LB_SETSEL changes all rows, so no older selection mixes with the flags
    // set next.
    SendMessageW(lbxStringList.Handle(), LB_SETSEL, FALSE, -1);
    for (size_t i = 0; i < selected.size(); ++i)
        if (selected[i]) SendMessageW(lbxStringList.Handle(), LB_SETSEL, TRUE, static_cast<LPARAM>(i));
    if (current >= 0) SendMessageW(lbxStringList.Handle(), LB_SETCARETINDEX, static_cast<WPARAM>(current), FALSE);
}

void TEditHistListDialog::EditClick() {
    const int index = lbxStringList.ItemIndex();
    if (index < 0 || index >= static_cast<int>(entries_.size())) return;
    std::wstring text = entries_[static_cast<size_t>(index)].text;
    if (!InputTextWithHistory(GetScreenBottomRight(btnEdit), i18n::DGettext(kDomain, L"Edit item"), lbDesc.Text(), false,
                              L"", nullptr, false, text))
        return;
    // The entry's own row is skipped, so confirming an unchanged text is not reported as a
    // duplicate. On a clash the entry keeps its old text.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (static_cast<int>(i) != index && rtl::SameText(entries_[i].text, text)) {
            ErrorDialogAt(GetScreenTopLeft(btnEdit),
                          PlainTextHint(mdtError, SafeFormat(i18n::DGettext(kDomain, L"Item \"%s\" already exists!"), {text})));
            return;
        }
    }
    // Only the text changes; the object stays attached to the entry.
    entries_[static_cast<size_t>(index)].text = text;
    Fill(index);
    lbxStringList.SetItemIndex(index);
}

void TEditHistListDialog::DeleteClick() {
    const std::vector<bool> selected = Selection();
    if (std::find(selected.begin(), selected.end(), true) == selected.end()) return;
    // Read before Fill, which empties the box and with it the caret position.
    const int current = static_cast<int>(SendMessageW(lbxStringList.Handle(), LB_GETCARETINDEX, 0, 0));
    // Going from the end keeps the flags in step with the entries not yet visited. With A, B, C,
    // D, where B and D are selected and the caret is on row 3, D goes first and then B; row min(3,
    // 1) = 1, now C, becomes the current one.
    for (size_t i = entries_.size(); i-- > 0;) {
        if (!selected[i]) continue;
        deleted_.push_back(entries_[i]);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    Fill(-1);
    if (entries_.empty()) return;
    const int next = std::min(current, static_cast<int>(entries_.size()) - 1);
    lbxStringList.SetItemIndex(std::max(next, 0));
}

void TEditHistListDialog::Move(bool up) {
    std::vector<bool> selected = Selection();
    if (std::find(selected.begin(), selected.end(), true) == selected.end()) return;
    if (up)
        MoveSelectedUp(entries_, selected);
    else
        MoveSelectedDown(entries_, selected);
    // The move has shifted the flags together with the entries, so they fit the rebuilt rows. At
    // least one flag is set here, so the search below finds a row.
    Fill(-1);
    const auto first = std::find(selected.begin(), selected.end(), true);
    Select(selected, static_cast<int>(first - selected.begin()));
}

bool TEditHistListDialog::Execute(POINT pos, const std::wstring& titel, const std::wstring& desc, TObjectList& list,
                                  bool allowDelete, bool allowEdit, int& index) {
    SetFormPosition(*this, pos, false);
    if (!titel.empty()) SetCaption(titel);
    lbDesc.SetText(desc);
    entries_ = EntriesOf(list);
    deleted_.clear();
    btnDelete.SetVisible(allowDelete);
    btnEdit.SetVisible(allowEdit);
    Fill(-1);
    std::vector<std::wstring> texts;
    for (const TListEntry& e : entries_) texts.push_back(e.text);
    // std::clamp needs a lower bound no greater than the upper one, hence the inner max on narrow
    // monitors. With bounds of 201 and 640, texts 900 pixels wide give 640.
    ListWidth = std::clamp(GetMaxStringsWidth(texts, lbxStringList.FontHandle()), MinWidth, std::max(MinWidth, MaxWidth));
    std::wstring preselected;
    const bool hasPreselection = index >= 0 && index < static_cast<int>(entries_.size());
    if (hasPreselection) {
        preselected = entries_[static_cast<size_t>(index)].text;
        lbxStringList.SetItemIndex(index);
    }
    // The list is anchored to both sides, so it widens with the form. A client width of 342, a
    // list of 201 and a ListWidth of 300 give 342 + 10 + 99 = 451.
    SetClientWidth(ClientSize().cx + 2 * lbxStringList.Left() + ListWidth - lbxStringList.Width());
    SetActiveControl(&lbxStringList);
    if (ShowModal() != ui::mrOk) return false;
    // The removed entries' objects go with their last owner once the caller's list is replaced.
    deleted_.clear();
    AssignEntries(list, entries_);
    // Without editing no text can change, so the preselected entry is found again by its text
    // after moves and removals. With neither editing nor a preselection, the caller's index is not
    // touched.
    if (allowEdit) {
        index = lbxStringList.ItemIndex();
    } else if (hasPreselection) {
        index = -1;
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].text == preselected) index = static_cast<int>(i);
    }
    return true;
}

bool EditHistoryList(POINT pos, const std::wstring& titel, const std::wstring& desc, TObjectList& list,
                     bool allowDelete, bool allowEdit, int& index) {
    TEditHistListDialog dialog;
    return dialog.Execute(pos, titel, desc, list, allowDelete, allowEdit, index);
}

bool PruneHistoryList(POINT pos, const std::wstring& titel, const std::wstring& desc, TObjectList& list) {
    // No preselection and no editing, so Execute never writes to this index.
    int index = -1;
    return EditHistoryList(pos, titel, desc, list, true, false, index);
}
