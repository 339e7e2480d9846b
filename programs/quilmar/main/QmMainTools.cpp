// The main window's tools: destination folder, volume name, placeholder, profile files, backup
// log and the exclusion lists.
#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "programs/quilmar/main/QmMain.h"
#include "suite/controls/inputs/PhDlg.h"
#include "suite/controls/lists/SelectFromListDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/shell/ShellDirDlg.h"
#include "suite/controls/shell/ShowFilesDlg.h"
#include "suite/controls/viewer/ShowMemo.h"
#include "suite/core/paths/PlaceHolders.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/system/WinDevUtils.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/WinUtils.h"

// Serves the buttons around the destination, the two viewers and the exclusion lists. A folder
// picked in the chooser or turned into a volume path goes through SetDestination, which sets the
// edit, DestDir and RealDir together, whereas a placeholder is inserted straight into the edit. An
// exclusion list is stored as one comma-separated string, taken apart for the editor or the list
// box and joined again when the editing was accepted.
void TMainForm::SetDestination(const std::wstring& dir) {
    leBackupDir.SetText(dir);
    DestDir = dir;
    RealDir = ExpandVolumePath(dir, true);
    SetChanged();
}

void TMainForm::btDestClick() {
    // A placeholder names no folder on disk, so the chooser starts at the part of RealDir that
    // comes before it.
    std::wstring dir = GetPathBeforePlaceholder(RealDir);
    if (ChooseDirectory(_(L"Select destination directory"), true, true, L"", dir)) SetDestination(dir);
}

void TMainForm::btnVolumeClick() {
    std::wstring path = MakeVolumePath(leBackupDir.Text());
    // An empty result means that there is no volume path for this text, and the destination stays
    // as it was.
    if (!path.empty()) SetDestination(path);
}

void TMainForm::btnPlaceholderClick() {
    std::wstring ph = SelectPlaceholder(GetScreenBottomRight(btnPlaceholder), ptTime, L"");
    std::wstring label;
    // The volume placeholder is refused when the label of the drive holding the profile cannot be
    // read. Only the success of the query counts here; the label itself is not used.
    if (rtl::SameText(ph, L"%volume%") && !GetVolumeLabel(MailDir, label)) {
        ShowMainError(_(L"Placeholder for volume name is only available for source directories on same drive!"));
        return;
    }
    if (!ph.empty()) {
        // The edit keeps its caret while the picker is open: the placeholder goes there.
        DWORD start = 0, end = 0;
        SendMessageW(leBackupDir.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // Selected text is replaced, and with a bare caret the placeholder is inserted at that
        // point. TRUE lets the user undo the step in the edit.
        SendMessageW(leBackupDir.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(ph.c_str()));
        SetChanged();
    }
    leBackupDir.SetFocus();
}

void TMainForm::bbShowFilesClick() {
    ShowDirectoryFiles(lblProfile.Text() + L": " + ProfileList.GetProfileName(MailProfile), MailDir);
}

void TMainForm::bbShowLogClick() {
    std::wstring log = GetTaskLogFileName(BuTaskName);
    // Without a task file the name is only the log folder, which is no log either.
    const DWORD attributes = sysfile::Attributes(log);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ShowMainError(_(L"Log file not found: ") + log);
        return;
    }
    ShowTextFileEx(MakeWindowCaption(_(L"Show log file"), L""), log, _(L"Previous section"), _(L"Next section"),
                   L"Corvane -", _(L"Previous error"), _(L"Next error"), L"  *** ",
                   SafeFormat(_(L"Log files|*.%s|all|*.*"), {L"log"}), DialogPos, 0, stModal, 253,
                   SuiteSettings.PrinterSettings, 0);
}

// The list is both input and result. It is rewritten only after the dialog was accepted, so on
// false the caller's string is unchanged and its list box needs no refresh.
bool TMainForm::EditFilterList(const std::wstring& caption, std::wstring& list) {
    std::vector<std::wstring> items;
    // ReadNextItem takes the items off the string it is given, so the loop uses up a copy and ends
    // when nothing is left.
    std::wstring rest = list, text;
    while (!rest.empty()) items.push_back(ReadNextItem(rest, L','));
    if (!SelectFromList(GetScreenTopRight(*this), caption, _(L"Filter expressions:"), L"",
                        soEdit | soOrder | soDelAll | soNoConfirm, 0, tcUpper, L"", items, text))
        return false;
    list.clear();
    // The comma is added only once the list has text: BAK and LOCK become "BAK,LOCK". Removing all
    // items leaves an empty string.
    for (const std::wstring& item : items) list += (list.empty() ? L"" : L",") + item;
    return true;
}

// The box is rebuilt from the string each time, both when the window opens and after an edit. An
// empty string leaves it empty.
void TMainForm::ShowFilterList(ui::ListBox& box, const std::wstring& list) {
    box.Clear();
    std::wstring rest = list;
    while (!rest.empty()) box.Add(ReadNextItem(rest, L','));
}

void TMainForm::bbEditFilesClick() {
    if (EditFilterList(lblExcludedFiles.Text(), ExcludedFiles)) ShowFilterList(lbExcludedFiles, ExcludedFiles);
}

void TMainForm::bbEditTypesClick() {
    if (EditFilterList(lblExcludedTypes.Text(), ExcludedTypes)) ShowFilterList(lbExcludedTypes, ExcludedTypes);
}
