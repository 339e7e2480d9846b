/*
 * Runs the scheduled-task wizard from the choice of a task to its registration. Execute picks,
 * opens or creates a task definition, FillForm copies it into the controls, the modal form runs,
 * and Finish copies the controls back and registers the result. The steps share definition_,
 * action_, taskIndex_ and trgIndex_, which Execute sets before the form opens, and its guard
 * clears the two pointers when the run ends. Next and Back only switch pages and check the task
 * files; the definition is written when the last page is confirmed. The scheduler has to be set
 * through InitTaskScheduler first, otherwise Execute reports that scheduling is unavailable and
 * returns 2.
 */
#include "suite/scheduling/wizard/TaskSchedDlg.h"

#include <fstream>
#include <iterator>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/ClassErrors.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"
#include "suite/controls/buttons/ButtonRow.h"
#include "suite/controls/inputs/InpText.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/viewer/TextFileCodec.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/text/TextCase.h"
#include "suite/fileengine/ExtSysUtils.h"
#include <filesystem>
#include "suite/scheduling/tasks/SelSchedTaskDlg.h"

namespace {

// Indexes into imlGlyphs, in the order in which the constructor adds the icons. The event edit
// button on the schedule page uses the image by its bare number 4, so a change of order has to be
// made there as well.
enum { kGlyphOk, kGlyphCancel, kGlyphNext, kGlyphBack, kGlyphEdit, kGlyphFolder };
// Index of the account page in pcSteps; it has to stay equal to kUser in TaskSchedPages.cpp.
enum { kUserPage = 5 };

ui::FormParams WizardFormParams() {
    ui::FormParams params;
    params.caption = L"Scheduled Task Wizard";
    params.clientWidth = 560;
    params.clientHeight = 440;
    params.border = ui::Border::Dialog;
    params.keyPreview = true;
    params.position = ui::Position::MainFormCenter;
    return params;
}

// Double-quoted when it holds one of `chars`.
std::wstring QuotedIf(const std::wstring& text, const wchar_t* chars) {
    return text.find_first_of(chars) != std::wstring::npos ? L"\"" + text + L"\"" : text;
}

// Takes off one pair of enclosing quotes: "C:\My Jobs" in quotes becomes C:\My Jobs. The length
// test leaves a text of a single quote mark alone, which would otherwise count as its own opening
// and closing quote.
std::wstring Unquoted(std::wstring text) {
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = text.substr(1, text.size() - 2);
    return text;
}

// Opened in binary mode, so that the encoding is detected on the bytes as stored, without line-end
// conversion. Whether a byte order mark was found is of no interest here and is dropped.
bool ReadTextFile(const std::wstring& path, std::wstring& text) {
    std::ifstream file(std::filesystem::path(sysfile::ForSystem(path)), std::ios::binary);
    if (!file) return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    bool bom = false;
    return DecodeTextBytes(bytes, DetectTextEncoding(bytes).codePage, text, bom);
}

// The kinds of action that work on a list of task files. For these alone Execute shows the edit
// button beside the list and lets the user type into it.
bool IsFileKind(TCvAction action) {
    return action == TCvAction::paBackup || action == TCvAction::paRestore || action == TCvAction::paCleanup ||
           action == TCvAction::paVerify;
}

}  // namespace

std::wstring RunningProgramPath() {
    return rtl::ModuleFileName();
}

std::wstring ValidTaskName(const std::wstring& name) { return ReplaceIllegalChars(name, L'_'); }

// Only the low 16 bits are compared, as a Win32 error wrapped in an HRESULT keeps its code there.
// 0x8007052E gives 1326 (logon failure) and so 4; 0x80070057 gives 87 (invalid parameter) and also
// 4; 0x80070005 gives 5 (access denied) and so 2.
int RegistrationFailureResult(std::uint32_t errorCode) {
    const std::uint32_t low = errorCode & 0xFFFF;
    return (low >= 1326 && low <= 1332) || low == 87 ? 4 : 2;
}

