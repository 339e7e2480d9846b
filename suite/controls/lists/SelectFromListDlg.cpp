/*
 * Runs a modal dialog in which an item is picked from a list and, if the options allow, items are
 * added, changed, removed and reordered. The public Select and Show variants all lead to Execute,
 * which sets the flags, lays out the button column, fills the list box and waits. While the dialog
 * runs, the list box holds the working state and the handlers change it directly; Execute reads it
 * back once the dialog has closed. On Cancel the caller's list and text stay untouched.
 */
#include "suite/controls/lists/SelectFromListDlg.h"

#include <algorithm>
#include <utility>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/text/StringList.h"
#include "suite/controls/inputs/InpText.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"

namespace {

const wchar_t* const kDomain = L"dialogs-svg";
constexpr int kButtonWidth = 111;

std::wstring Tr(const wchar_t* text) { return i18n::DGettext(kDomain, text); }

ui::FormParams SelectListFormParams() {
    ui::FormParams params;
    params.caption = L"Select item from list";
    params.clientWidth = 356;
    params.clientHeight = 426;
    params.border = ui::Border::Sizeable;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = kDomain;
    return params;
}

}  // namespace

TSelectFromListDialog::TSelectFromListDialog() : ui::Form(SelectListFormParams()) {
    // Buttons refer to these icons by position, from ok at 0 to list-delete at 9, so the order
    // must match the glyph numbers in the table and the calls below.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel", L"b-up", L"b-down", L"list-edit", L"list-add", L"list-rem",
                                L"list-repl", L"list-new", L"list-delete"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    paEdit.Create(*this, {.bounds = {215, 0, 141, 426}, .align = ui::Align::Right});
    paList.Create(*this, {.bounds = {0, 0, 215, 426}, .align = ui::Align::Client});
    lbDesc.Create(paList, {.bounds = {5, 7, 205, 16}, .tabStop = true, .translate = false});
    gbxEdit.Create(paEdit, {.bounds = {10, 5, 121, 200}, .caption = L"Edit items"});
    // N_ only marks a text for the translation catalogue and leaves it as it is, so the table
    // holds the original wording.
    const struct {
        TNxButton* button;
        const wchar_t* caption;
        const wchar_t* hint;
        int glyph;
    } edits[] = {{&btnInsert, N_(L"Add"), N_(L"Add item"), 5},
                 {&btnDelete, N_(L"Remove"), N_(L"Remove selected items"), 6},
                 {&btnEdit, N_(L"Change"), N_(L"Edit item"), 7},
                 {&btnDefault, N_(L"Default"), N_(L"Reset to default values"), 8},
                 {&btnDelAll, N_(L"Remove all"), N_(L"Remove all items"), 9}};
    // The tops come out as 18, 54, 90, 126 and 162, so the last button ends at 193 inside the box
    // of 200. Layout later moves Remove all and shrinks the box to what is shown.
    int top = 18;
    for (const auto& e : edits) {
        e.button->Create(gbxEdit, {.bounds = {5, top, kButtonWidth, 31}, .hint = e.hint, .caption = e.caption,
                                   .layout = blGlyphLeft, .margin = 8, .images = &imlGlyphs, .imageIndex = e.glyph});
        top += 31 + 5;  // the layout spacing
    }
    gbxMove.Create(paEdit, {.bounds = {10, 210, 121, 62}, .caption = L"Move item"});
    UpBtn.Create(gbxMove, {.bounds = {15, 20, 36, 36}, .hint = L"Move item up", .images = &imlGlyphs, .imageIndex = 2});
    DownBtn.Create(gbxMove, {.bounds = {70, 20, 36, 36}, .hint = L"Move item down", .images = &imlGlyphs, .imageIndex = 3});
    lbHint.Create(paEdit, {.bounds = {10, 280, 128, 31}, .translate = false});
    const unsigned lb = ui::akLeft | ui::akBottom;
    btnPrompt.Create(paEdit, {.bounds = {15, 310, kButtonWidth, 36}, .anchors = lb, .caption = L"Prompt", .modalResult = ui::mrYes,
                              .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 4});
    CreateOkCancel(paEdit, OKBtn, CancelBtn, imlGlyphs, {15, 352, kButtonWidth, 31}, {15, 390, kButtonWidth, 31}, lb);
    btnInsert.OnClick = [this] { AddClick(); };
    btnEdit.OnClick = [this] { ChangeClick(); };
    btnDelete.OnClick = [this] { DeleteClick(); };
    btnDelAll.OnClick = [this] { DelAllClick(); };
    btnDefault.OnClick = [this] { DefaultClick(); };
    UpBtn.OnClick = [this] { Move(-1); };
    DownBtn.OnClick = [this] { Move(1); };
    // The hint's created height is kept because Layout uses it both to place the label and to add
    // up the form's height.
    hh = lbHint.Height();
    dist = Scale(5);
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) {
        imlGlyphs.Rescale(newDpi);
        dist = Scale(5);
    };
}

