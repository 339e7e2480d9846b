/*
 * Shows the task groups of the starter settings in one window, one group at a time, and runs the
 * chosen group. The controls are a working copy: ShowGroup fills them from the group at TaskIndex
 * and StoreGroup writes them back, so a store has to precede each switch, save or run.
 * SaveStarterSettings then writes the settings object, not the controls. During a run `running_`
 * blocks a second start and a change of group, and it postpones closing until the run has
 * returned.
 */
#include "programs/lunsett/LsMainForm.h"

#include "platform/i18n/Translate.h"
#include "programs/lunsett/LsRun.h"
#include "suite/controls/PwdDlg.h"
#include "suite/controls/ShowMessageDlg.h"
#include "suite/core/IniFileUtils.h"
#include "suite/core/WinUtils.h"

namespace lunsett {
namespace {

ui::FormParams MainFormParams() {
    ui::FormParams params;
    params.className = TMainForm::kClassName;
    params.caption = L"Start Corvane under different user account";
    params.clientWidth = 560;
    params.clientHeight = 470;
    params.border = ui::Border::Single;
    params.minimizeBox = true;
    params.keyPreview = true;
    params.position = ui::Position::ScreenCenter;
    return params;
}

// The whole text must be a number: "12" gives 12, while an empty field or "12x" gives `def`. A
// minus sign is accepted.
int IntOf(const ui::Edit& edit, int def) {
    const std::wstring text = edit.Text();
    wchar_t* end = nullptr;
    long n = std::wcstol(text.c_str(), &end, 10);
    return text.empty() || *end ? def : static_cast<int>(n);
}

std::wstring FileNamePart(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

TMainForm::TMainForm(TStarter& starter) : ui::Form(MainFormParams()), starter_(starter) {
    CreateControls();
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) {
        if (running_) {
            // Closing now would destroy the window under the waiting run; it closes afterwards.
            closeWhenDone_ = true;
            canClose = false;
        }
    };
    OnClose = [this] {
        // The order matters: saving writes the settings object, which lacks the latest edits until
        // StoreGroup has copied them in.
        StoreGroup();
        SaveStarterSettings();
    };
}

void TMainForm::CreateControls() {
    laGroups.Create(*this, {.bounds = {10, 10, 200, 16}, .caption = L"Group name:"});
    cbTasks.Create(*this, {.bounds = {10, 28, 300, 24}, .hint = L"Group name", .dropDownCount = 15});
    laTasks.Create(*this, {.bounds = {10, 60, 200, 16}, .caption = L"Backup tasks:"});
    lbTasks.Create(*this, {.bounds = {10, 78, 300, 120}, .hint = L"Selected backup tasks"});
    edAccount.Create(*this, {.bounds = {320, 28, 230, 22}, .hint = L"User account"});
    gbPassword.Create(*this, {.bounds = {320, 60, 230, 70}, .caption = L"Password"});
    rbPwdPrompt.Create(gbPassword, {.bounds = {10, 20, 210, 20}, .caption = L"Prompt for password", .checked = true});
    rbPwdFixed.Create(gbPassword, {.bounds = {10, 44, 210, 20}, .caption = L"Use fixed password"});
    cbRunAs.Create(*this, {.bounds = {320, 140, 230, 20}, .caption = L"Run as administrator"});
    // The item's index is what the group stores as Status, and ShowGroup tests for 1 and 3, so
    // reordering the items would change the meaning of saved settings.
    rgStatus.Create(*this, {.bounds = {10, 206, 300, 130}, .caption = L"Status window",
                            .items = {L"None", L"Close automatically", L"Always wait for prompt",
                                      L"Wait for prompt only on errors", L"Show only on errors"},
                            .itemIndex = 1});
    laWait.Create(*this, {.bounds = {10, 344, 140, 16}, .caption = L"Status display time:"});
    // Two characters limit the time to 99 seconds. The initial 5 is also what StoreGroup falls
    // back to when the text is no number.
    reWait.Create(*this, {.bounds = {155, 341, 40, 22}, .hint = L"Number of seconds", .text = L"5", .maxLength = 2});
    cbSplash.Create(*this, {.bounds = {320, 206, 230, 20}, .caption = L"No splash screen"});
    cbSound.Create(*this, {.bounds = {320, 230, 230, 20}, .caption = L"Play sound"});
    cbParallel.Create(*this, {.bounds = {320, 254, 230, 20}, .caption = L"Parallel processing of tasks"});
    cbDelay.Create(*this, {.bounds = {320, 278, 160, 20}, .caption = L"Delay between tasks"});
    reDelay.Create(*this, {.bounds = {485, 276, 60, 22}, .hint = L"Number of seconds", .text = L"0", .maxLength = 4});
    edLogDir.Create(*this, {.bounds = {320, 310, 230, 22}, .hint = L"Directory for log files:"});
    cbMail.Create(*this, {.bounds = {320, 340, 230, 20}, .caption = L"Send mail on errors"});
    btnStart.Create(*this, {.bounds = {10, 380, 150, 30}, .caption = L"Start backup"});
    btnQuit.Create(*this, {.bounds = {450, 380, 100, 30}, .caption = L"Quit"});
    laVersion.Create(*this, {.bounds = {10, 440, 540, 16}});

    cbTasks.OnChange = [this] {
        // A change that reaches the list during a run (a posted message) is undone.
        if (running_) {
            cbTasks.SetItemIndex(TaskIndex);
            return;
        }
        // Must run before ShowGroup, which moves TaskIndex and overwrites the controls; the edits
        // of the group being left would be lost.
        StoreGroup();
        ShowGroup(cbTasks.ItemIndex());
    };
    cbParallel.OnClick = [this] { UpdateDelayControls(); };
    // Unticking the box must also end the delay, not only hide it.
    cbDelay.OnClick = [this] {
        if (!cbDelay.Checked()) reDelay.SetText(L"0");
        reDelay.SetEnabled(cbDelay.Checked() && cbParallel.Checked());
    };
    rbPwdPrompt.OnClick = [this] {
        // Forgets the password at once, so the next StoreGroup saves an empty one together with
        // the prompt setting.
        if (rbPwdPrompt.Checked()) UserPwd.clear();
    };
    CreateDialogControls();
    btnStart.OnClick = [this] { StartClick(); };
    btnQuit.OnClick = [this] { Close(); };
}

void TMainForm::FormShow() {
    laVersion.SetText(starter_.ProgVersName);
    ShowDialogs();
    auto& groups = starter_.Settings.groups;
    // ShowGroup and StartClick index into the list, so it must hold at least one group.
    if (groups.empty()) {
        TTaskProperties group(L"");
        group.Desc = _(L"New group");
        groups.push_back(group);
    }
    // Added in list order, because the index in the box is used directly as the index of the
    // group.
    for (const TTaskProperties& g : groups) cbTasks.Add(g.Desc);
    // A group named in the options takes precedence over the one used last. If the name is not
    // found, the first group is shown.
    const std::wstring& first = starter_.Options.LastTask.empty() ? starter_.Settings.lastTask : starter_.Options.LastTask;
    int index = FindGroup(groups, first);
    // The mail switch belongs to the settings as a whole, not to a group, so it is set here once
    // and not in ShowGroup.
    cbMail.SetChecked(starter_.Settings.mail.Enabled);
    ShowGroup(index < 0 ? 0 : index);
}

void TMainForm::ShowGroup(int index) {
    // A negative index means no selection; the current group then stays shown.
    if (index < 0) return;
    TaskIndex = index;
    TTaskProperties& g = starter_.Settings.groups[static_cast<size_t>(index)];
    starter_.Settings.lastTask = g.Desc;
    cbTasks.SetItemIndex(index);
    edLogDir.SetText(g.AltLogDir);
    edAccount.SetText(g.User);
    UserPwd = g.Pwd;
    // Without a stored password there is nothing fixed to use. The group itself is changed, not
    // just the radio buttons.
    if (g.Pwd.empty()) g.PwdPrompt = true;
    rbPwdPrompt.SetChecked(g.PwdPrompt);
    rbPwdFixed.SetChecked(!g.PwdPrompt);
    rgStatus.SetItemIndex(g.Status);
    cbSplash.SetChecked(g.NoSplash);
    cbSound.SetChecked(g.PlaySoundW);
    cbParallel.SetChecked(g.ParProc);
    cbRunAs.SetChecked(g.RunAs);
    reDelay.SetText(std::to_wstring(g.StartDelay));
    reWait.SetText(std::to_wstring(g.Delay));
    lbTasks.Clear();
    // "# " marks a disabled task and only the file name is shown. StoreGroup does not read this
    // list back, so the marks never reach the settings.
    for (const auto& t : g.Tasks) lbTasks.Add((t.enabled ? L"" : L"# ") + FileNamePart(t.file));
    if (!g.Tasks.empty()) lbTasks.SetItemIndex(0);
    reWait.SetVisible(g.Status == 1 || g.Status == 3);
    laWait.SetVisible(g.Status == 1 || g.Status == 3);
    // Comes after the parallel box and the delay text are set, because it derives its state from
    // both.
    UpdateDelayControls();
}

void TMainForm::StoreGroup() {
    if (TaskIndex < 0) return;
    TTaskProperties& g = starter_.Settings.groups[static_cast<size_t>(TaskIndex)];
    starter_.Settings.lastTask = g.Desc;
    g.AltLogDir = edLogDir.Text();
    g.User = edAccount.Text();
    g.Pwd = UserPwd;
    // "Use fixed password" with no password entered is stored as prompting, matching what
    // ShowGroup does on loading.
    g.PwdPrompt = rbPwdPrompt.Checked() || g.Pwd.empty();
    g.Status = rgStatus.ItemIndex();
    g.NoSplash = cbSplash.Checked();
    g.PlaySoundW = cbSound.Checked();
    g.ParProc = cbParallel.Checked();
    g.RunAs = cbRunAs.Checked();
    // An unticked box stores 0 whatever the field still contains.
    g.StartDelay = cbDelay.Checked() ? IntOf(reDelay, 0) : 0;
    g.Delay = IntOf(reWait, 5);
    starter_.Settings.mail.Enabled = cbMail.Checked();
}

void TMainForm::UpdateDelayControls() {
    cbDelay.SetEnabled(cbParallel.Checked());
    reDelay.SetEnabled(cbParallel.Checked());
    // The tick is not stored separately: a delay of 12 shows it set, 0 or an unreadable text shows
    // it cleared.
    cbDelay.SetChecked(IntOf(reDelay, 0) > 0);
}

// A failed save is shown and not passed on, so closing the window or starting a run continues
// after the message.
void TMainForm::SaveStarterSettings() {
    try {
        auto ini = TUnicodeIniFile::CreateForWrite(starter_.IniName, false);
        WriteStarterSettings(*ini, starter_.Settings);
        ini->Commit();
    } catch (const rtl::Exception& e) {
        ErrorDialog(e.Message());
    }
}

void TMainForm::SetRunning(bool running) {
    running_ = running;
    // Disabling the group box also blocks the two radio buttons inside it. The quit button stays
    // usable, since OnCloseQuery turns a close during the run into a later one.
    for (ui::Window* w : std::initializer_list<ui::Window*>{&cbTasks, &lbTasks, &btnStart, &edAccount, &gbPassword})
        w->SetEnabled(!running);
}

void TMainForm::StartClick() {
    if (running_) return;
    // Stored and saved first, so the run and the file both have what the window shows.
    StoreGroup();
    SaveStarterSettings();
    TGroupRun run;
    run.CvPath = starter_.CvPath;
    run.AIniPath = starter_.AIniPath;
    run.ShowError = [](const std::wstring& text) { ErrorDialog(text); };
    // The run goes by the return value: true only when the dialog was confirmed with OK.
    run.AskPassword = [this](const TTaskProperties& g, std::wstring& pwd) {
        TPasswordDialog dialog;
        int enc = 0;
        return dialog.Execute(POINT{-1, 0}, Text(),
                              SafeFormat(_(L"Enter the password for user \"%s\"\r\nto start the the backups of group \"%s\""),
                                         {g.User, g.Desc}),
                              false, false, pwd, enc) == IDOK;
    };
    SetRunning(true);
    // The run works on its own copy of the group, so nothing done in the window meanwhile can
    // touch its task list or its processes.
    run.RunTaskGroup(starter_.Settings.groups[static_cast<size_t>(TaskIndex)], true);
    // Has to precede the posted close, as OnCloseQuery would refuse again while `running_` is set.
    SetRunning(false);
    // Posted instead of closing directly, so this handler has returned before the window is
    // destroyed.
    if (closeWhenDone_) PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

}  // namespace lunsett
