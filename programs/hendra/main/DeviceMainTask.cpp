// The main window's commands: the start timer with the task of the command line, the task
// files (open, save, save as, desktop shortcut), the backup and synchronise runs with the busy
// state, and saving the settings when the window closes.
#include <windows.h>
#include <commdlg.h>

#include "platform/i18n/Translate.h"
#include "platform/i18n/TextMark.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/SysError.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/threads/Synchronize.h"
#include "programs/hendra/main/DeviceMain.h"
#include "programs/hendra/dialogs/HnDialogHelpers.h"
#include "programs/hendra/run/HnSynchronize.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/history/ListUtils.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/system/WinShell.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"

namespace {

const wchar_t* const kCaption = N_(L"Backup files from a portable device");

// A file dialog for task files; empty when it was cancelled.
std::wstring AskTaskFile(HWND owner, bool save, const std::wstring& title, const std::wstring& dir,
                         const std::wstring& name) {
    // The dialog edits this buffer in place: it goes in holding the suggested name and comes back
    // with the full path. A name that does not fit is cut to MAX_PATH - 1 characters and still
    // ends with a null.
    wchar_t file[MAX_PATH]{};
    lstrcpynW(file, name.c_str(), MAX_PATH);
    // The filter is written with bars because a null inside a literal would end it. Turned into
    // nulls, "Backup tasks|*.hnj|all|*.*|" becomes two pairs of text and pattern. The last bar and
    // the string's own terminator together form the double null that ends the list.
    std::wstring filter = SafeFormat(_(L"Backup tasks|*.%s"), {L"hnj"}) + L"|" + _(L"all") + L"|*.*|";
    for (wchar_t& c : filter)
        if (c == L'|') c = L'\0';
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = dir.c_str();
    ofn.lpstrTitle = title.c_str();
    // Added by the dialog when the user types a name without an extension.
    ofn.lpstrDefExt = L"hnj";
    ofn.Flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    return ok ? std::wstring(file) : std::wstring();
}

}  // namespace

// The item data of a tree node is the index of its object in the content of the device, which is
// how SaveDeviceTask and CleanupClick get from nodes to objects. The order is that of the picking.
std::vector<int> TMainForm::SelectedIndexes() const {
    std::vector<int> indexes;
    for (HTREEITEM item : tvObjects.Selection()) indexes.push_back(static_cast<int>(tvObjects.ItemData(item)));
    return indexes;
}

// Reverse of SelectedIndexes: it replaces the tree's selection by the nodes with these indexes. An
// index without a node is passed over silently, so the result can be shorter than the list.
void TMainForm::SelectNodesOf(const std::vector<int>& indexes) {
    // Depth first: an item, then its whole subtree, then its next sibling. A std::function is used
    // because the lambda has to call itself by name.
    std::function<HTREEITEM(HTREEITEM, LPARAM)> find = [&](HTREEITEM first, LPARAM data) -> HTREEITEM {
        for (HTREEITEM item = first; item; item = tvObjects.NextSibling(item)) {
            if (tvObjects.ItemData(item) == data) return item;
            if (HTREEITEM found = find(tvObjects.FirstChild(item), data)) return found;
        }
        return nullptr;
    };
    tvObjects.ClearSelection();
    for (int index : indexes)
        if (HTREEITEM item = find(tvObjects.FirstChild(TVI_ROOT), index)) tvObjects.AddToSelection(item);
}

// The caption shows the bare task name: "C:\Tasks\Phone.hnj" gives "Phone". An empty name leaves
// the program caption without a task. kCaption is only marked for translation where it is defined
// and is translated here, in the language current at the call.
void TMainForm::UpdateCaption(const std::wstring& taskName) {
    SetCaption(MakeWindowCaption(_(kCaption), taskName.empty() ? L"" : ChangeExt(rtl::ExtractFileName(taskName), L"")));
}

void TMainForm::StartTimer() {
    // Switched off first, because loading can open a question and the run pumps messages; either
    // would let the timer fire again in the middle of this method.
    tmStart.SetEnabled(false);
    ReloadDeviceList(hendra_.RunHeader());
    // The order matters: the task is loaded only if its file exists, and it is run only if it
    // loaded and the command line forces it. Without ForceTask the window stays open with the task
    // shown.
    if (!hendra_.TaskFileExists() || !LoadDeviceTask(hendra_.TaskName()) || !hendra_.CommandLine().ForceTask) return;
    ReadOptions();
    SetRunning(true);
    // Pumping messages during the run keeps the window alive and lets a click on the start button
    // reach StartClick, which sets the flag that the cancel test below reads.
    hendra_.OnProgress = [] { rtl::ProcessMessages(); };
    hendra_.RunLoadedTask([this] { return cancelRequested_; });
    hendra_.OnProgress = nullptr;
    SetRunning(false);
    if (hendra_.CommandLine().CloseProg) {
        hendra_.SaveDeviceLog();
        Close();
    } else if (closeWhenDone_) {
        Close();
    }
}

