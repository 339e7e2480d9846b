/*
 * Runs the modal form that edits a TTextFilter of the caller. ExecuteFilterDialog builds the form,
 * loads the text history from the stored file and section, passes the filter to Execute and saves
 * the history afterwards. While the form is open, the click handlers keep the mode buttons, the
 * regular expression box, the OR/AND group and the text in step; a leading "+" in the text stands
 * for AND. The filter is written only in FormCloseQuery, which runs before the form closes and can
 * therefore keep it open when the text is refused.
 */
#include "programs/hendra/dialogs/FilterDlg.h"

#include <vector>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/text/TextCase.h"
#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/lists/SelectFromListDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/history/ListUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

namespace {

// One value for the whole process, empty until SetFilterDialogIni sets it. As a static inside a
// function it is made on the first call, so the start order of other static objects does not
// matter.
std::wstring& StoredIniName() {
    static std::wstring name;
    return name;
}

std::wstring& StoredSection() {
    static std::wstring section;
    return section;
}

ui::FormParams FilterFormParams() {
    ui::FormParams params;
    params.caption = L"Text filter dialog";
    params.clientWidth = 400;
    params.clientHeight = 262;
    params.border = ui::Border::Dialog;
    params.keyPreview = true;
    // Execute places the form itself with SetFormPosition, so no automatic centring is asked for
    // here.
    params.position = ui::Position::Designed;
    params.textDomain = L"dialogs-svg";
    return params;
}

// The combo box of the filter text, which also reports when an entry of its history is picked.
class FilterCombo : public ui::ComboBox {
public:
    std::function<void()> OnPick;

protected:
    // CBN_SELENDOK comes when the user accepts an entry of the list. The message still goes on to
    // the base class, so the combo box's own handling is kept.
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (msg == WM_COMMAND && HIWORD(wp) == CBN_SELENDOK && OnPick) OnPick();
        return ui::ComboBox::HandleReflected(msg, wp, lp, result);
    }
};

// "a|b||c" -> "a", "b", "", "c"; an empty text gives one empty entry.
std::vector<std::wstring> SplitMasks(const std::wstring& text) {
    std::vector<std::wstring> list;
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find(L'|', start);
        list.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos) return list;
        // For "a|" the start becomes 2, the length of the text. That is still a valid place for
        // substr and gives an empty last entry, so n bars always make n + 1 entries.
        start = bar + 1;
    }
}

// The calls go in the order LoadFromIni, Execute, SaveToIni: Execute puts the filter's text on top
// of the loaded history, and SaveToIni uses the file and section that LoadFromIni kept.
class TFilterDialog : public ui::Form {
public:
    TFilterDialog();

    void LoadFromIni(const std::wstring& IniName, const std::wstring& IniSection);
    // Writes the history keys only; the section's other keys (the filter's own) stay.
    void SaveToIni();
    bool Execute(POINT APos, const std::wstring& Titel, const std::wstring& Desc, bool ShowRegular, bool ShowListBtn,
                 TTextFilter& AFilter);

    ui::ImageList imlGlyphs{24};
    ui::GroupBox gbFilter;
    ui::RadioButton NoMaskBtn, IncMaskBtn, ExcMaskBtn;
    ui::Label lbMask;
    FilterCombo cbFilter;
    TNxButton btnEditMask;
    ui::RadioGroup rgEval;
    ui::CheckBox RegExpCB;
    TNxButton OKBtn, CancelBtn;

private:
    void FormShow();
    void NoMaskBtnClick();
    void RegExpCBClick();
    void rgEvalClick();
    void cbFilterCloseUp();
    void btnEditMaskClick();
    void FormCloseQuery(bool& canClose);

    // The caller's filter, not owned. It is null until Execute sets it, and FormCloseQuery writes
    // through it.
    TTextFilter* FFilter = nullptr;
    std::wstring FIniName, FSection;
};

