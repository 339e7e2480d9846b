// The wizard's program page: the task files and the backup program's options of a task.
#include "platform/i18n/Translate.h"
#include "platform/i18n/TextMark.h"
#include "platform/runtime/files/SystemFiles.h"
#include "suite/controls/lists/EditFileListDlg.h"
#include "suite/controls/shell/ShellDirDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "platform/runtime/files/FileNameParts.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/scheduling/wizard/ErrorActionDlg.h"
#include "suite/scheduling/wizard/SchedCombo.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"

namespace {

// Indexed by the numeric value of TCvAction, so the entries must keep the order of that enum;
// inserting an action means changing this table and kActionTexts at the same position. An empty
// string marks an action that has no task file extension here.
const wchar_t* const kExtensions[] = {L".buj", L".rsj", L".cuj", L"", L".vfj", L"", L".buj"};
// The texts are stored untranslated and go through Gettext in SetActionTexts, when the action is
// known.
const wchar_t* const kActionTexts[] = {N_(L"Backup"), N_(L"Restore"), N_(L"Cleanup"), N_(L"Alternating schedule"), N_(L"Verify"),
                                       N_(L"Start backups"), N_(L"Thunderbird mail backup")};

// There is no range check, so the action's value must be a valid index into the table.
std::wstring Extension(TCvAction action) { return kExtensions[static_cast<int>(action)]; }

// Tells CheckTaskFiles whether the list entries have to exist on disk. For the three actions named
// here it stops after testing for an empty list and an unbuildable argument line.
bool FilesChecked(TCvAction action) {
    return action != TCvAction::paSchedule && action != TCvAction::paStarter && action != TCvAction::paQmBackup;
}

std::wstring TrimLeading(const std::wstring& text) {
    // Only the space character counts as blank; tabs are kept. The npos test is needed because
    // substr would throw for a text made of blanks alone.
    const size_t first = text.find_first_not_of(L' ');
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

std::wstring TrimBlanks(const std::wstring& text) {
    std::wstring result = TrimLeading(text);
    // With "  /a b  " the leading trim leaves "/a b  ", the last non-blank is at index 3 and
    // erase(4) gives "/a b". For an empty text npos + 1 wraps to 0, so the erase does nothing.
    result.erase(result.find_last_not_of(L' ') + 1);
    return result;
}

}  // namespace

void TTaskScheduleDialog::CreateProgramPage() {
    ui::Panel& p = tsProgram;
    laTasks.Create(p, {.bounds = {10, 0, 480, 17}});
    edTasks.Create(p, {.bounds = {10, 17, 490, 21}});
    btnEditTaskList.Create(p, {.bounds = {505, 12, 36, 30}, .hint = L"Edit task list", .images = &imlGlyphs,
                               .imageIndex = 4});
    btnEditTaskList.OnClick = [this] { EditTaskListClick(); };
    cbHide.Create(p, {.bounds = {10, 46, 250, 19}, .caption = L"No splash screen", .checked = true});
    cbParallel.Create(p, {.bounds = {10, 67, 250, 19}, .caption = L"Parallel processing of tasks"});
    laPrompt.Create(p, {.bounds = {10, 90, 200, 17}, .caption = L"Status window"});
    // The item index itself is stored as the Prompt option, so the order of these entries carries
    // meaning. The same holds for the priority, log mode and subsequent action lists.
    cbxPrompt.Create(p, {.bounds = {10, 107, 200, 21}, .style = ui::ComboStyle::OwnerDrawFixed,
                         .items = {_(L"Wait for prompt"), _(L"Close automatically"), _(L"Not visible"), _(L"Wait only on errors"),
                                   _(L"Not visible except on errors")},
                         .itemIndex = 1});
    laWait.Create(p, {.bounds = {220, 90, 100, 17}, .caption = L"Close after:"});
    reWait.Create(p, {.bounds = {220, 107, 40, 21}, .hint = L"Number of seconds", .value = 2, .minValue = 1,
                      .maxValue = 99});
    udWait.Create(p, {});
    udWait.SetAssociate(&reWait);
    laSeconds.Create(p, {.bounds = {282, 110, 60, 17}, .caption = L"seconds"});
    laPriority.Create(p, {.bounds = {10, 133, 150, 17}, .caption = L"Process priority"});
    cbxPriority.Create(p, {.bounds = {10, 150, 150, 21}, .hint = L"Process priority for automatic backup",
                           .style = ui::ComboStyle::OwnerDrawFixed, .items = {_(L"Normal"), _(L"Low"), _(L"High")},
                           .itemIndex = 0});
    laLog.Create(p, {.bounds = {170, 133, 150, 17}, .caption = L"Log mode"});
    cbLog.Create(p, {.bounds = {170, 150, 150, 21}, .style = ui::ComboStyle::OwnerDrawFixed,
                     .items = {_(L"As in task"), _(L"Short"), _(L"Long"), _(L"Verbose")}, .itemIndex = 0});
    // "None" must stay first: OptionsClick and ErrorActionClick treat index 0 as no action and
    // every higher index as a real one.
    rgEnd.Create(p, {.bounds = {350, 46, 190, 150},
                     .caption = L"Subsequent action",
                     .items = {N_(L"None"), N_(L"Standby"), N_(L"Hibernate"), N_(L"Logoff"), N_(L"Shutdown"), N_(L"Restart")},
                     .itemIndex = 0});
    bbErrorAction.Create(p, {.bounds = {350, 200, 190, 30}, .enabled = false, .caption = L"Error handling",
                             .layout = blGlyphLeft});
    bbErrorAction.OnClick = [this] { ErrorActionClick(); };
    laIniFile.Create(p, {.bounds = {10, 178, 330, 17}, .caption = L"Ini file (optional)"});
    edIniFile.Create(p, {.bounds = {10, 195, 330, 21}});
    laUserOptions.Create(p, {.bounds = {10, 220, 330, 17}, .caption = L"(optional)"});
    edUserOptions.Create(p, {.bounds = {10, 237, 530, 21}, .hint = L"User defined parameters"});
    laOptions.Create(p, {.bounds = {10, 262, 330, 17}, .caption = L"Command line parameters"});
    // Read-only and outside the tab order because OptionsClick generates this text from the other
    // controls.
    edOptions.Create(p, {.bounds = {10, 279, 530, 21}, .hint = L"Fixed parameters", .tabStop = false,
                         .readOnly = true});
    laWorkDir.Create(p, {.bounds = {10, 303, 330, 17}, .caption = L"Start in (optional)"});
    edWorkDir.Create(p, {.bounds = {10, 320, 490, 21}});
    btWorkDir.Create(p, {.bounds = {505, 315, 36, 30}, .hint = L"Select backup directory", .images = &imlGlyphs,
                         .imageIndex = 5});
    btWorkDir.OnClick = [this] { WorkDirClick(); };
    for (ui::ComboBox* combo : {&cbxPrompt, &cbxPriority, &cbLog}) UseBlankPrefixedItems(*combo);
    cbHide.OnClick = [this] { OptionsClick(); };
    rgEnd.OnClick = [this] { OptionsClick(); };
    cbLog.OnChange = [this] { OptionsClick(); };
    cbxPriority.OnChange = [this] { OptionsClick(); };
    // While ResetOptionControls or ShowOptions fills the page, some controls still hold old
    // values, so changes of the seconds are ignored then.
    reWait.OnChange = [this] {
        if (!filling_) OptionsClick();
    };
    // The prompt mode can influence whether the waiting time applies, so the wait controls are
    // updated along with the command line.
    cbxPrompt.OnChange = [this] {
        UpdateWaitControls();
        OptionsClick();
    };
}

// CvAction must be set before this call. The translated ActionText is kept in the dialog because
// EditTaskListClick uses it again.
void TTaskScheduleDialog::SetActionTexts() {
    ActionText = i18n::Gettext(kActionTexts[static_cast<int>(CvAction)]);
    std::wstring label;
    switch (CvAction) {
        case TCvAction::paSchedule:
            label = i18n::Gettext(L"Name of alternating schedule");
            break;
        case TCvAction::paStarter:
            break;
        case TCvAction::paQmBackup:
            label = i18n::Gettext(L"Thunderbird mail profile");
            break;
        default:
            // A backup gives "Tasks (Backup)" when nothing is translated. For paStarter the label
            // stays empty.
            label = SafeFormat(i18n::Gettext(L"Tasks (%s)"), {ActionText});
    }
    laTasks.SetText(label);
    SetCaption(i18n::Gettext(L"Windows Scheduled Task Wizard") + L" (" + ActionText + L")");
    bbErrorAction.SetVisible(CvAction == TCvAction::paBackup);
}

// Puts the option controls back to their defaults under the filling_ flag. The action, the task
// list, the error mask and the user defined parameters are not touched.
void TTaskScheduleDialog::ResetOptionControls() {
    filling_ = true;
    cbHide.SetChecked(true);
    cbParallel.SetChecked(false);
    cbxPrompt.SetItemIndex(1);
    reWait.SetValue(3);
    cbxPriority.SetItemIndex(0);
    cbLog.SetItemIndex(0);
    rgEnd.SetItemIndex(0);
    bbErrorAction.SetEnabled(false);
    edIniFile.SetText(L"");
    filling_ = false;
}

// Takes a snapshot of the page, which the command line, the wait state and the task display are
// all computed from. Tasks and path come from FTasks and FPath, not from edTasks, which holds only
// display text.
TCvOptions TTaskScheduleDialog::OptionsOfControls() const {
    TCvOptions o;
    o.CvAction = CvAction;
    o.Hide = cbHide.Checked();
    o.Parallel = cbParallel.Checked();
    o.Prompt = cbxPrompt.ItemIndex();
    // The cast is there because this method is const and Value() is called on a non-const
    // TRangeEdit.
    o.Wait = static_cast<int>(const_cast<TRangeEdit&>(reWait).Value());
    o.Priority = cbxPriority.ItemIndex();
    o.LogMode = cbLog.ItemIndex();
    o.EndAction = rgEnd.ItemIndex();
    o.IniFile = edIniFile.Text();
    o.ActErr = ActErr;
    o.UserOptions = edUserOptions.Text();
    o.Tasks = FTasks;
    o.Path = FPath;
    return o;
}

// Counterpart of OptionsOfControls, except that o.Path is not taken over and FPath keeps its
// value.
void TTaskScheduleDialog::ShowOptions(const TCvOptions& o) {
    filling_ = true;
    CvAction = o.CvAction;
    cbHide.SetChecked(o.Hide);
    cbParallel.SetChecked(o.Parallel);
    cbxPrompt.SetItemIndex(o.Prompt);
    reWait.SetValue(o.Wait);
    cbxPriority.SetItemIndex(o.Priority);
    cbLog.SetItemIndex(o.LogMode);
    rgEnd.SetItemIndex(o.EndAction);
    edIniFile.SetText(o.IniFile);
    ActErr = o.ActErr;
    edUserOptions.SetText(TrimBlanks(o.UserOptions));
    FTasks = o.Tasks;
    // The two calls below read the controls and FTasks back through OptionsOfControls, so they
    // must follow after everything has been set.
    filling_ = false;
    UpdateWaitControls();
    ShowTaskList();
}

void TTaskScheduleDialog::OptionsClick() {
    const std::wstring text = TrimLeading(BuildOptions(OptionsOfControls(), false));
    edOptions.SetText(text);
    const std::wstring fixed = i18n::Gettext(L"Fixed parameters");
    // When the text is wider than the field, the hint carries it in full; otherwise the hint is
    // just the fixed title.
    edOptions.SetHint(GetTextWidth(text, edOptions.FontHandle()) > edOptions.Width() ? fixed + L": " + text : fixed);
    const int end = rgEnd.ItemIndex();
    // An index of 0 or -1 means there is no action to suppress on errors. The same test keeps
    // Button(end) from being called without a real choice.
    bbErrorAction.SetEnabled(end > 0);
    bbErrorAction.SetHint(end > 0 ? SafeFormat(i18n::Gettext(L"Disable %s on errors"), {rgEnd.Button(end).Text()})
                                  : L"");
}

void TTaskScheduleDialog::UpdateWaitControls() {
    const TCvOptions o = OptionsOfControls();
    const bool on = WaitControlsEnabled(o);
    for (ui::Window* control : std::initializer_list<ui::Window*>{&reWait, &udWait, &laWait, &laSeconds})
        control->SetEnabled(on);
}

void TTaskScheduleDialog::ShowTaskList() {
    // The leading :: selects the free function; without it the name would find this parameterless
    // member and not compile.
    const TTaskListDisplay display = ::ShowTaskList(OptionsOfControls());
    edTasks.SetText(display.text);
    edTasks.SetHint(display.hint);
    edTasks.SetShowHint(display.showHint);
}

// Builds a "description|pattern" filter, for example "Restore tasks|*.rsj" for paRestore when
// untranslated. Actions without a case of their own keep the backup description.
std::wstring TTaskScheduleDialog::GetTaskFileFilter() const {
    const wchar_t* name = N_(L"Backup tasks");
    if (CvAction == TCvAction::paRestore) name = N_(L"Restore tasks");
    if (CvAction == TCvAction::paCleanup) name = N_(L"Cleanup tasks");
    if (CvAction == TCvAction::paVerify) name = N_(L"Verify tasks");
    return i18n::Gettext(name) + L"|*" + Extension(CvAction);
}

void TTaskScheduleDialog::EditTaskListClick() {
    // The dialog edits a copy, so FTasks stays unchanged when EditFileList returns false.
    TObjectList list;
    list.SetCommaText(FTasks);
    if (!EditFileList(GetScreenBottomRight(btnEditTaskList), i18n::Gettext(L"Edit task list"), laTasks.Text() + L":",
                      SafeFormat(i18n::Gettext(L"%s task"), {ActionText}), FPath, GetTaskFileFilter(), list, 15))
        return;
    FTasks = list.CommaText();
    ShowTaskList();
}

void TTaskScheduleDialog::WorkDirClick() {
    const std::wstring home = rtl::ExtractFilePath(RunningProgramPath());
    // An empty field starts the selection in the program's own folder. The variable is passed in
    // as the start and holds the chosen folder afterwards.
    std::wstring dir = edWorkDir.Text().empty() ? home : edWorkDir.Text();
    if (!ChooseDirectory(i18n::Gettext(L"Select backup directory"), true, true, home, dir)) return;
    edWorkDir.SetText(dir);
    edWorkDir.SetHint(dir);
}

void TTaskScheduleDialog::ErrorActionClick() {
    const int end = rgEnd.ItemIndex();
    if (end <= 0) return;
    // Editing a copy of the mask leaves ActErr alone if the selection is cancelled. After
    // acceptance the command line is rebuilt, since ActErr is part of the options.
    int mask = ActErr;
    if (SelectErrorActions(GetScreenBottomRight(bbErrorAction), rgEnd.Button(end).Text(), mask)) {
        ActErr = mask;
        OptionsClick();
    }
}

// Checks from cheap to costly, shows a message for the first problem found and returns false. True
// means that no check failed.
bool TTaskScheduleDialog::CheckTaskFiles() {
    if (FTasks.empty()) {
        ErrorDialog(i18n::Gettext(L"No tasks specified!"));
        return false;
    }
    // A task list with an open double quote would swallow the options written after it.
    if (!ArgumentLine()) {
        ErrorDialog(i18n::Gettext(L"Unmatched double quote in the task list!"));
        return false;
    }
    if (!FilesChecked(CvAction)) return true;
    // ReadNextQuotedItem consumes the string it reads from, so the loop works on a copy and FTasks
    // stays intact.
    std::wstring rest = FTasks;
    while (!rest.empty()) {
        std::wstring item = ReadNextQuotedItem(rest, L',', L'"');
        // Empty entries, as between two adjacent commas, are skipped and not reported as missing
        // files.
        if (item.empty()) continue;
        // An absolute entry is used as written; any other is completed from FPath and the
        // extension of the current action.
        std::wstring file = IsAbsolutePath(item) ? item : MakeFileName(FPath, item, Extension(CvAction));
        if (sysfile::Attributes(file) == INVALID_FILE_ATTRIBUTES) {
            ErrorDialog(i18n::Gettext(L"File not found:") + L"\r\n" + file);
            return false;
        }
    }
    return true;
}

// For paStarter and paQmBackup the stored line is returned and the page's controls are not
// consulted. In the other cases an empty optional means that no line could be built, which
// CheckTaskFiles reports as an unmatched quote.
std::optional<std::wstring> TTaskScheduleDialog::ArgumentLine() {
    if (CvAction == TCvAction::paStarter || CvAction == TCvAction::paQmBackup) return argumentLine_;
    return BuildArgumentLine(OptionsOfControls());
}
