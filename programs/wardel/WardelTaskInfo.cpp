// The selected folder's task shown below the folder list, its kept versions, and editing the
// task in the backup program.
#include <windows.h>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/TextCase.h"
#include "platform/ui/controls/PathField.h"
#include "programs/wardel/WardelMain.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"
#include "suite/scheduling/WinExecute.h"

namespace {

std::wstring QuotedIfBlank(const std::wstring& text) {
    return text.find(L' ') == std::wstring::npos ? text : L"\"" + text + L"\"";
}

std::wstring MethodText(int destMode) {
    switch (destMode) {
        case 0: return _(L"Separate directories for drives");
        case 1: return _(L"Full original directory structure");
        default: return _(L"Invalid task configuration");
    }
}

std::wstring CompressionText(int compress) {
    if (compress == 0) return _(L"No compression");
    return _(L"Compress files") + L" " + (compress == 1 ? _(L"as gz") : _(L"as zip"));
}

}  // namespace

TMonTask* TfrmWardel::SelectedTask() {
    const int index = lbDirs.ItemIndex();
    return index >= 0 && index < static_cast<int>(Tasks.size()) ? Tasks[static_cast<std::size_t>(index)].get() : nullptr;
}

void TfrmWardel::ShowTaskInfo(const TMonTask& task) {
    ui::SetPathText(edTask, task.BuTask);
    bbEdit.SetEnabled(task.GetRunStatus() == rsOff && !editing_);
    ui::SetPathText(edDest, task.DestDir);
    laMethod.SetText(_(L"Method: ") + MethodText(task.DestMode));
    laCompress.SetText(CompressionText(task.Compress));
    showingTask_ = true;
    reRetain.SetValue(task.RetainBak);
    showingTask_ = false;
}

void TfrmWardel::ClearTaskInfo() {
    edTask.SetText(L"");
    edDest.SetText(L"");
    laMethod.SetText(L"");
    laCompress.SetText(L"");
    bbEdit.SetEnabled(false);
    showingTask_ = true;
    reRetain.SetValue(0);
    showingTask_ = false;
    // The interval is the program's, not the task's: an empty panel leaves it as it is.
}

void TfrmWardel::ShowSelectedTask() {
    if (const TMonTask* task = SelectedTask())
        ShowTaskInfo(*task);
    else
        ClearTaskInfo();
}

void TfrmWardel::RetainChanged() {
    if (showingTask_) return;
    if (TMonTask* task = SelectedTask()) task->RetainBak = static_cast<int>(reRetain.Value());
}

// The backup program edits the task; Wardel waits for it and takes the task again.
void TfrmWardel::EditTask() {
    TMonTask* selected = SelectedTask();
    if (!selected || editing_ || selected->GetRunStatus() != rsOff) return;
    // The list may change while the editor runs (a folder removed): keep the names, find it again.
    const std::wstring taskFile = selected->BuTask;
    const std::wstring dir = selected->Dir;
    if (sysfile::Attributes(taskFile) == INVALID_FILE_ATTRIBUTES) {
        ErrorDialog(PlainTextHint(mdtError, _(L"Task not found") + L": " + taskFile));
        return;
    }
    // Without the backup program the command line would begin with the task file itself.
    if (CvPath.empty()) {
        ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"\"%s\" not found on this system!"), {L"Corvex.exe"})));
        return;
    }
    editing_ = true;
    bbEdit.SetEnabled(false);
    std::int32_t result = 0;
    try {
        HANDLE process = StartProcess(QuotedIfBlank(CvPath) + L" " + QuotedIfBlank(taskFile) + L" /edit", L"");
        result = WaitForProcess(process, 0, false);
    } catch (const EProcessError& e) {
        editing_ = false;
        ErrorDialogAt(CenterOnMainFormPos, PlainTextHint(mdtError, e.Message()));
        ShowSelectedTask();
        return;
    }
    editing_ = false;
    TMonTask* task = nullptr;
    for (auto& mt : Tasks)
        if (mt->BuTask == taskFile && mt->Dir == dir) task = mt.get();
    if (result != 0) {
        // A code of the backup program reads as its own text, not as a Windows error.
        const std::wstring text = IsBackupResult(result) ? GetBackupResultText(static_cast<int>(ChildExitCode(result)))
                                                         : SystemErrorMessage(result);
        ErrorDialogAt(CenterOnMainFormPos, PlainTextHint(mdtError, SafeFormat(_(L"Error on executing Corvane: %s"), {text})));
    } else if (task) {
        CheckEditedTask(*task);
    }
    RefreshDirList();
    ShowSelectedTask();
}

void TfrmWardel::CheckEditedTask(TMonTask& task) {
    rtl::StringList<int> sources;
    switch (CheckTaskFile(task.BuTask, &sources)) {
        case 0: break;
        case 1: ErrorDialog(PlainTextHint(mdtError, InvalidTaskMessage(task.BuTask))); task.MonStatus = mtInvalid; return;
        case 2:
            ErrorDialog(PlainTextHint(mdtError, _(L"Task file not found") + L": " + task.BuTask));
            task.MonStatus = mtInvalid;
            return;
        default:
            ErrorDialog(PlainTextHint(mdtError, _(L"Error reading from backup task") + L": " + task.BuTask));
            task.MonStatus = mtInvalid;
            return;
    }
    bool listed = false;
    for (std::size_t i = 0; i < sources.Count(); ++i)
        if (SameDirName(sources[i], task.Dir)) listed = true;
    if (!listed) {
        ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"Directory \"%s\" not specified in %s!"), {task.Dir, task.BuTask})));
        task.MonStatus = mtInvalid;
        return;
    }
    // A task that is usable again is enabled by its edit.
    task.MonStatus = mtEnabled;
    task.MonStatus = LoadTask(task);
}
