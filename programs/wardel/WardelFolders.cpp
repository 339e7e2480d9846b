// The folder list of the main window and its commands: the drawn lines with their run-status
// icons and check marks, adding a monitored folder from a backup task file, removing one,
// showing its selection rules, and showing a daily log file.
#include <windows.h>

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/FileNameParts.h"
#include "programs/wardel/ShowFilterDialog.h"
#include "programs/wardel/WardelMain.h"
#include "suite/controls/lists/EditFileListDlg.h"
#include "suite/controls/lists/SelectFromListDlg.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/WinUtils.h"

namespace {

// The icon of a line by its folder's state: watched, copying, or invalid and not watched.
const wchar_t* DirIconName(const TMonTask& task) {
    switch (task.GetRunStatus()) {
        case rsWatch: return L"arrow-right-blue";
        case rsBackup: return L"arrow-right-red";
        default: return task.MonStatus == mtInvalid ? L"ball-red" : nullptr;
    }
}

std::wstring ChooseFile(HWND owner, const std::wstring& title, const std::wstring& dir, const std::wstring& filter) {
    std::vector<std::wstring> files;
    if (!OpenFilesWithDialog(owner, {.title = title, .initialDir = dir, .filter = filter}, files) || files.empty())
        return {};
    return files.front();
}

}  // namespace

void TfrmWardel::CreateDirList() {
    lbDirs.Create(*this, {.bounds = {8, 8, 394, 110}, .anchors = ui::akLeft | ui::akTop | ui::akRight});
    lbDirs.SelectedText = RGB(0, 0, 0x80);     // navy
    lbDirs.SelectedBack = RGB(0xA6, 0xCA, 0xF0);  // light blue
    lbDirs.OnDrawContent = [this](const DRAWITEMSTRUCT& item, const RECT& content, COLORREF) {
        DrawDirLine(item, content);
    };
    lbDirs.OnClickCheck = [this](int index) { lbDirsClickCheck(index); };
    AddBuiltinIcons(dirIcons_, {L"arrow-right-blue", L"arrow-right-red", L"ball-red"});
    LoadDefaultZipIcons({&dirIcons_});
    dirIcons_.Rescale(Dpi());
}