TTaskScheduleDialog::TTaskScheduleDialog() : ui::Form(WizardFormParams()) {
    // The names follow the order of the kGlyph constants. The list is filled and scaled before the
    // buttons and pages are made, since they refer to it by address and index.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel", L"goto-next-sect", L"goto-prev-sect", L"doc-open", L"folder-home"});
    LoadDefaultZipIcons({&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    laJobName.Create(*this, {.bounds = {10, 6, 400, 17}, .caption = L"Name of scheduled task"});
    edJobName.Create(*this, {.bounds = {10, 23, 540, 21}, .tabStop = false, .readOnly = true});
    tsProgram.Create(*this, {.bounds = {0, 52, 560, 345}});
    tsSchedule.Create(*this, {.bounds = {0, 52, 560, 345}, .visible = false});
    // The schedule page has to come before the account page: it creates the pcSteps panels, and
    // the account page puts its controls into the last of them.
    CreateProgramPage();
    CreateSchedulePage();
    CreateAccountPage();
    btnBack.Create(*this, {.bounds = {245, 400, 95, 34}, .enabled = false, .caption = L"Back", .layout = blGlyphLeft,
                           .images = &imlGlyphs, .imageIndex = kGlyphBack});
    btnNext.Create(*this, {.bounds = {345, 400, 100, 34}, .caption = L"Next", .isDefault = true,
                           .layout = blGlyphRight, .images = &imlGlyphs, .imageIndex = kGlyphNext});
    btnCancel.Create(*this, {.bounds = {450, 400, 100, 34}, .caption = L"Cancel", .modalResult = ui::mrCancel,
                             .isCancel = true, .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = kGlyphCancel});
    FitButtons();
    btnNext.OnClick = [this] { NextClick(); };
    btnBack.OnClick = [this] { BackClick(); };
    SetReadOnlyTabStops(*this, ScreenReaderActive);
    // Runs at each showing, not once at creation, so the pickers take the date and time formats
    // that are set at that moment. An empty time format falls back to HH:mm.
    OnShow = [this] {
        for (size_t i = 0; i < dpStart.size(); ++i) {
            dpStart[i].SetFormat(PickerDateFormat);
            tpStart[i].SetFormat(PickerTimeFormat.empty() ? L"HH:mm" : PickerTimeFormat);
        }
        for (TCheckComboBox* combo : {&ccMonthDays, &ccMonthStart, &ccWeekdays}) combo->Init();
    };
    OnKeyDown = [](WORD key, bool& handled) {
        if (key == VK_F1) {
            ShowHelpTopic(L"cv-sched.html");
            handled = true;
        }
    };
    // Both steps are needed after a move to a monitor of another density: the images are brought
    // to the new size first, then the button row is laid out again with widths from Scale.
    OnAfterMonitorDpiChanged = [this](int, int newDpi) {
        imlGlyphs.Rescale(newDpi);
        FitButtons();
    };
}

TTaskScheduleDialog::~TTaskScheduleDialog() = default;

// Switches the button between "Next", with its arrow on the right, and "Done", with the check
// glyph on the left. The row is laid out again because the translated captions differ in width.
void TTaskScheduleDialog::SetNextCaption(bool done) {
    btnNext.SetText(i18n::Gettext(done ? N_(L"Done") : N_(L"Next")));
    btnNext.Caption = btnNext.Text();
    btnNext.ImageIndex = done ? kGlyphOk : kGlyphNext;
    btnNext.SetLayout(done ? blGlyphLeft : blGlyphRight);
    FitButtons();
}

void TTaskScheduleDialog::FitButtons() {
    PlaceButtonRow({{&btnBack, Scale(95)}, {&btnNext, Scale(100)}, {&btnCancel, Scale(100)}}, ClientSize().cx - Scale(10),
                   TRowEdge::Right, Scale(5));
}

// The index is checked against the folder as it is now, so a new task (-1) or an index beyond the
// current count gives null instead of a wrong entry.
TWinRegisteredTask* TTaskScheduleDialog::EditedTask() const {
    TWinTaskFolder* folder = TaskSchedule->TaskFolder();
    return taskIndex_ >= 0 && taskIndex_ < folder->TaskCount() ? folder->GetTask(taskIndex_) : nullptr;
}

int TTaskScheduleDialog::Execute(int index, TCvAction action, const std::wstring& path, const std::wstring& task,
                                 const std::wstring& options, int& taskNr, int& trgNr, bool retry) {
    return Execute(index, 0, action, path, task, options, taskNr, trgNr, retry);
}

int TTaskScheduleDialog::Execute(int index, TCvAction action, const std::wstring& path, const std::wstring& task,
                                 const std::wstring& options, bool retry) {
    int taskNr = 0, trgNr = 0;
    return Execute(index, 0, action, path, task, options, taskNr, trgNr, retry);
}

// The overload that does the work. An index above 0 opens task index - 1 of the folder, 0 lets the
// user pick one, and a negative index creates a task, with -2 reading its definition from the XML
// file named by `task`. trgIndex counts from 0, so index 3 with trigger 0 edits the first trigger
// of the third task.
int TTaskScheduleDialog::Execute(int index, int trgIndex, TCvAction action, const std::wstring& path,
                                 const std::wstring& task, const std::wstring& options, int& taskNr, int& trgNr,
                                 bool /*retry*/) {
    // A retry would keep the controls but has no task to finish with: every run starts anew.
    taskNr = 0;
    if (!IsAvailable()) {
        ErrorDialog(i18n::Gettext(L"Scheduled tasks are not available on this computer!"));
        return 2;
    }
    // A local object whose destructor clears the state, so that each of the many returns below,
    // and an exception too, leaves no definition pointer behind. endOfRun has to stay declared
    // before the first of those returns.
    struct EndOfRun {
        TTaskScheduleDialog& dialog;
        ~EndOfRun() {
            // The password never outlives the run; a definition of our own goes with it.
            dialog.edPwd.SetText(L"");
            dialog.ownDefinition_.reset();
            dialog.definition_ = nullptr;
            dialog.action_ = nullptr;
        }
    } endOfRun{*this};

    FPath = path.empty() || path.back() == L'\\' ? path : path + L'\\';
    btnBack.SetEnabled(false);
    ActErr = 0;
    CvAction = action;
    argumentLine_.clear();
    ownDefinition_.reset();
    definition_ = nullptr;
    taskIndex_ = trgIndex_ = -1;
    taskName_.clear();
    FTasks.clear();
    // The starter and Quilmar kinds have no program page. Their command line is held whole in
    // argumentLine_, and the wizard opens on the schedule, where Back has nowhere to go.
    ShowProgPage = action != TCvAction::paStarter && action != TCvAction::paQmBackup;
    tsProgram.SetVisible(ShowProgPage);
    tsSchedule.SetVisible(!ShowProgPage);
    SetActionTexts();
    ShowTriggerPage();
    TWinTaskFolder* folder = TaskSchedule->TaskFolder();

    // Points the wizard at a task of the folder. definition_ then refers to the folder's own
    // object and not to a copy, so it is valid only until the folder is read again. A trigger
    // number outside the task's range becomes -1, which WriteTrigger answers by adding a trigger.
    auto editTask = [&](int folderIndex, int trigger) {
        TWinRegisteredTask* registered = folder->GetTask(folderIndex);
        taskIndex_ = folderIndex;
        taskName_ = registered->TaskName();
        definition_ = &registered->Definition();
        trgIndex_ = trigger >= 0 && trigger < definition_->TriggerCount() ? trigger : -1;
    };

    bool isNew = index < 0;
    if (index > 0) {
        if (index > folder->TaskCount()) {
            ErrorDialog(SafeFormat(i18n::Gettext(L"Scheduled task #%u not found!"), {static_cast<unsigned>(index)}));
            return 2;
        }
        editTask(index - 1, trgIndex);
    } else if (index == 0) {
        int picked = -1, pickedTrigger = 0;
        const int picker =
            SelectScheduledTask(ActionText, TaskSchedule, rtl::ExtractFileName(RunningProgramPath()), picked, pickedTrigger);
        // The picker's answer decides the way on: 1 with a valid index edits that task, 7 means
        // that none was found, 6 is handed on to the caller, and everything else counts as
        // cancelled.
        if (picker == 1 && picked >= 0 && picked < folder->TaskCount()) {
            editTask(picked, pickedTrigger);
            // For a starter task the group dialog comes before the wizard. Its name becomes the
            // one that Finish registers, and its line is stored both in the action and in
            // argumentLine_, so FillForm does not read it again. Cancelling ends the run with 2,
            // but taskNr still tells which task was picked.
            if (action == TCvAction::paStarter && groupDialog_ && definition_->IndexOfNextExecAction(0) >= 0) {
                TWinTaskAction* exec = definition_->GetAction(definition_->SelectedAction());
                std::wstring name = taskName_, line = exec->ExecArguments();
                if (!groupDialog_(i18n::Gettext(L"Edit Windows Scheduled Task"), i18n::Gettext(L"Name of task:"), false,
                                  options, name, line, i18n::Gettext(L"Next"))) {
                    taskNr = picked;
                    trgNr = 0;
                    return 2;
                }
                exec->SetExecArguments(line);
                argumentLine_ = line;
                taskName_ = name;
            }
        } else if (picker == 7) {
            const wchar_t* program = action == TCvAction::paSchedule   ? L"Kalvo"
                                     : action == TCvAction::paQmBackup ? L"Quilmar"
                                     : action == TCvAction::paStarter  ? L"Lunsett"
                                                                       : L"Corvane";
            const std::wstring none = SafeFormat(i18n::Gettext(L"No scheduled tasks using %s found!"), {program});
            // The starter cannot create a task from here, so it reports and returns 7. The other
            // programs offer to create one, and the run goes on as it would for a negative index.
            if (action == TCvAction::paStarter) {
                ErrorDialog(none);
                return 7;
            }
            if (!ConfirmDialog(none + L"\r\n" + i18n::Gettext(L"Create new task?"))) return 2;
            isNew = true;
        } else if (picker == 6) {
            return 6;
        } else {
            taskNr = picked;
            trgNr = 0;
            return 2;
        }
    }

    const bool listEditable = IsFileKind(action);
    btnEditTaskList.SetVisible(listEditable);
    edTasks.SetReadOnly(!listEditable);

    if (isNew) {
        const int refused = NameAndCreate(task, options, index, trgIndex);
        if (refused != 0) return refused;
    }
    FillForm();
    taskNr = taskIndex_;
    trgNr = trgIndex;
    // FillForm leaves a type name here when LoadTrigger could not show the trigger. The test has
    // to come before ShowModal: the form would show the defaults instead, and confirming them
    // would replace the trigger.
    if (!refusedType_.empty()) {
        ErrorDialog(SafeFormat(i18n::Gettext(L"The trigger mode \"%s\" is not supported by Corvane."), {refusedType_}) +
                    L"\r\n" + i18n::Gettext(L"Please use the Windows Task Scheduler for editing!"));
        return 2;
    }
    if (ShowModal() != ui::mrOk) return 2;
    return Finish(task, taskNr, trgNr);
}

// Prepares a task name and command line for the action, then either opens a task that already has
// this name or creates a definition. Returns 0 to go on, or 2 as the result of the whole run.
// definition_ is set whenever it returns 0.
int TTaskScheduleDialog::NameAndCreate(const std::wstring& task, const std::wstring& options, int& index,
                                       int& trgIndex) {
    std::wstring name, arguments;
    switch (CvAction) {
        case TCvAction::paSchedule:
            name = ValidTaskName(L"Schedule-" + task);
            arguments = QuotedIf(task, L" ,") + L" " + options;
            break;
        case TCvAction::paStarter:
            name = ValidTaskName(L"Starter-" + task);
            arguments = options;
            break;
        case TCvAction::paQmBackup:
            name = L"Quilmar-" + task;
            arguments = options;
            break;
        default: {
            static const wchar_t* const prefixes[] = {L"Backup-", L"Restore-", L"Cleanup-", L"", L"Verify-"};
            std::wstring first;
            if (CvAction == TCvAction::paBackup) {
                std::wstring rest = task;
                while (!rest.empty()) {
                    const std::wstring item = ReadNextQuotedItem(rest, L',', L'"');
                    if (item.empty()) continue;
                    if (first.empty()) first = item;
                    arguments += (arguments.empty() ? L"" : L" ") + QuotedIf(MakeRelativePath(FPath, item), L" ,");
                }
            } else {
                first = task;
                arguments = QuotedIf(MakeRelativePath(FPath, task), L" ,");
            }
            arguments += L" " + options;
            name = prefixes[static_cast<int>(CvAction)] + RemoveExt(rtl::ExtractFileName(first));
        }
    }
    // Stored before the search for an existing task, so the new line also holds when such a task
    // is opened: FillForm takes the task's own arguments only while argumentLine_ is empty.
    if (CvAction == TCvAction::paStarter || CvAction == TCvAction::paQmBackup) argumentLine_ = arguments;

    // The folder is read again first, so the name is looked up among the tasks present now.
    // definition_ is still null at this point, so no pointer into the old list is lost.
    TaskSchedule->Refresh();
    TWinTaskFolder* folder = TaskSchedule->TaskFolder();
    const int existing = folder->IndexOfTask(name);
    if (existing >= 0) {
        if (!ConfirmDialog(SafeFormat(i18n::Gettext(L"Task \"%s\" already exists - edit?"), {name}))) return 2;
        taskIndex_ = existing;
        taskName_ = name;
        definition_ = &folder->GetTask(existing)->Definition();
        trgIndex_ = definition_->TriggerCount() > 0 ? 0 : -1;
        trgIndex = 0;
        return 0;
    }
    // Starter and schedule names come from the caller's task and have been through ValidTaskName,
    // so they are used as they are. For the other kinds the user may change the proposal, and is
    // asked again until the name is valid as a file name or the input is cancelled.
    if (CvAction != TCvAction::paStarter && CvAction != TCvAction::paSchedule) {
        for (;;) {
            if (!InputText(CenterOnMainFormPos, ActionText, i18n::Gettext(L"Name of new scheduled task:"), false, name))
                return 2;
            if (IsValidFileName(name)) break;
            ErrorDialog(i18n::Gettext(L"Task Scheduler") + L"\r\n" +
                        SafeFormat(L"\"" + i18n::Gettext(L"%s") + L"\"" + i18n::Gettext(L" contains invalid characters (%s)!"),
                                   {name, L"* ? < > : \" / \\ |"}));
        }
    }
    try {
        ownDefinition_ = TaskSchedule->NewTask();
    } catch (const rtl::Exception& e) {
        ErrorDialog(i18n::Gettext(L"Error creating new scheduled task!") + L"\r\n- " + e.Message());
        return 2;
    }
    definition_ = ownDefinition_.get();
    taskName_ = name;
    taskIndex_ = -1;
    trgIndex_ = -1;
    // An import: the XML supplies description, account, triggers and actions, so none of the
    // defaults below are set. Its first trigger, if there is one, becomes the edited one. A file
    // that cannot be read and XML that is refused with an rtl::Exception end in the same message.
    if (index == -2) {
        std::wstring xml;
        try {
            if (!ReadTextFile(task, xml)) throw rtl::Exception(SystemErrorMessage(static_cast<std::int32_t>(GetLastError())));
            definition_->SetXmlText(xml);
        } catch (const rtl::Exception& e) {
            ErrorDialog(i18n::Gettext(L"Error creating new scheduled task!") + L"\r\n- " + e.Message());
            return 2;
        }
        trgIndex_ = definition_->TriggerCount() > 0 ? 0 : -1;
        return 0;
    }
    definition_->SetDescription(i18n::Gettext(L"This task was created by Corvane"));
    definition_->SetAuthor(GetCurrentUserName());
    definition_->SetUserId(GetDomainUserName());
    definition_->SetDate(rtl::Now());
    definition_->SetLogonType(TLogonType::ltToken);
    TWinTaskAction* exec = definition_->NewAction(TWinTaskActionType::taExec);
    // The path is quoted when it holds a blank; Finish takes the quotes off again before it
    // compares folders.
    exec->SetExecPath(QuotedIf(RunningProgramPath(), L" "));
    exec->SetExecWorkingDirectory(L"");
    exec->SetExecArguments(arguments);
    return 0;
}

// Copies the definition into the controls. The order matters: the reset and the defaults come
// first, as they overwrite options, account settings, AdvSet and loaded_, and the stored values
// are laid over them.
void TTaskScheduleDialog::FillForm() {
    refusedType_.clear();
    ResetOptionControls();
    SetDefaults(rtl::Now());
    edJobName.SetText(taskName_);
    leDesc.SetText(definition_->Description());
    const bool token = definition_->LogonType() == TLogonType::ltToken;
    rbLoggedUser.SetChecked(token);
    rbAnyUser.SetChecked(!token);
    UpdateAccountControls();
    cbRunLevel.SetChecked(definition_->HighestRunLevel());
    const int execIndex = definition_->IndexOfNextExecAction(0);
    // A definition without a program action gets an empty one, so action_ is never null in the
    // lines below or in Finish.
    action_ = execIndex >= 0 ? definition_->GetAction(execIndex) : definition_->NewAction(TWinTaskActionType::taExec);
    FTasks.clear();
    edTasks.SetText(L"");
    edUserOptions.SetText(L"");
    const std::wstring workDir = Unquoted(action_->ExecWorkingDirectory());
    edWorkDir.SetText(workDir);
    edWorkDir.SetHint(workDir);
    if (ShowProgPage) {
        // The freshly reset controls serve as the base, so an option that the stored line does not
        // mention keeps its default. Task list and user options are emptied, as they may come from
        // the stored line only.
        TCvOptions parsed = OptionsOfControls();
        parsed.Tasks.clear();
        parsed.UserOptions.clear();
        ParseOptions(parsed, action_->ExecArguments());
        ShowOptions(parsed);
    } else if (argumentLine_.empty()) {
        argumentLine_ = action_->ExecArguments();
    }
    OptionsClick();
    // Set after UpdateAccountControls, which puts in the current user when the task runs as the
    // logged-on user; the stored account has to win.
    edUser.SetText(definition_->UserId());
    TWinTaskSettings& settings = definition_->Settings();
    AdvSet.ReRun = settings.RunIfMissed();
    AdvSet.PowerOnly = settings.DisallowOnBatteries();
    AdvSet.StopBattery = settings.StopOnBatteries();
    AdvSet.WakeUp = settings.WakeToRun();
    AdvSet.NetworkOnly = settings.RunOnlyIfNetwork();
    // A task with a level below Vista is raised to what GetOsCompatibility returns; a level of
    // Vista or later stays as it is.
    if (settings.Compatibility() < TWinTaskCompatibility::tcVista) settings.SetCompatibility(GetOsCompatibility());
    TWinTaskTrigger* trigger = trgIndex_ >= 0 ? definition_->GetTrigger(trgIndex_) : nullptr;
    // Called after AdvSet has received the task's settings, since LoadTrigger adds the trigger's
    // part and then keeps the whole as the state to compare with. It also selects the cycle by
    // which ShowTriggerPage chooses the page.
    const bool accepted = LoadTrigger(trigger);
    ShowTriggerPage();
    if (accepted) refusedType_.clear();
}

// Goes from the program page to the schedule, from there to the account page, and from there
// closes the form with OK. Files that fail the check keep the user on the first page.
void TTaskScheduleDialog::NextClick() {
    if (tsProgram.Visible()) {
        if (!CheckTaskFiles()) return;
        tsProgram.SetVisible(false);
        tsSchedule.SetVisible(true);
        ShowTriggerPage();
    } else if (!pcSteps[kUserPage].Visible()) {
        for (size_t i = 0; i < pcSteps.size(); ++i) pcSteps[i].SetVisible(i == kUserPage);
        SetNextCaption(true);
        if (edPwd.Visible()) edPwd.SetFocus();
    } else {
        // The label on the logon page is also the source of the trigger's user in WriteTrigger.
        // Copying the account here makes a logon trigger wait for the user entered on this page.
        laUser.SetText(edUser.Text());
        SetModalResult(ui::mrOk);
        return;
    }
    btnBack.SetEnabled(true);
}

// From the account page the way leads back to the trigger page of the selected cycle, and from
// there to the program page if this action has one. The button is disabled wherever no earlier
// page exists.
void TTaskScheduleDialog::BackClick() {
    if (tsSchedule.Visible() && !pcSteps[kUserPage].Visible()) {
        if (!ShowProgPage) return;
        tsSchedule.SetVisible(false);
        tsProgram.SetVisible(true);
        btnBack.SetEnabled(false);
    } else if (pcSteps[kUserPage].Visible()) {
        ShowTriggerPage();
        btnBack.SetEnabled(ShowProgPage);
    }
    SetNextCaption(false);
}

// Writes the controls into the definition and registers it under taskName_. It relies on
// definition_ and action_ as FillForm left them. Returns 1 on success, 2 for an open quote in the
// task list, and otherwise the result belonging to the scheduler's error code.
int TTaskScheduleDialog::Finish(const std::wstring& task, int& taskNr, int& trgNr) {
    definition_->SetDescription(leDesc.Text());
    const std::wstring entry = UserDataEntry(CvAction);
    const bool named = CvAction == TCvAction::paSchedule || CvAction == TCvAction::paStarter ||
                       CvAction == TCvAction::paQmBackup;
    definition_->SetUserData(named ? entry + L"-" + task : entry);
    definition_->SetLogonType(rbLoggedUser.Checked() ? TLogonType::ltToken : TLogonType::ltPassword);
    definition_->SetHighestRunLevel(cbRunLevel.Checked());
    TWinTaskSettings& settings = definition_->Settings();
    settings.SetRunIfMissed(AdvSet.ReRun);
    settings.SetDisallowOnBatteries(AdvSet.PowerOnly);
    settings.SetStopOnBatteries(AdvSet.StopBattery);
    settings.SetWakeToRun(AdvSet.WakeUp);
    settings.SetRunOnlyIfNetwork(AdvSet.NetworkOnly);
    // A task moved with its program follows the program that edits it.
    const std::wstring execPath = Unquoted(action_->ExecPath());
    const std::wstring programDir = rtl::ExtractFilePath(RunningProgramPath());
    if (!rtl::AnsiSameText(rtl::ExtractFilePath(execPath), programDir))
        action_->SetExecPath(QuotedIf(JoinPath(programDir, rtl::ExtractFileName(execPath)), L" "));
    action_->SetExecWorkingDirectory(QuotedIf(edWorkDir.Text(), L" "));
    const std::optional<std::wstring> arguments = ArgumentLine();
    if (!arguments) {
        ErrorDialog(i18n::Gettext(L"Unmatched double quote in the task list!"));
        return 2;
    }
    action_->SetExecArguments(*arguments);
    try {
        // A refused trigger value is reported, but the run goes on to registration with what has
        // been set up to then.
        WriteTrigger();
    } catch (const rtl::EOleError& e) {
        ErrorDialog(i18n::Gettext(L"Error setting trigger: ") + SystemErrorMessage(e.ErrorCode()) + L" - " + e.Message());
    }
    // Read after WriteTrigger, which updates trgIndex_ when it adds or replaces the trigger.
    trgNr = trgIndex_;
    TWinTaskFolder* folder = TaskSchedule->TaskFolder();
    // A result from 0 up is the task's index in the folder, which the caller gets as taskNr; a
    // negative one means failure.
    const std::int32_t registered = folder->RegisterTask(taskName_, *definition_, edUser.Text(), edPwd.Text());
    if (registered >= 0) {
        taskNr = registered;
        return 1;
    }
    const std::uint32_t code = folder->ErrorCode();
    const std::wstring message = folder->ErrorMessage();
    ErrorDialog(i18n::Gettext(L"Could not create or modify scheduled task!") + L"\r\n" +
                SystemErrorMessage(static_cast<std::int32_t>(code)) + L" - " + message);
    // The edited task is read again, so the failed edits are gone.
    if (taskIndex_ >= 0) {
        // The pointers lead into the folder's list, which Refresh reads anew, so they are cleared
        // first. A definition of the wizard's own is not part of that list and is released at the
        // end of the run.
        definition_ = nullptr;
        action_ = nullptr;
        folder->Refresh();
    }
    return RegistrationFailureResult(code);
}