// Gives the whole button column one width, wide enough for the longest caption among the buttons
// that will be shown. FEdit must be set before the call. Whether a button is shown is worked out
// from the options, as the form is still hidden.
void TSelectFromListDialog::FitColumn(TSelectOptions options, bool hasDefault) {
    const std::pair<TNxButton*, bool> column[] = {
        {&btnInsert, FEdit}, {&btnDelete, FEdit}, {&btnEdit, FEdit}, {&btnDefault, FEdit && hasDefault},
        {&btnDelAll, FEdit && (options & soDelAll)}, {&btnPrompt, (options & soPrompt) != 0}, {&OKBtn, true},
        {&CancelBtn, true}};
    int width = Scale(kButtonWidth);
    for (const auto& [button, shown] : column)
        if (shown) width = std::max(width, button->FitWidth());
    // If a caption needs 130 where the buttons have 111, grow is 19: buttons, boxes and panel
    // widen by 19, and a client width of 356 becomes 375. The list keeps its width because the
    // form grows by as much as the panel.
    const int grow = width - OKBtn.Width();
    if (grow == 0) return;
    // Hidden buttons are resized as well, so the column stays uniform.
    for (const auto& [button, shown] : column) button->SetBounds(button->Left(), button->Top(), width, button->Height());
    for (ui::Window* w : std::initializer_list<ui::Window*>{&paEdit, &gbxEdit, &gbxMove, &lbHint})
        w->SetBounds(w->Left(), w->Top(), w->Width() + grow, w->Height());
    // The Down button shifts by the full growth to keep its distance from the right edge of its
    // box; the Up button stays at the left.
    DownBtn.SetBounds(DownBtn.Left() + grow, DownBtn.Top(), DownBtn.Width(), DownBtn.Height());
    SetClientWidth(ClientSize().cx + grow);
}

// Stacks the visible groups from the top and derives the form's height from them. FitColumn runs
// first, since the positions set here take over its widths.
void TSelectFromListDialog::Layout(TSelectOptions options, bool hasDefault) {
    FitColumn(options, hasDefault);
    btnDefault.SetVisible(hasDefault);
    // The last shown of Add, Remove, Change and Default (the form is hidden still, so the
    // buttons' own visibility cannot be asked).
    const TNxButton& last = hasDefault ? btnDefault : btnEdit;
    // At a scale of 1 and without defaults, Change ends at 90 + 31, so d is 126. With Remove all
    // placed there, d becomes 126 + 31 + 10 = 167, which is also the height of the edit box.
    int d = last.Top() + last.Height() + dist;
    if (options & soDelAll) {
        btnDelAll.SetBounds(btnDelAll.Left(), d, btnDelAll.Width(), btnDelAll.Height());
        btnDelAll.SetVisible(true);
        d += btnDelAll.Height() + 2 * dist;
    } else {
        btnDelAll.SetVisible(false);
    }
    gbxEdit.SetBounds(gbxEdit.Left(), gbxEdit.Top(), gbxEdit.Width(), d);
    // A hidden edit box takes no room, so the move box then rises to its place: top 10 instead of
    // 136 in the example with d = 126.
    const int moveTop = gbxEdit.Top() + (FEdit ? d : 0) + dist;
    gbxMove.SetBounds(gbxMove.Left(), moveTop, gbxMove.Width(), gbxMove.Height());
    const bool move = (options & soOrder) != 0;
    lbHint.SetBounds(lbHint.Left(), move ? moveTop + gbxMove.Height() + 2 * dist : moveTop, lbHint.Width(), hh);
    // Repeats the stacking above as a sum, so a change in spacing has to be made in both. With
    // editing, ordering and a hint of 31 this gives 141 + 72 + 31 + 82 = 326.
    int height = gbxEdit.Top() + (FEdit ? d : 0) + 2 * dist;
    if (move) height += gbxMove.Height() + 2 * dist;
    height += hh;
    if (options & soPrompt) height += btnPrompt.Height() + 2 * dist;
    // Room for two buttons is reserved even when Cancel is hidden. The bottom-anchored buttons
    // follow the new height.
    height += 2 * (OKBtn.Height() + 2 * dist);
    SetClientHeight(std::max(height, Scale(200)));
    Realign();
}