// The icon at the left edge, the text one line height further right, both centred vertically.
void TfrmWardel::DrawDirLine(const DRAWITEMSTRUCT& item, const RECT& content) {
    const int index = static_cast<int>(item.itemID);
    if (index < 0 || index >= static_cast<int>(Tasks.size())) return;
    const int lineHeight = content.bottom - content.top;
    const wchar_t* icon = DirIconName(*Tasks[static_cast<std::size_t>(index)]);
    const int image = icon ? dirIcons_.IndexOf(icon) : -1;
    if (dirIconShown_.size() < Tasks.size()) dirIconShown_.resize(Tasks.size(), -1);
    dirIconShown_[static_cast<std::size_t>(index)] = image;
    if (image >= 0) {
        const int side = dirIcons_.Size();
        dirIcons_.Draw(item.hDC, image, content.left + (lineHeight - side) / 2, content.top + (lineHeight - side) / 2,
                       lbDirs.Enabled());
    }
    RECT text = content;
    text.left += lineHeight;
    const std::wstring shown = lbDirs.Item(index);
    DrawTextW(item.hDC, shown.c_str(), static_cast<int>(shown.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
}

void TfrmWardel::RepaintDirStatus() {
    for (std::size_t i = 0; i < Tasks.size() && i < dirIconShown_.size(); ++i) {
        const wchar_t* icon = DirIconName(*Tasks[i]);
        if ((icon ? dirIcons_.IndexOf(icon) : -1) == dirIconShown_[i]) continue;
        RECT r{};
        if (SendMessageW(lbDirs.Handle(), LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)) != LB_ERR)
            InvalidateRect(lbDirs.Handle(), &r, FALSE);
    }
}

// While monitoring runs the folders stay as they are; a folder unchecked drops its pending files.
void TfrmWardel::lbDirsClickCheck(int index) {
    if (index < 0 || index >= static_cast<int>(Tasks.size())) return;
    TMonTask& mt = *Tasks[static_cast<std::size_t>(index)];
    if (Monitoring) {
        lbDirs.SetChecked(index, mt.MonStatus == mtEnabled);
        return;
    }
    if (lbDirs.IsChecked(index)) {
        mt.MonStatus = mtEnabled;
        return;
    }
    mt.MonStatus = mtDisabled;
    mt.ErrCount = 0;
    FileCount -= static_cast<int>(mt.FileList.Count());
    mt.FileList.Clear();
}

bool TfrmWardel::FolderListed(const std::wstring& task, const std::wstring& dir) const {
    return std::any_of(Tasks.begin(), Tasks.end(), [&](const auto& mt) {
        return SameDirName(mt->Dir, dir) && rtl::SameText(mt->BuTask, task);
    });
}

void TfrmWardel::AddDirectory() {
    // Only this many are written to the settings: a further one would vanish at the next start.
    if (Tasks.size() >= kMaxFolders) {
        ErrorDialogAt(GetScreenTopRight(bbAdd),
                      PlainTextHint(mdtError, SafeFormat(_(L"No more than %u directories can be monitored!"), {kMaxFolders})));
        return;
    }
    const int shown = lbDirs.ItemIndex();
    const std::wstring startDir = shown >= 0 && shown < static_cast<int>(Tasks.size())
                                      ? rtl::ExtractFilePath(Tasks[static_cast<std::size_t>(shown)]->BuTask)
                                      : JobDir;
    const std::wstring file = ChooseFile(Handle(), _(L"Select a backup task with the settings to be used"), startDir,
                                         SafeFormat(_(L"Backup tasks|*.%s|all|*.*"), {L"buj"}));
    if (file.empty()) return;
    rtl::StringList<int> sources;
    switch (CheckTaskFile(file, &sources)) {
    case 0: break;
    case 1: ErrorDialog(PlainTextHint(mdtError, InvalidTaskMessage(file))); return;
    case 2: ErrorDialog(PlainTextHint(mdtError, _(L"Task file not found") + L": " + file)); return;
    default: ErrorDialog(PlainTextHint(mdtError, _(L"Error reading from backup task") + L": " + file)); return;
    }
    std::wstring dir;
    if (sources.Count() == 1) {
        dir = sources[0];
    } else {
        std::vector<std::wstring> list;
        for (std::size_t i = 0; i < sources.Count(); ++i) list.push_back(sources[i]);
        std::wstring chosen = list.empty() ? std::wstring() : list.front();
        if (!SelectFromList(GetScreenTopRight(bbAdd), _(L"Select directory to be monitored"),
                            SafeFormat(_(L"Source directories found in the backup task \"%s\""), {rtl::ExtractFileName(file)}),
                            L"", 0, 1, tcNone, L"", list, chosen) ||
            chosen.empty())
            return;
        dir = chosen;
    }
    // Two lines for one folder and task would copy the same files to the same targets at once.
    if (FolderListed(file, dir)) {
        ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"Directory \"%s\" is already monitored with the backup task \"%s\"!"),
                                                       {dir, file})));
        return;
    }
    auto mt = std::make_unique<TMonTask>(file, dir);
    if (LoadTask(*mt) != mtEnabled) return;  // its log lines tell why
    mt->RetainBak = 0;
    Tasks.push_back(std::move(mt));
    RefreshDirList();
    lbDirs.SetItemIndex(static_cast<int>(Tasks.size()) - 1);
    ShowSelectedTask();
}

void TfrmWardel::RemoveDirectory() {
    const int index = lbDirs.ItemIndex();
    if (Monitoring || index < 0 || index >= static_cast<int>(Tasks.size())) return;
    if (!ConfirmDialogAt(GetScreenBottomLeft(bbRemove), _(L"Remove selected directory from list?"))) return;
    TMonTask& mt = *Tasks[static_cast<std::size_t>(index)];
    ReleaseThread(mt);
    FileCount -= static_cast<int>(mt.FileList.Count());
    Tasks.erase(Tasks.begin() + index);
    RefreshDirList();
    if (!Tasks.empty()) lbDirs.SetItemIndex(std::min(index, static_cast<int>(Tasks.size()) - 1));
    ShowSelectedTask();
}

void TfrmWardel::ShowFilter() {
    const int index = lbDirs.ItemIndex();
    if (index >= 0 && index < static_cast<int>(Tasks.size())) ShowFilterDialog(Tasks[static_cast<std::size_t>(index)]->MonFilter);
}

// The daily logs are written to LogDir, so that is where the choice starts.
void TfrmWardel::ShowLogFile() {
    const std::wstring file = ChooseFile(Handle(), _(L"Select log file"), LogDir, SafeFormat(_(L"Watchdog logs|*.%s|all|*.*"), {L"log"}));
    if (file.empty()) return;
    ShowDailyLogFile(ProgVersName, file, PrtSettings);
}
