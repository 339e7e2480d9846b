/*
 * Edits the settings of a desktop shortcut in a modal form and turns them into an option string.
 * Execute fills the controls, with the old options parsed into a TShortcutOptionState, and after
 * OK reads them back into the caller's variables; on cancel these stay as they were. Options
 * without a control of their own pass through in FOpt. Picking an automatic backup overwrites the
 * task and description fields, so FTask and FDesc keep the texts to go back to.
 */
#include "suite/controls/shortcut/DesktopIconDlg.h"

#include <algorithm>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/text/StringList.h"
#include "suite/controls/messages/FieldDescription.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/WinUtils.h"

namespace {

// A local static is built on first use, so the selector can be set even while other globals are
// still being initialised. It is empty until then, which ErrorActionClick tests.
TSelectErrorActions& ErrorActionSelector() {
    static TSelectErrorActions selector;
    return selector;
}

ui::FormParams DesktopIconFormParams() {
    ui::FormParams params;
    params.caption = L"Desktop shortcut";
    params.clientWidth = 576;
    params.clientHeight = 321;
    params.border = ui::Border::Dialog;
    params.keyPreview = true;
    params.position = ui::Position::MainFormCenter;
    return params;
}

// The order must follow the values of TShortcutEndAction, as SelectedAction casts the button's
// index to it and SetControls compares the two. N_ only marks the texts for translation.
const wchar_t* const kActionCaptions[] = {N_(L"None"),    N_(L"Standby"),  N_(L"Hibernate"),         N_(L"Logoff"),
                                          N_(L"Restart"), N_(L"Shutdown"), N_(L"Lock and shutdown"), N_(L"Hybrid shutdown")};

}  // namespace

void SetShortcutErrorActionSelector(TSelectErrorActions selector) { ErrorActionSelector() = std::move(selector); }

// CBN_CLOSEUP comes when the list closes, also when nothing was picked; a selection message would
// miss that case and leave the combo box showing over the task field.
bool TAutoTaskCombo::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_COMMAND && HIWORD(wp) == CBN_CLOSEUP && OnCloseUp) {
        OnCloseUp();
        return true;
    }
    return ui::ComboBox::HandleReflected(msg, wp, lp, result);
}