// Loads a task file and brings every control in line with it. On failure the device list is still
// rebuilt, but the caption loses its task name and the result is false.
bool TMainForm::LoadDeviceTask(const std::wstring& fileName) {
    // A run that closes the program by itself may have nobody to answer, so the question about a
    // device that is not ready is installed only for the other runs.
    if (!hendra_.CommandLine().CloseProg) {
        hendra_.AskConnect = [this](const std::wstring& name) {
            return ConfirmDialogAt(NearButton(bbOpen),
                                   SafeFormat(_(L"Portable device \"%s\" is not ready!"), {name}) + L"\r\n" +
                                       _(L"Please connect it to the computer and activate the device!") + L"\r\n" +
                                       _(L"Continue?"));
        };
    }
    // Nodes and rows refer to the content read before, so they go before the load can replace it.
    tvObjects.ClearAll();
    lvFiles.Clear();
    bool ok = hendra_.LoadDeviceTask(fileName);
    hendra_.AskConnect = nullptr;
    lbDevices.Clear();
    // Stays -1, meaning no line is chosen, when the device of the task is not among the connected
    // ones.
    int shown = -1;
    for (const TDeviceEntry& device : hendra_.Manager()->Devices()) {
        int line = lbDevices.Add(device.FriendlyName);
        if (hendra_.Device() && device.DeviceID == hendra_.Device()->DeviceID()) shown = line;
    }
    ShowDeviceData();
    if (!ok) {
        UpdateCaption(L"");
        return false;
    }
    lbDevices.SetItemIndex(shown);
    // The tree was emptied above, so its nodes have to be back before SelectNodesOf can look for
    // them.
    ReadDeviceContent(false);
    edDestDir.SetText(hendra_.Destination());
    ShowOptions();
    SelectNodesOf(hendra_.Selected());
    if (!tvObjects.Selection().empty()) ListFolderFiles(static_cast<int>(tvObjects.ItemData(tvObjects.Selection()[0])));
    bbShortcut.SetEnabled(true);
    // Set after the controls are filled, so that whatever the filling did to the status, a freshly
    // loaded task counts as unchanged.
    editStatus_ = esSaved;
    bbSave.SetEnabled(false);
    UpdateCaption(fileName);
    return true;
}

// Stores the selected folders by path, not by index, since an index only has a meaning within the
// content now read. An index without an object is skipped; without a device the name and the path
// list are empty.
void TMainForm::SaveDeviceTask(const std::wstring& fileName) {
    ReadOptions();
    std::vector<std::wstring> paths;
    if (TPortableDevice* device = hendra_.Device())
        for (int index : SelectedIndexes())
            if (TPortableDeviceObject* object = device->Content().GetObject(index)) paths.push_back(object->Path());
    try {
        hendra_.SaveDeviceTask(fileName, hendra_.Device() ? hendra_.Device()->DeviceName() : L"", paths);
    } catch (const rtl::Exception& e) {
        ErrorDialog(e.Message());
    }
    SetEditStatus(esSaved);
}

// Returns false when no file was chosen, and then nothing changes.
bool TMainForm::SaveDeviceTaskAs() {
    std::wstring file = AskTaskFile(Handle(), true, _(L"Save backup configuration for portable device"),
                                    hendra_.TaskDir(), rtl::ExtractFileName(hendra_.TaskName()));
    if (file.empty()) return false;
    SaveDeviceTask(file);
    UpdateCaption(file);
    bbShortcut.SetEnabled(true);
    return true;
}

void TMainForm::OpenClick() {
    if (AskToSaveTask() >= 2) return;
    std::wstring file = AskTaskFile(Handle(), false, _(L"Load backup configuration for portable device"),
                                    hendra_.TaskDir(), rtl::ExtractFileName(hendra_.TaskName()));
    if (file.empty()) return;
    hendra_.ClearLines();
    // Lets the emptied progress box be painted before the load keeps this thread busy.
    rtl::ProcessMessages();
    LoadDeviceTask(file);
}

// Result: 0 to go on, 1 to go on although a task without a name was left unsaved, 2 to stop.
// OpenClick therefore gives up from 2 upwards.
int TMainForm::AskToSaveTask() {
    if (editStatus_ != esChanged) return 0;
    int answer = ConfirmYesNoDialogAt(NearButton(bbOpen),
                                      SafeFormat(_(L"Save changed task to \"%s\"?"), {hendra_.TaskName()}), mbNo,
                                      dmActiveForm);
    if (answer == ui::mrYes) {
        if (hendra_.TaskName().empty()) SaveDeviceTaskAs();
        else SaveDeviceTask(hendra_.TaskName());
        return 0;
    }
    if (answer == ui::mrNo) {
        if (hendra_.TaskName().empty()) return 1;
        // The changes are given up, so the status goes back to saved and the same question does
        // not come up again for them.
        SetEditStatus(esSaved);
        return 0;
    }
    return 2;
}