// Returns the modal result, so a caller can tell OK from the Prompt button's mrYes. `list` is
// replaced only with soEdit, while `text` is set for every result but mrCancel.
int TSelectFromListDialog::Execute(POINT pos, const std::wstring& titel, const std::wstring& desc,
                                   const std::wstring& hint, TSelectOptions options, int cols, TTextChange convert,
                                   const std::wstring& defaults, std::vector<std::wstring>& list, std::wstring& text,
                                   bool showCancel, TCheckEntry checkEntry) {
    SetFormPosition(*this, pos, false);
    SetCaption(titel);
    CancelBtn.SetVisible(showCancel);
    FCheckEntry = std::move(checkEntry);
    lbDesc.SetText(desc);
    lbHint.SetText(hint);
    // These flags come before Layout, which reads FEdit to decide what takes up space.
    FEdit = (options & soEdit) != 0;
    FNoConfirm = (options & soNoConfirm) != 0;
    multi_ = (options & soMulti) != 0;
    btnPrompt.SetVisible(options & soPrompt);
    gbxEdit.SetVisible(FEdit);
    gbxMove.SetVisible(options & soOrder);
    Layout(options, !defaults.empty());
    DefDelimitedText = defaults;
    // The box is created here and not in the constructor because multiple selection and columns
    // are fixed when the window is created, and they are known only from the arguments.
    if (!lbxStringList.Handle()) {
        lbxStringList.Create(paList, {.bounds = {5, 25, 205, 396},
                                      .anchors = ui::akLeft | ui::akTop | ui::akRight | ui::akBottom,
                                      .multiSelect = multi_,
                                      .columns = cols});
        lbxStringList.OnDblClick = [this] { DoubleClick(); };
    }
    // A caller's long description takes the lines it needs above the list.
    const int descHeight =
        std::max(Scale(16), static_cast<int>(ui::MeasureWrappedText(lbDesc.FontHandle(), desc, lbDesc.Width()).cy));
    lbDesc.SetBounds(lbDesc.Left(), lbDesc.Top(), lbDesc.Width(), descHeight);
    // A one-line description gives 7 + 16 + 2 = 25, the top used at creation. Longer ones push the
    // list down and shorten it, so this must follow Layout, which settles the size of paList.
    const int listTop = lbDesc.Top() + descHeight + Scale(2);
    lbxStringList.SetBounds(lbxStringList.Left(), listTop, paList.Width() - 2 * lbxStringList.Left(),
                            paList.Height() - listTop - dist);
    lbxStringList.SetHint(desc);
    for (const std::wstring& item : list) lbxStringList.Add(item);
    // An exact comparison picks the initial row; if no item equals `text`, nothing is preselected.
    for (int i = 0; i < lbxStringList.Count(); ++i)
        if (lbxStringList.Item(i) == text) lbxStringList.SetItemIndex(i);
    SetActiveControl(&lbxStringList);
    const int result = ShowModal();
    if (result == ui::mrCancel) return result;
    std::vector<std::wstring> items = Items();
    // The conversion keeps the number and order of the items, so index i still matches row i of
    // the box in the loop below.
    if (convert != tcNone)
        for (std::wstring& item : items) item = ChangeCase(item, convert);
    if (FEdit) list = items;
    // Nothing selected leaves `text` empty. Single selection returns the first selected row, and
    // multiple selection joins the rows with a bar, as in "a|c".
    text.clear();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (!lbxStringList.Selected(i)) continue;
        if (!multi_) {
            text = items[static_cast<size_t>(i)];
            break;
        }
        text += (text.empty() ? L"" : L"|") + items[static_cast<size_t>(i)];
    }
    return result;
}

