// The main window's commands on the groups, the shown group's task list, its password and
// its options.
#include <memory>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/FileNameParts.h"
#include "programs/lunsett/main/LsMainForm.h"
#include "suite/controls/inputs/InpText.h"
#include "suite/controls/lists/EditHistListDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/passwords/NewPwdDlg.h"
#include "suite/controls/shell/ShellDirDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/crypto/SettingPasswords.h"

namespace lunsett {
namespace {

// Cuts blanks and tabs from both ends and leaves inner ones. For " ab " the first kept index is 1
// and the last is 2, so the length is 2 - 1 + 1 = 2. Text of blanks alone is caught first, because
// its missing index cannot be used as a start.
std::wstring Trimmed(const std::wstring& s) {
    const size_t first = s.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return L"";
    return s.substr(first, s.find_last_not_of(L" \t") - first + 1);
}

// Group names are words of the unattended command line: one that begins like an option would be
// read as that option (a group "-end:shutdown" would shut the computer down), and a comma or a
// double quote would split it into other names.
bool IsUsableGroupName(const std::wstring& name) {
    return !name.empty() && name[0] != L'/' && name[0] != L'-' && name.find_first_of(L",\"") == std::wstring::npos;
}

std::wstring UnusableGroupNameText(const std::wstring& name) {
    return PlainTextHint(mdtError, SafeFormat(_(L"The group name \"%s\" cannot be used: it must not begin with \"/\" or \"-\" "
                        L"nor hold a comma or a double quote!"),
                      {name}));
}

}  // namespace

// Asks for a name, then either appends a group and shows it or offers to show the existing one.
// The trimmed name is the one tested, searched and stored, so blanks around it cannot create a
// second group.
void TMainForm::bbNewGroupClick() {
    const POINT pos = GetScreenTopLeft(bbNewGroup);
    std::wstring name;
    if (!InputText(pos, _(L"Add new group"), _(L"Name:"), false, name)) return;
    name = Trimmed(name);
    // A group without a name could be neither shown nor started by name.
    if (name.empty()) return;
    if (!IsUsableGroupName(name)) {
        ErrorDialogAt(pos, UnusableGroupNameText(name));
        return;
    }
    auto& groups = starter_.Settings.groups;
    const int found = FindGroup(groups, name);
    if (found < 0) {
        TTaskProperties group(name);
        // Taken before the push, so the number is the zero-based place the group is about to get:
        // with three groups it is 3.
        group.Index = static_cast<int>(groups.size());
        groups.push_back(group);
        // cbTasks and the groups must grow together, since an index into one is used for the
        // other.
        cbTasks.Add(name);
        ShowGroup(static_cast<int>(groups.size()) - 1);
    } else if (ConfirmDialogAt(pos, SafeFormat(_(L"Group \"%s\" already exists - Edit?"), {name}), mbYes)) {
        ShowGroup(found);
    }
}

// Lets the user edit copies of the groups and replaces the real ones only after the dialog was
// confirmed. Each list entry carries its group as an object, so the other properties follow a
// renamed or moved entry.
void TMainForm::bbEditGroupsClick() {
    auto& groups = starter_.Settings.groups;
    TObjectList list;
    for (const TTaskProperties& g : groups) list.Add(g.Desc, std::make_shared<TTaskProperties>(g));
    int index = TaskIndex;
    if (!EditHistoryList(GetScreenBottomRight(bbEditGroups), _(L"Edit group list"), _(L"Backup groups"), list, true, true,
                         index))
        return;
    std::vector<TTaskProperties> kept;
    for (size_t i = 0; i < list.Count(); ++i) {
        TTaskProperties group = *std::static_pointer_cast<TTaskProperties>(list.ObjectAt(i));
        // A refused name does not lose the group: the copy still has its former Desc and is kept
        // under it.
        if (IsUsableGroupName(list[i]))
            group.Desc = list[i];
        else
            ErrorDialog(UnusableGroupNameText(list[i]));
        kept.push_back(std::move(group));
    }
    // One group has to exist for ShowGroup to have something to show, so an emptied list gets a
    // fresh one.
    if (kept.empty()) {
        TTaskProperties group(L"");
        group.Desc = _(L"New group");
        kept.push_back(group);
        index = 0;
    }
    // The index from the dialog may not fit the new list; the first group is then shown.
    if (index < 0 || index >= static_cast<int>(kept.size())) index = 0;
    groups = std::move(kept);
    cbTasks.Clear();
    for (const TTaskProperties& g : groups) cbTasks.Add(g.Desc);
    // The old index refers to the replaced list. With -1 StoreGroup does nothing until ShowGroup
    // sets a valid index.
    TaskIndex = -1;
    ShowGroup(index);
}

void TMainForm::bbAddTaskClick() {
    // A reference into the settings, so the assignment at the end is what the next call starts
    // from.
    std::wstring& lastDir = starter_.Settings.lastDir;
    const TOpenFileRequest request{_(L"Select backup task"), lastDir.empty() ? JobDir : lastDir,
                                   SafeFormat(_(L"Backup tasks|*.%s|all|*.*"), {L"buj"}), true};
    std::vector<std::wstring> files;
    // OpenFiles is a replaceable callable and may be unset; that is handled like a cancelled
    // dialog.
    if (!OpenFiles || !OpenFiles(Handle(), request, files) || files.empty()) return;
    for (const std::wstring& file : files) lbTasks.AddChecked(file, true);
    lastDir = rtl::ExtractFilePath(files.back());
}

void TMainForm::bbRemTaskClick() {
    const int index = lbTasks.ItemIndex();
    if (index < 0) return;
    lbTasks.Delete(index);
    // Selects the entry that moved into the gap, or the new last one. Deleting index 2 of three
    // leaves two, so 1 is selected; deleting the sole entry gives -1, no selection.
    lbTasks.SetItemIndex(index < lbTasks.Count() ? index : lbTasks.Count() - 1);
}

// Swaps the selected task with its upper neighbour and lets the selection follow, so repeated
// clicks move the same task. The first entry and a missing selection are both ruled out by the one
// test.
void TMainForm::UpBtnClick() {
    const int index = lbTasks.ItemIndex();
    if (index <= 0) return;
    lbTasks.Exchange(index, index - 1);
    lbTasks.SetItemIndex(index - 1);
}

void TMainForm::DownBtnClick() {
    const int index = lbTasks.ItemIndex();
    if (index < 0 || index >= lbTasks.Count() - 1) return;
    lbTasks.Exchange(index, index + 1);
    lbTasks.SetItemIndex(index + 1);
}

// Asks until the password can be stored or the user cancels. UserPwd changes only on success, so
// after a cancel the former password is still there.
bool TMainForm::AskUserPassword() {
    const POINT pos = GetScreenBottomRight(btnUserPwd);
    for (;;) {
        TNewPwdDialog dialog;
        std::wstring pwd;
        if (!dialog.Execute(pos, _(L"User name: ") + edAccount.Text(), pwd, true, false, 2)) return false;
        // The settings file keeps at most 64 characters of the ANSI code page; any other
        // password would be stored changed and every later logon would fail.
        const std::wstring problem = SettingPasswordProblem(pwd);
        if (problem.empty()) {
            UserPwd = pwd;
            return true;
        }
        ErrorDialogAt(pos, problem);
    }
}

void TMainForm::btnUserPwdClick() {
    if (!AskUserPassword()) return;
    // The choice follows the password: an empty one selects the prompt, any other the fixed
    // password.
    rbPwdPrompt.SetChecked(UserPwd.empty());
    rbPwdFixed.SetChecked(!UserPwd.empty());
}

// A fixed password needs a value, so it is asked for at once if none is known. Cancelling puts the
// choice back to the prompt.
void TMainForm::rbPwdFixedClick() {
    if (!UserPwd.empty() || AskUserPassword()) return;
    rbPwdFixed.SetChecked(false);
    rbPwdPrompt.SetChecked(true);
}

// The display time counts only for "Close automatically" (1) and "Wait for prompt only on errors"
// (3), so its controls are hidden for the other choices.
void TMainForm::rgStatusClick() {
    const int status = rgStatus.ItemIndex();
    for (ui::Window* w : std::initializer_list<ui::Window*>{&laWait, &reWait, &udWait, &laWaitUnit})
        w->SetVisible(status == 1 || status == 3);
}

// Ticking needs a value above 0, because UpdateDelayControls derives the tick from the value; 0
// becomes 20 seconds, while a value already entered stays.
void TMainForm::cbDelayClick() {
    // Unticking must end the delay, not only the tick: the run uses the value alone.
    if (!cbDelay.Checked())
        reDelay.SetValue(0);
    else if (reDelay.Value() == 0)
        reDelay.SetValue(20);
}

// The chooser opens at the directory found from the entered text, with BackupSettingsDir as the
// other argument for the search. The field changes only when the choice is confirmed.
void TMainForm::bbLogDirClick() {
    std::wstring dir = FindExistingDir(edLogDir.Text(), BackupSettingsDir);
    if (ChooseDirectory(_(L"Select log directory"), true, true, BackupSettingsDir, dir)) edLogDir.SetText(dir);
}

}  // namespace lunsett