void TMainForm::ShortcutClick() {
    const std::wstring task = hendra_.TaskName();
    if (task.empty()) return;
    // For "C:\Tasks\My phone.hnj" the name is "My phone", the link is "Cv-Hendra-My phone.lnk" on
    // the desktop, and the argument is the full path in quotes, which keep a path with blanks
    // together as one argument.
    const std::wstring name = ChangeExt(rtl::ExtractFileName(task), L"");
    const std::wstring link = MakeFileName(GetDesktopFolder(), L"Cv-Hendra-" + name, L"lnk");
    std::wstring question =
        sysfile::Attributes(link) != INVALID_FILE_ATTRIBUTES
            ? _(kCaption) + L"\r\n" + SafeFormat(_(L"Replace existing desktop shortcut \"%s\"?"), {L"Cv-Hendra-" + name})
            : _(kCaption) + L"\r\n" + SafeFormat(_(L"Create desktop shortcut for \"%s\"?"), {name});
    if (!ConfirmDialogAt(NearButton(bbShortcut), question)) return;
    HRESULT hr = CreateShellLinkEx(link, RunningProgramPath(), JoinPath(PrgPath, L"CvIcons.dll"), L"\"" + task + L"\" /f",
                                   hendra_.TaskDir(), _(L"Device backup: ") + name, 4, false);
    if (FAILED(hr)) ErrorDialogAt(NearButton(bbShortcut), _(L"Error creating desktop shortcut!") + L"\r\n" + rtl::SysErrorMessage(static_cast<DWORD>(hr)));
    else RefreshDesktop();
}

// One button starts and stops. The second click arrives while the first call is still inside
// RunSelectedBackup, through the messages pumped by OnProgress, so it may only set the flag and
// return.
void TMainForm::StartClick() {
    if (running_) {
        // The run stops after the file being copied; that file is left out.
        cancelRequested_ = true;
        bbStart.SetEnabled(false);
        return;
    }
    hendra_.ClearLines();
    ReadOptions();
    SetRunning(true);
    hendra_.OnProgress = [] { rtl::ProcessMessages(); };
    std::wstring count = hendra_.RunSelectedBackup([this] { return cancelRequested_; });
    hendra_.OnProgress = nullptr;
    // An empty result leaves the count shown before.
    if (!count.empty()) edFileCount.SetText(count);
    SetRunning(false);
    // The stop branch may have disabled the button, so it is enabled again after each run.
    bbStart.SetEnabled(true);
    // Posted, not called, so that the window closes only after this handler has returned.
    if (closeWhenDone_) PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

void TMainForm::CleanupClick() {
    TPortableDevice* device = hendra_.Device();
    if (running_ || !device || tvObjects.Selection().empty()) return;
    ReadOptions();
    TSynchronizeView view;
    view.ClearMemo = [this] { hendra_.ClearLines(); };
    view.AddLine = [this](const std::wstring& line) { hendra_.AddLine(line, 0); };
    view.SetLastDir = [this](const std::wstring& text) { edLastDir.SetText(text); };
    view.SetFileCount = [this](const std::wstring& text) { edFileCount.SetText(text); };
    view.ProcessMessages = [] { rtl::ProcessMessages(); };
    SetRunning(true);
    // No cancel test is handed to the synchronise run, so the start button is disabled here
    // instead of serving as a stop button.
    bbStart.SetEnabled(false);
    // The zip choice counts only together with compression: with cbComp off and cbZipComp on, both
    // flags are false.
    SynchronizeDevice(device->Content(), SelectedIndexes(), edDestDir.Text(), device->DeviceName(),
                      {cbComp.Checked(), cbComp.Checked() && cbZipComp.Checked()}, view);
    SetRunning(false);
    bbStart.SetEnabled(true);
    if (closeWhenDone_) PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

void TMainForm::CopyClick() {
    HWND memo = meProgress.Handle();
    DWORD start = 0, end = 0;
    SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Equal ends mean that nothing is marked; then the whole text is selected (0 to -1) and
    // copied. The start value -1 below takes the selection away again, also one the user had made.
    if (start == end) SendMessageW(memo, EM_SETSEL, 0, -1);
    SendMessageW(memo, WM_COPY, 0, 0);
    SendMessageW(memo, EM_SETSEL, static_cast<WPARAM>(-1), 0);
}

void TMainForm::FormClose() {
    ReadOptions();
    // Has to come before SaveSettings reads the items of the combo box, so that the current folder
    // is in the saved history.
    AddToComboHistory(edDestDir, edDestDir.Text());
    RECT r;
    GetWindowRect(Handle(), &r);
    // A failed save is reported and goes no further, so it does not keep the rest of the closing
    // from running.
    try {
        hendra_.SaveSettings(r.top, r.left, ComboItems(edDestDir));
    } catch (const rtl::Exception& e) {
        ErrorDialog(e.Message());
    }
}