std::vector<std::wstring> TSelectFromListDialog::Items() const {
    std::vector<std::wstring> items;
    for (int i = 0; i < lbxStringList.Count(); ++i) items.push_back(lbxStringList.Item(i));
    return items;
}

// Without a check function every entry passes. A rejected one is reported and dropped, and the
// list stays as it was.
bool TSelectFromListDialog::Accept(const std::wstring& entry) {
    if (!FCheckEntry || FCheckEntry(entry)) return true;
    ErrorDialogAt(GetCursorPoint(), PlainTextHint(mdtError, SafeFormat(Tr(L"Invalid entry: \"%s\""), {entry})));
    return false;
}

// With soNoConfirm the question is skipped and counts as answered with yes.
bool TSelectFromListDialog::Confirm(const std::wstring& question) {
    return FNoConfirm || ConfirmDialogAt(GetCursorPoint(), PlainTextHint(mdtConfirm, question), mbYes, dmActiveForm);
}

void TSelectFromListDialog::AddClick() {
    std::wstring text;
    if (!InputLine(GetScreenBottomLeftOffset(btnInsert, POINT{-100, 10}), Tr(L"Add item"), lbDesc.Text(), text)) return;
    if (!Accept(text)) return;
    const int index = lbxStringList.Add(text);
    lbxStringList.SetItemIndex(index);
}