TFilterDialog::TFilterDialog() : ui::Form(FilterFormParams()) {
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel", L"filter-blue"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    gbFilter.Create(*this, {.bounds = {8, 6, 384, 200}});
    NoMaskBtn.Create(gbFilter, {.bounds = {12, 20, 70, 20}, .caption = L"All", .checked = true, .firstOfGroup = true});
    IncMaskBtn.Create(gbFilter, {.bounds = {87, 20, 130, 20}, .caption = L"All matching"});
    ExcMaskBtn.Create(gbFilter, {.bounds = {222, 20, 154, 20}, .caption = L"All not matching"});
    lbMask.Create(gbFilter, {.bounds = {12, 50, 204, 16}, .caption = L"Filter expressions:"});
    cbFilter.Create(gbFilter, {.bounds = {12, 70, 204, 21}, .hint = L"Filter expressions:",
                            .style = ui::ComboStyle::Simple, .dropDownCount = 15});
    btnEditMask.Create(gbFilter, {.bounds = {226, 62, 150, 36}, .caption = L"Edit expressions", .layout = blGlyphLeft,
                               .images = &imlGlyphs, .imageIndex = 2});
    rgEval.Create(gbFilter, {.bounds = {12, 104, 364, 48}, .caption = L"Evaluate multiple expressions by",
                          .items = {N_(L"OR operation"), N_(L"AND operation")}, .itemIndex = 0, .columns = 2});
    RegExpCB.Create(gbFilter, {.bounds = {12, 164, 250, 20}, .caption = L"Use regular expressions"});
    CreateOkCancel(*this, OKBtn, CancelBtn, imlGlyphs, {206, 216, 86, 36}, {298, 216, 94, 36},
                   ui::akRight | ui::akBottom);
    // One handler serves all three buttons, because it looks only at whether NoMaskBtn is checked.
    for (ui::RadioButton* button : {&NoMaskBtn, &IncMaskBtn, &ExcMaskBtn})
        button->OnClick = [this] { NoMaskBtnClick(); };
    RegExpCB.OnClick = [this] { RegExpCBClick(); };
    rgEval.OnClick = [this] { rgEvalClick(); };
    cbFilter.OnPick = [this] { cbFilterCloseUp(); };
    btnEditMask.OnClick = [this] { btnEditMaskClick(); };
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// The names are kept even when one of them is empty; loading and saving are then both skipped, and
// the dialog works without a stored history.
void TFilterDialog::LoadFromIni(const std::wstring& IniName, const std::wstring& IniSection) {
    FIniName = IniName;
    FSection = IniSection;
    if (!FIniName.empty() && !FSection.empty()) LoadComboHistory(FIniName, FSection, cbFilter, -1, false);
}

void TFilterDialog::SaveToIni() {
    if (FIniName.empty() || FSection.empty()) return;
    // A history that cannot be written is reported and goes no further, so the result of the
    // dialog still reaches the caller.
    try {
        SaveComboHistory(FIniName, FSection, false, cbFilter, -1, false);
    } catch (const rtl::Exception& e) {
        ErrorDialog(PlainTextHint(mdtError, e.Message()));
    }
}

bool TFilterDialog::Execute(POINT APos, const std::wstring& Titel, const std::wstring& Desc, bool ShowRegular,
                            bool ShowListBtn, TTextFilter& AFilter) {
    SetFormPosition(*this, APos, false);
    SetCaption(Titel);
    gbFilter.SetText(Desc);
    RegExpCB.SetVisible(ShowRegular);
    btnEditMask.SetVisible(ShowListBtn);
    const std::wstring text = AFilter.Filter();
    // A text such as "+a*|b*" starts with the AND mark and selects item 1; without the mark, or
    // with an empty text, item 0 (OR) is selected.
    rgEval.SetItemIndex(!text.empty() && text[0] == L'+' ? 1 : 0);
    // Must be set before ShowModal, because closing with OK writes to the filter from inside that
    // call.
    FFilter = &AFilter;
    AddToComboHistory(cbFilter, text);
    RegExpCB.SetChecked(AFilter.Regular());
    // Every mode other than include and exclude counts as "All", so exactly one of the three
    // buttons is checked.
    NoMaskBtn.SetChecked(AFilter.Mode() != fmInclude && AFilter.Mode() != fmExclude);
    IncMaskBtn.SetChecked(AFilter.Mode() == fmInclude);
    ExcMaskBtn.SetChecked(AFilter.Mode() == fmExclude);
    return ShowModal() == ui::mrOk;
}

void TFilterDialog::FormShow() {
    // The first entry is the current text: a drop-down only when earlier texts are there to pick;
    // else a plain field holding the text, with no list (it joins the history on OK).
    if (cbFilter.Count() > 1) {
        cbFilter.SetStyle(ui::ComboStyle::DropDown);
    } else {
        // The text is read before Clear and put back last, so that neither the emptied list nor
        // the change of style loses it.
        const std::wstring text = cbFilter.Text();
        cbFilter.Clear();
        cbFilter.SetStyle(ui::ComboStyle::Simple);
        cbFilter.SetText(text);
    }
    cbFilter.SetEnabled(!NoMaskBtn.Checked());
    // Called by hand, since Execute set the buttons without a click: it brings the dependent
    // controls in line with the mode. In the "All" mode this also shows "*" in place of the
    // filter's text.
    NoMaskBtnClick();
    FitFormIntoMonitorWorkArea(*this);
}

// Derives the state of the other controls from the "All" button. It must be safe to repeat, as it
// runs on each click of a mode button and once from FormShow.
void TFilterDialog::NoMaskBtnClick() {
    const bool all = NoMaskBtn.Checked();
    RegExpCB.SetEnabled(!all);
    // Cleared before the next two lines, which follow this box: unchecked, it leaves the list
    // editor enabled and the OR/AND group visible, since both belong to mask lists.
    if (all) RegExpCB.SetChecked(false);
    btnEditMask.SetEnabled(!RegExpCB.Checked());
    rgEval.SetVisible(btnEditMask.Enabled());
    cbFilter.SetEnabled(!all);
    if (all) cbFilter.SetText(L"*");
    lbMask.SetEnabled(!all);
    // The focus goes to the text only while the window is visible, because this method also runs
    // from FormShow.
    if (IsWindowVisible(Handle()) && !all) cbFilter.SetFocus();
}

void TFilterDialog::RegExpCBClick() {
    btnEditMask.SetEnabled(!RegExpCB.Checked());
    rgEval.SetVisible(btnEditMask.Enabled());
    const std::wstring text = cbFilter.Text();
    // "*" as a mask and "." as a regular expression both stand for any text, so switching the kind
    // swaps one for the other. Only these exact texts are changed; "a*" stays as typed.
    if (RegExpCB.Checked() && text == L"*") cbFilter.SetText(L".");
    if (!RegExpCB.Checked() && text == L".") cbFilter.SetText(L"*");
}

// Keeps the "+" mark in step with the chosen operation: AND turns "a*|b*" into "+a*|b*", and OR
// takes the mark off again. Testing for the mark first keeps a second click from adding another
// one.
void TFilterDialog::rgEvalClick() {
    const std::wstring text = cbFilter.Text();
    const bool plus = !text.empty() && text[0] == L'+';
    if (rgEval.ItemIndex() == 1 && !plus) cbFilter.SetText(L"+" + text);
    if (rgEval.ItemIndex() == 0 && plus) cbFilter.SetText(text.substr(1));
}

// A picked history text brings its own operation with it, so the OR/AND group is set from its
// first character. The entry is read from the list by index, not from the edit field.
void TFilterDialog::cbFilterCloseUp() {
    const int index = cbFilter.ItemIndex();
    if (index < 0) return;
    const std::wstring entry = cbFilter.Item(index);
    rgEval.SetItemIndex(!entry.empty() && entry[0] == L'+' ? 1 : 0);
}

void TFilterDialog::btnEditMaskClick() {
    std::wstring text = cbFilter.Text();
    // The AND mark belongs to the whole list, not to the first mask, so it is taken off before
    // splitting and added again from the OR/AND group at the end. "+a*|b*" is edited as "a*" and
    // "b*".
    if (!text.empty() && text[0] == L'+') text.erase(0, 1);
    std::vector<std::wstring> list = SplitMasks(text);
    std::wstring selected;
    // When the list editor returns false, the text of the combo box stays untouched, mark
    // included.
    if (!SelectFromList(GetScreenTopRight(*this), lbMask.Text(), Text() + L":", L"",
                        soEdit | soOrder | soDelAll | soNoConfirm, 0, tcNone, cbFilter.Text(), list, selected))
        return;
    std::wstring joined;
    for (const std::wstring& entry : list) {
        // The bar is added only once there is text before it, so empty entries at the front vanish
        // while inner ones stay: "", "a" gives "a", but "a", "", "c" gives "a||c".
        if (!joined.empty()) joined += L"|";
        joined += entry;
    }
    if (rgEval.ItemIndex() == 1) joined = L"+" + joined;
    cbFilter.SetText(joined);
}

void TFilterDialog::FormCloseQuery(bool& canClose) {
    // Any result other than OK closes the form without touching the filter.
    if (GetModalResult() != ui::mrOk) return;
    const bool all = NoMaskBtn.Checked();
    const TFilterMode mode = IncMaskBtn.Checked() ? fmInclude : ExcMaskBtn.Checked() ? fmExclude : fmOff;
    // A hidden check box counts as off, so a caller that does not offer regular expressions gets a
    // mask filter, even if the filter came in as a regular one.
    bool regular = RegExpCB.Visible() && RegExpCB.Checked();
    // An empty text is replaced by the mask "*". That is mask syntax, so the regular flag is
    // dropped together with it.
    if (cbFilter.Text().empty()) {
        regular = false;
        cbFilter.SetText(L"*");
    }
    if (all) {
        // "All" switches the filter off and keeps its text.
        FFilter->SetMode(fmOff);
        return;
    }
    try {
        // Checked before anything changes: a refused text leaves the filter as it was.
        FFilter->Apply(regular, mode, cbFilter.Text());
        // The history takes the text from the filter after Apply, not from the field, and a
        // refused text never gets here because Apply throws first.
        AddToComboHistory(cbFilter, FFilter->Filter());
    } catch (const EFilterError&) {
        // Both are needed: canClose stops this attempt, and clearing the modal result withdraws
        // the OK, so the user can go on editing.
        canClose = false;
        SetModalResult(ui::mrNone);
        const std::wstring format = _(L"Invalid filter mask!\r\nShould resemble %s or %s");
        // The two samples in the message follow the kind of text that was refused: regular
        // expressions or masks.
        ErrorDialog(PlainTextHint(mdtError, regular ? SafeFormat(format, {L"\\D", L"A+[bc]."})
                                                    : SafeFormat(format, {L"*", L"[ab]*"})));
    }
}

}  // namespace

// The setting holds for every dialog opened after this call, until the next call replaces it.
void SetFilterDialogIni(const std::wstring& IniName, const std::wstring& Section) {
    StoredIniName() = IniName;
    StoredSection() = Section;
}

bool ExecuteFilterDialog(POINT APos, const std::wstring& Titel, const std::wstring& Desc, bool ShowRegular,
                         bool ShowListBtn, TTextFilter& AFilter) {
    TFilterDialog dialog;
    dialog.LoadFromIni(StoredIniName(), StoredSection());
    const bool ok = dialog.Execute(APos, Titel, Desc, ShowRegular, ShowListBtn, AFilter);
    // Saved after Cancel as well: the history is kept apart from the filter, which only OK
    // changes.
    dialog.SaveToIni();
    return ok;
}

bool ExecuteFilterDialog(const std::wstring& Titel, const std::wstring& Desc, bool ShowRegular, bool ShowListBtn,
                         TTextFilter& AFilter) {
    return ExecuteFilterDialog(CenterOnMainFormPos, Titel, Desc, ShowRegular, ShowListBtn, AFilter);
}