TDesktopIconDialog::TDesktopIconDialog() : ui::Form(DesktopIconFormParams()) {
    // The order gives the image indexes: the gear button uses 2.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel", L"gear-blue"});
    LoadDefaultZipIcons({&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    const unsigned ltr = ui::akLeft | ui::akTop | ui::akRight;
    lbShortcut.Create(*this, {.bounds = {5, 8, 186, 16}, .caption = L"Name of desktop shortcut:"});
    edShortcut.Create(*this, {.bounds = {5, 25, 186, 21}});
    lbDescription.Create(*this, {.bounds = {200, 8, 371, 16}, .caption = L"Description:"});
    edDescription.Create(*this, {.bounds = {200, 25, 371, 21}, .anchors = ltr});
    lbTasks.Create(*this, {.bounds = {5, 48, 526, 16}, .caption = L"Tasks to be executed:"});
    edTasks.Create(*this, {.bounds = {5, 65, 526, 21}, .readOnly = true});
    btAutoTask.Create(*this, {.bounds = {535, 51, 36, 36}, .hint = L"Select automatic task", .images = &imlGlyphs,
                              .imageIndex = 2});
    // The list of automatic backups lies over the end of the task field: it shows only while the
    // gear button has it dropped down, so at rest the field is seen whole.
    cbAutoTask.Create(*this, {.bounds = {360, 65, 171, 21}, .visible = false, .tabStop = false,
                              .style = ui::ComboStyle::DropDownList});
    // The two groups share the row: the action group's left column holds short words, so the
    // status group takes the width its longest item needs in German.
    gbAction.Create(*this, {.bounds = {5, 95, 306, 136}, .caption = L"Action after backup"});
    // Fills two columns of four: button 5 gets column 1 and row 1, so it stands at 10 + 118 = 128
    // and 18 + 22 = 40. Only the first one starts a group, which makes the eight exclude each
    // other.
    for (int i = 0; i < 8; ++i) {
        const int column = i / 4, row = i % 4;
        rbAction[i].Create(gbAction, {.bounds = {10 + column * 118, 18 + row * 22, column == 0 ? 112 : 172, 19},
                                      .caption = kActionCaptions[i], .checked = i == 0, .firstOfGroup = i == 0});
        rbAction[i].OnClick = [this, i] { ActionClick(i); };
    }
    cbAction.Create(gbAction, {.bounds = {10, 110, 290, 19}, .caption = L"Action changeable by user"});
    rgStatus.Create(*this, {.bounds = {315, 95, 256, 136},
                            .caption = L"Status window",
                            .items = {N_(L"Not visible"), N_(L"Close automatically"), N_(L"Always wait for prompt"),
                                      N_(L"Wait for prompt only on errors"), N_(L"Show only on errors")},
                            .itemIndex = 1});
    cbSplash.Create(*this, {.bounds = {5, 238, 280, 19}, .caption = L"No splash screen"});
    cbRunAs.Create(*this, {.bounds = {5, 259, 280, 19}, .caption = L"Run as administrator"});
    cbParallel.Create(*this, {.bounds = {5, 280, 280, 19}, .caption = L"Parallel processing of tasks"});
    // The user cannot change the action in a parallel run: SetControls hides the box by the same
    // rule, and BuildShortcutOptions then writes no "noaction".
    cbParallel.OnClick = [this] { cbAction.SetVisible(!cbParallel.Checked()); };
    // After the boxes on its left, as it stands over the buttons on the right.
    bbErrorAction.Create(*this, {.bounds = {295, 235, 276, 31}, .caption = L"Action handling on errors",
                                 .layout = blGlyphLeft});
    bbErrorAction.OnClick = [this] { ErrorActionClick(); };
    const unsigned rb = ui::akRight | ui::akBottom;
    CreateOkCancel(*this, OKBtn, CancelBtn, imlGlyphs, {395, 280, 71, 36}, {470, 280, 101, 36}, rb);
    // The selection is cleared first, so closing the list without a choice leaves index -1 and
    // AutoTaskCloseUp goes back to the given tasks. The box has to be visible before it can drop
    // down.
    btAutoTask.OnClick = [this] {
        cbAutoTask.SetItemIndex(-1);
        cbAutoTask.SetVisible(true);
        SendMessageW(cbAutoTask.Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    };
    cbAutoTask.OnCloseUp = [this] {
        cbAutoTask.SetVisible(false);
        AutoTaskCloseUp();
    };
    SetReadOnlyTabStops(*this, ScreenReaderActive);
    OnKeyDown = [this](WORD key, bool& handled) { FormKeyDown(key, handled); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// Splits FTask at blanks outside quotes. A single task is shown as it is; several are shown as a
// count, with the names one per line in the hint: "My Docs" Mail, with the quotes around the first
// name, reads as 2 selected tasks. The gear appears only with at most one task, the parallel box
// only with several.
void TDesktopIconDialog::ShowTasks(bool autoTasksOffered) {
    std::wstring rest = FTask;
    std::vector<std::wstring> words;
    while (!rest.empty()) {
        std::wstring word = ReadNextQuotedItem(rest, L' ', L'"');
        // Empty words must not raise the count.
        if (!word.empty()) words.push_back(word);
    }
    std::wstring hint;
    for (const std::wstring& w : words) hint += (hint.empty() ? L"" : L"\r\n") + w;
    const bool several = words.size() > 1;
    edTasks.SetHint(hint);
    edTasks.SetShowHint(several);
    edTasks.SetText(several ? SafeFormat(i18n::Gettext(L"%u selected tasks"), {static_cast<unsigned>(words.size())})
                            : FTask);
    const bool gear = !several && autoTasksOffered;
    btAutoTask.SetVisible(gear);
    cbParallel.SetVisible(several);
    // From the choice, not from the button: before the form is shown no child counts as visible.
    const int right = gear ? btAutoTask.Left() - Scale(5) : btAutoTask.Left() + btAutoTask.Width();
    // Without the gear the field reaches to the gear's right edge. At 96 dpi it ends at 530 with
    // the gear and at 571 without. FillAutoTasks lines its list up with this edge.
    edTasks.SetBounds(edTasks.Left(), edTasks.Top(), right - edTasks.Left(), edTasks.Height());
}

// AutoTaskCloseUp relies on this order: a heading first, then the entry for all, the given
// backups, and None last. With two backups there are five entries, and indexes 1 to 3 are real
// choices.
void TDesktopIconDialog::FillAutoTasks(const std::wstring& autoTasks) {
    const std::wstring head = i18n::Gettext(L"Automatic backups") + L":";
    // The leading 0 is read back as the task number and stands for all backups.
    const std::wstring all = L"0: " + i18n::Gettext(L"All \"By request\"");
    std::vector<std::wstring> items{head, all};
    for (const std::wstring& item : rtl::SplitDelimited(autoTasks, L',', L'"')) items.push_back(item);
    items.push_back(i18n::Gettext(L"None"));
    cbAutoTask.Clear();
    for (const std::wstring& item : items) cbAutoTask.Add(item);
    // Makes the dropped list tall enough to show the entries without scrolling.
    SendMessageW(cbAutoTask.Handle(), CB_SETMINVISIBLE, items.size(), 0);
    // As wide as the longest entry plus a margin, but at most 201 units, and growing leftwards
    // from the end of the task field. At 96 dpi a longest text of 150 pixels gives 160, so with
    // the field ending at 530 the box starts at 370.
    const int width = std::min(GetMaxStringsWidth(items, cbAutoTask.FontHandle()) + Scale(10), Scale(201));
    const int right = edTasks.Left() + edTasks.Width();
    cbAutoTask.SetBounds(right - width, cbAutoTask.Top(), width, cbAutoTask.Height());
    SendMessageW(cbAutoTask.Handle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

TShortcutEndAction TDesktopIconDialog::SelectedAction() const {
    for (int i = 0; i < 8; ++i)
        if (rbAction[i].Checked()) return static_cast<TShortcutEndAction>(i);
    // Reached when no button is checked, for example after SetControls got a value outside 0 to 7.
    return seNone;
}

void TDesktopIconDialog::SetControls(const TShortcutOptionState& st) {
    rgStatus.SetItemIndex(st.Status);
    cbSplash.SetChecked(st.NoSplash);
    cbAction.SetChecked(st.ActionChangeable);
    cbParallel.SetChecked(st.Parallel);
    cbAction.SetVisible(!st.Parallel);
    ActErr = st.ActErr;
    // The buttons must be set before ActionClick, which asks SelectedAction for the current
    // choice.
    for (int i = 0; i < 8; ++i) rbAction[i].SetChecked(i == st.EndAction);
    // Choosing an action by code acts like the user's click.
    if (st.EndAction != seNone) ActionClick(st.EndAction);
    // Kept unchanged while the form is open; ReadControls hands it back for the new option string.
    FOpt = st.Carried;
}

TShortcutOptionState TDesktopIconDialog::ReadControls() const {
    TShortcutOptionState st;
    st.Status = rgStatus.ItemIndex();
    st.NoSplash = cbSplash.Checked();
    st.ActionChangeable = cbAction.Checked();
    st.Parallel = cbParallel.Checked();
    st.EndAction = SelectedAction();
    st.ActErr = ActErr;
    st.Carried = FOpt;
    return st;
}

// Keeps the button for error handling in step with the chosen action: it is enabled only for a
// real action, and its hint names that action. FAct holds the caption for the hint and for the
// selector dialog.
void TDesktopIconDialog::ActionClick(int index) {
    const bool active = SelectedAction() != seNone && index != 0;
    bbErrorAction.SetEnabled(active);
    FAct = rbAction[index].Text();
    bbErrorAction.SetHint(active ? SafeFormat(i18n::Gettext(L"Disable %s on errors"), {FAct}) : L"");
}

void TDesktopIconDialog::ErrorActionClick() {
    if (SelectedAction() == seNone || !ErrorActionSelector()) return;
    // The selector works on a copy, so leaving it without OK keeps the old mask.
    int mask = ActErr;
    if (ErrorActionSelector()(GetScreenBottomRight(bbErrorAction), FAct, mask)) ActErr = mask;
}

// Takes over the entry picked in the list. The heading, None and a list closed without a choice
// (index -1) all restore the texts given to Execute and set AutoTaskNr to -1.
void TDesktopIconDialog::AutoTaskCloseUp() {
    const int index = cbAutoTask.ItemIndex();
    if (index > 0 && index < cbAutoTask.Count() - 1) {
        std::wstring item = cbAutoTask.Item(index);
        // Takes the number off the front and leaves the rest as the name: "3: Docs" gives 3 and
        // Docs, shown as "Automatic backup 3: Docs". The entry for all gives 0 and goes to the
        // other branch.
        AutoTaskNr = static_cast<int>(ReadNextInt(item, L':', 1));
        if (AutoTaskNr > 0) {
            // Trimmed because the text before it already ends in a blank; a name of blanks only
            // becomes empty.
            const size_t b = item.find_first_not_of(L' '), e = item.find_last_not_of(L' ');
            const std::wstring name = b == std::wstring::npos ? L"" : item.substr(b, e - b + 1);
            edTasks.SetText(SafeFormat(i18n::Gettext(L"Automatic backup %u: "), {static_cast<unsigned>(AutoTaskNr)}) + name);
        } else {
            edTasks.SetText(i18n::Gettext(L"Automatic backups") + L":" + item);
        }
        edDescription.SetText(edTasks.Text());
        // An automatic backup offers no choice about changing the action, so the box goes until
        // the choice is taken back.
        cbAction.SetVisible(false);
    } else {
        AutoTaskNr = -1;
        edTasks.SetText(FTask);
        edDescription.SetText(FDesc);
        cbAction.SetVisible(true);
    }
}

// The form sees keys before the focused control, as keyPreview is set. Setting handled keeps F1
// and F11 from being processed further.
void TDesktopIconDialog::FormKeyDown(WORD key, bool& handled) {
    if (key == VK_F1) {
        ShowHelpTopic(L"cv-dlink.html");
        handled = true;
    } else if (key == VK_F11) {
        ShowFocusedFieldDescription({{&edShortcut, &lbShortcut}, {&edDescription, &lbDescription}, {&edTasks, &lbTasks}});
        handled = true;
    }
}

// The reference parameters are both input and result and are written only after OK. A negative
// runAsStat hides the administrator box and stays as it is; otherwise the box starts unchecked and
// the result is 0 or 1. autoTask returns -1 for none, 0 for all, or the number of the backup.
bool TDesktopIconDialog::Execute(const std::wstring& caption, const std::wstring& tasks, const std::wstring& autoTasks,
                                 std::wstring& shortcut, std::wstring& description, std::wstring& options,
                                 int& runAsStat, int& autoTask) {
    SetCaption(caption);
    edShortcut.SetText(shortcut);
    edDescription.SetText(description);
    FTask = tasks;
    FDesc = description;
    // Must come before FillAutoTasks, which reads the task field's final right edge.
    ShowTasks(!autoTasks.empty());
    FillAutoTasks(autoTasks);
    AutoTaskNr = -1;
    ActErr = 0;
    FAct.clear();
    cbRunAs.SetVisible(runAsStat >= 0);
    cbRunAs.SetChecked(false);
    // SetControls calls ActionClick only for a real action, so the state for None has to be set
    // here.
    bbErrorAction.SetEnabled(false);
    TShortcutOptionState state;
    ParseShortcutOptions(options, state);
    SetControls(state);
    SetActiveControl(&edShortcut);
    if (ShowModal() != ui::mrOk) return false;
    shortcut = edShortcut.Text();
    description = edDescription.Text();
    autoTask = AutoTaskNr;
    if (runAsStat >= 0) runAsStat = cbRunAs.Checked() ? 1 : 0;
    options = BuildShortcutOptions(ReadControls());
    return true;
}

bool EditDesktopShortcut(const std::wstring& caption, const std::wstring& tasks, const std::wstring& autoTasks,
                         std::wstring& shortcut, std::wstring& description, std::wstring& options, int& runAsStat,
                         int& autoTask) {
    TDesktopIconDialog dialog;
    return dialog.Execute(caption, tasks, autoTasks, shortcut, description, options, runAsStat, autoTask);
}

// The variant without extras: the empty list of backups removes the gear, and runAs at -1 hides
// the administrator box. Both results are dropped.
bool EditDesktopShortcutBasic(const std::wstring& caption, const std::wstring& tasks, std::wstring& shortcut,
                              std::wstring& description, std::wstring& options) {
    int runAs = -1, autoTask = -1;
    return EditDesktopShortcut(caption, tasks, L"", shortcut, description, options, runAs, autoTask);
}