namespace {

// A Windows list box has no message for changing a row's text, so the row is deleted and inserted
// again at the same index. This also works for the last row, where the insertion appends. Deleting
// loses the selection, so it is set again.
void ReplaceItem(ui::ListBox& list, int index, const std::wstring& text) {
    SendMessageW(list.Handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageW(list.Handle(), LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
    list.SetItemIndex(index);
}

}  // namespace

void TSelectFromListDialog::ChangeClick() {
    const int index = lbxStringList.ItemIndex();
    if (index < 0) return;
    std::wstring text = lbxStringList.Item(index);
    if (!InputLine(GetScreenBottomLeftOffset(btnEdit, POINT{-100, 10}), Tr(L"Edit item"), lbDesc.Text(), text)) return;
    if (Accept(text)) ReplaceItem(lbxStringList, index, text);
}

// A double-click confirms the dialog when the list is read-only and edits the row otherwise.
void TSelectFromListDialog::DoubleClick() {
    if (!FEdit) {
        SetModalResult(ui::mrOk);
        return;
    }
    const int index = lbxStringList.ItemIndex();
    if (index < 0) return;
    std::wstring text = lbxStringList.Item(index);
    if (!InputLine(GetCursorPointOffset(POINT{-20, 20}), Tr(L"Edit item"), lbDesc.Text(), text)) return;
    // Validated like Add and Change.
    if (Accept(text)) ReplaceItem(lbxStringList, index, text);
}

void TSelectFromListDialog::DeleteClick() {
    if (multi_) {
        // LB_GETSELCOUNT gives 0 without a selection and a negative value on error; neither should
        // raise the question.
        if (SendMessageW(lbxStringList.Handle(), LB_GETSELCOUNT, 0, 0) <= 0) return;
        if (!Confirm(Tr(L"Remove all selected items?"))) return;
        // Counting down keeps the indexes of rows still to be checked valid after each deletion.
        for (int i = lbxStringList.Count(); i-- > 0;)
            if (lbxStringList.Selected(i)) SendMessageW(lbxStringList.Handle(), LB_DELETESTRING, static_cast<WPARAM>(i), 0);
        return;
    }
    const int index = lbxStringList.ItemIndex();
    if (index < 0) return;
    if (!Confirm(SafeFormat(Tr(L"Remove item: \"%s\"?"), {lbxStringList.Item(index)}))) return;
    SendMessageW(lbxStringList.Handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    const int count = lbxStringList.Count();
    // The row that moved up becomes current, or the new last one: removing row 2 of 3 selects row
    // 1. An empty list has no row to select.
    if (count > 0) lbxStringList.SetItemIndex(std::min(index, count - 1));
}

void TSelectFromListDialog::DelAllClick() {
    if (Confirm(Tr(L"Clear whole list") + L"?")) lbxStringList.Clear();
}

void TSelectFromListDialog::DefaultClick() {
    if (!Confirm(Tr(L"Reset to default values") + L"?")) return;
    lbxStringList.Clear();
    // The defaults are comma-separated with double quotes as the quote character. They go into the
    // list without passing Accept.
    for (const std::wstring& item : rtl::SplitDelimited(DefDelimitedText, L',', L'"')) lbxStringList.Add(item);
}

// Swaps the current row with its neighbour, where delta is -1 for up and 1 for down. The test for
// a negative index is needed on its own: without a current row, -1 + 1 would give the valid row 0.
void TSelectFromListDialog::Move(int delta) {
    const int index = lbxStringList.ItemIndex();
    const int other = index + delta;
    if (index < 0 || other < 0 || other >= lbxStringList.Count()) return;
    // Both texts are copied first because each replacement deletes a row. For a, b moved down from
    // row 0, the rows become a, a and then b, a.
    const std::wstring a = lbxStringList.Item(index), b = lbxStringList.Item(other);
    ReplaceItem(lbxStringList, other, a);
    ReplaceItem(lbxStringList, index, b);
    // The last replacement selected the old row, so the selection is moved on to follow the item.
    lbxStringList.SetItemIndex(other);
}

bool TSelectFromListDialog::Select(POINT pos, const std::wstring& titel, const std::wstring& desc,
                                   const std::wstring& hint, TSelectOptions options, int cols, TTextChange convert,
                                   const std::wstring& defaults, std::vector<std::wstring>& list, std::wstring& text,
                                   bool showCancel, TCheckEntry checkEntry) {
    // Any result but mrCancel counts as success, including mrYes from the Prompt button.
    return Execute(pos, titel, desc, hint, options, cols, convert, defaults, list, text, showCancel,
                   std::move(checkEntry)) != ui::mrCancel;
}

bool TSelectFromListDialog::Select(POINT pos, const std::wstring& titel, const std::wstring& desc,
                                   const std::wstring& hint, int cols, TTextChange convert,
                                   const std::wstring& defaults, std::wstring& listText, wchar_t delimiter,
                                   wchar_t quote) {
    std::vector<std::wstring> list = rtl::SplitDelimited(listText, delimiter, quote);
    const auto byText = [](const std::wstring& a, const std::wstring& b) { return rtl::CompareText(a, b) < 0; };
    std::sort(list.begin(), list.end(), byText);
    // std::unique drops only neighbouring duplicates, so the list has to be sorted first: "b,a,b"
    // becomes "a,b".
    list.erase(std::unique(list.begin(), list.end(), [](const auto& a, const auto& b) { return rtl::SameText(a, b); }),
               list.end());
    std::wstring text;
    // Options of 0 leave out soEdit, so the dialog cannot change the list.
    const bool ok = Select(pos, titel, desc, hint, 0, cols, convert, defaults, list, text, true, nullptr);
    std::sort(list.begin(), list.end(), byText);
    // Written back whatever the outcome, so even after Cancel `listText` is sorted and free of
    // duplicates.
    listText = rtl::JoinDelimited(list, delimiter, quote);
    return ok;
}

// Passes the modal result through, so a caller that asks for the Prompt button can recognise its
// mrYes.
int TSelectFromListDialog::Select(POINT pos, const std::wstring& titel, const std::wstring& desc,
                                  const std::wstring& hint, bool prompt, std::vector<std::wstring>& list,
                                  std::wstring& text) {
    return Execute(pos, titel, desc, hint, prompt ? TSelectOptions{soPrompt} : TSelectOptions{0}, 1, tcNone, L"", list, text, true, nullptr);
}

// Displays the list without a Cancel button and discards the selection; as soEdit is not set,
// `list` stays unchanged.
void TSelectFromListDialog::Show(POINT pos, const std::wstring& titel, const std::wstring& desc,
                                 const std::wstring& hint, int cols, std::vector<std::wstring>& list) {
    std::wstring text;
    Execute(pos, titel, desc, hint, 0, cols, tcNone, L"", list, text, false, nullptr);
}

bool SelectFromList(POINT pos, const std::wstring& titel, const std::wstring& desc, const std::wstring& hint,
                    TSelectOptions options, int cols, TTextChange convert, const std::wstring& defaults,
                    std::vector<std::wstring>& list, std::wstring& text) {
    // A fresh dialog for each call, so the list box is created with this call's selection mode and
    // columns.
    TSelectFromListDialog dialog;
    return dialog.Select(pos, titel, desc, hint, options, cols, convert, defaults, list, text, true, nullptr);
}
