// Monitoring: the watches of the enabled folders, the pending lists, the 1-second timer and the
// runs that hand each folder's pending files to its backup thread.
#include <windows.h>

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "platform/runtime/datetime/DateTime.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/TextCase.h"
#include "platform/runtime/threads/Synchronize.h"
#include "programs/wardel/BackupThread.h"
#include "programs/wardel/DirWatch.h"
#include "programs/wardel/ShowInfoDialog.h"
#include "programs/wardel/StatusTexts.h"
#include "programs/wardel/WardelMain.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/core/ui/WinUtils.h"

namespace {

constexpr TWatchOptions kFolderWatches =
    (1u << woFileName) | (1u << woDirName) | (1u << woSize) | (1u << woLastWrite) | (1u << woCreation);

std::wstring TwoDigits(int n) {
    wchar_t text[8];
    swprintf(text, 8, L"%02d", n);
    return text;
}

bool IsDirectory(const std::wstring& path) {
    DWORD attr = sysfile::Attributes(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

// A folder being removed while our watch holds it open still "exists" until the handle closes,
// but can no longer be opened.
bool FolderOpenable(const std::wstring& dir) {
    HANDLE h = sysfile::Open(dir, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

unsigned long long NowFileTime() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

unsigned long long ToULL(const FILETIME& ft) {
    return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// A rescan also takes files written this long (2 s) before its baseline: coarse file times.
constexpr unsigned long long kRescanMargin = 20000000ull;

// Notes the hand-over of the folder's pending files to a backup, for later rescans.
void RememberHandOver(TMonTask& task) {
    const unsigned long long now = NowFileTime();
    // Older ones lie before the next rescan's margin anyway: the record stays small.
    std::erase_if(task.HandedOver, [&](const auto& entry) { return entry.second + kRescanMargin < now; });
    for (const auto& item : task.FileList.Items()) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!sysfile::AttributeData(JoinPath(task.Dir, item.text), data)) continue;
        const unsigned long long changed = std::max(ToULL(data.ftLastWriteTime), ToULL(data.ftCreationTime));
        if (changed + kRescanMargin >= now) task.HandedOver[rtl::AnsiUpperCase(item.text)] = changed;
    }
    task.LastHandOver = now;
}

// Handed to a backup as it is now (`changed`: the later of its write and creation times).
bool BackedUpUnchanged(const TMonTask& task, const std::wstring& rel, unsigned long long changed) {
    const auto found = task.HandedOver.find(rtl::AnsiUpperCase(rel));
    return found != task.HandedOver.end() && found->second == changed;
}

// Every file below `dir` (names relative to `base`) for which `take` says yes.
template <typename Take>
void WalkFiles(const std::wstring& base, const std::wstring& rel, Take take) {
    WIN32_FIND_DATAW fd;
    HANDLE find = sysfile::FindFirst(JoinPath(JoinPath(base, rel), L"*"), fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring relName = rel.empty() ? name : rel + L"\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) WalkFiles(base, relName, take);
        } else {
            take(relName, fd);
        }
    } while (FindNextFileW(find, &fd));
    FindClose(find);
}

// The destination's drive is there (volume labels resolved in place); `name` says which is not.
bool DestinationReachable(std::wstring& dest, std::wstring& name) {
    std::wstring volume;
    std::wstring resolved = dest;
    if (ResolveVolumePath(resolved, volume, false) == 2) {
        std::size_t second = dest.find(L':', 1);
        name = dest.size() > 1 && dest[0] == L':' && second != std::wstring::npos ? dest.substr(1, second - 1) : dest;
        return false;
    }
    dest = resolved;
    if (dest.size() >= 2 && dest[1] == L':' && iswalpha(dest[0])) {
        std::wstring root = dest.substr(0, 2) + L"\\";
        if (GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) {
            name = dest.substr(0, 2);
            return false;
        }
    }
    return true;
}

}  // namespace

std::wstring TfrmWardel::CountText() const { return FileCountText(FileCount); }

std::wstring TfrmWardel::FormatCountdown() const { return CountdownText(BuInterval, TimeCount); }

TMonTaskStatus TfrmWardel::LoadTask(TMonTask& task) {
    return LoadTaskSettings(task, DriveId, NoCompress, [this](const std::wstring& line) { AddLogLine(line); });
}

void TfrmWardel::ValidateFolders() {
    for (auto& mt : Tasks) {
        if (sysfile::Attributes(mt->BuTask) == INVALID_FILE_ATTRIBUTES) {
            AddLogLine(_(L"Task not found") + L": " + mt->BuTask);
            mt->MonStatus = mtInvalid;
        } else if (IsDirectory(mt->Dir)) {
            if (CheckTaskFile(mt->BuTask, nullptr) != 0) mt->MonStatus = mtInvalid;
            LoadTask(*mt);
            if (mt->MonStatus == mtInvalid)
                AddLogLine(SafeFormat(_(L"The backup task \"%s\" has invalid settings!"), {mt->BuTask}));
        } else {
            AddLogLine(SafeFormat(_(L"Directory \"%s\" not found!"), {mt->Dir}));
            mt->MonStatus = mtInvalid;
        }
    }
    RefreshDirList();
    if (!Tasks.empty() && lbDirs.ItemIndex() < 0) lbDirs.SetItemIndex(0);
    ShowSelectedTask();
}

bool TfrmWardel::StartWatch(TMonTask& task, int number) {
    try {
        auto watch = std::make_unique<TDirectoryWatch>(number);
        watch->SetDirectory(task.Dir);
        watch->SetWatchSubTree(true);
        watch->SetWatchActions(kAllWatchActions);
        watch->SetWatchOptions(kFolderWatches);
        watch->SetBufferSize(kBusyWatchBufferUnits);
        watch->OnNotify = [this](int id, TWatchAction action, const std::wstring& name) { DirChangeNotify(id, action, name); };
        watch->OnError = [this](int id, int code, const std::wstring& message) { WatchError(id, code, message); };
        watch->OnEnded = [this](int id) {
            if (id >= 1 && id <= static_cast<int>(Tasks.size())) Tasks[static_cast<std::size_t>(id - 1)]->WatchLost = true;
        };
        if (!task.WatchLost) task.WatchSince = NowFileTime();
        watch->Start();
        task.DirWatch = std::move(watch);
        if (task.WatchLost) AddLogLine(TwoDigits(number) + L": " + SafeFormat(_(L"Monitoring \"%s\" again"), {task.Dir}));
        task.WatchLost = false;
        return true;
    } catch (const std::exception& e) {
        if (!task.WatchLost) {
            std::string what = e.what();
            AddLogLine(L" *** " + TwoDigits(number) + L": " + std::wstring(what.begin(), what.end()));
        }
        task.WatchLost = true;
        return false;
    }
}

bool TfrmWardel::StartMonitoring() {
    for (auto& mt : Tasks) {
        if (mt->MonStatus != mtEnabled) continue;
        if (CheckTaskFile(mt->BuTask, nullptr) != 0) {
            mt->MonStatus = mtInvalid;
            AddLogLine(SafeFormat(_(L"The backup task \"%s\" has invalid settings!"), {mt->BuTask}));
        } else {
            mt->MonStatus = LoadTask(*mt);
        }
    }
    RefreshDirList();
    if (std::none_of(Tasks.begin(), Tasks.end(), [](const auto& mt) { return mt->MonStatus == mtEnabled; })) {
        AddLogLine(_(L"Please specify at least one directory to be monitored!"));
        if (Visible()) MessageBoxW(Handle(), _(L"Please specify at least one directory to be monitored!").c_str(),
                                   Text().c_str(), MB_ICONERROR | MB_OK);
        return false;
    }
    FileCount = 0;
    BuInterval = GetIntervalSeconds();
    TimeCount = BuInterval;
    int started = 0;
    for (std::size_t p = 0; p < Tasks.size(); ++p) {
        TMonTask& mt = *Tasks[p];
        FileCount += static_cast<int>(mt.FileList.Count());
        if (mt.MonStatus != mtEnabled || !IsDirectory(mt.Dir)) continue;
        if (StartWatch(mt, static_cast<int>(p) + 1)) ++started;
    }
    if (started == 0) {
        for (auto& mt : Tasks) mt->DirWatch.reset();
        return false;
    }
    Monitoring = true;
    IconState = tbsWait;
    cpWait.SetInterval(BuInterval);
    cpWait.SetStatus(psNudge);
    cpWait.SetVisible(BuInterval > 0);
    laFiles.SetText(CountText());
    tmBackup.SetEnabled(true);
    UpdateButtons();
    TraySetIcon();
    ShowSelectedTask();
    return true;
}

void TfrmWardel::StopMonitoring() {
    // No tick may start a run while this one is waited for.
    tmBackup.SetEnabled(false);
    for (auto& mt : Tasks) mt->DirWatch.reset();
    // Also with nothing pending: a thread of the last run may still be copying.
    if (FileCount > 0 && Monitoring) RunPendingBackups(true);
    WaitForThreads();
    Monitoring = false;
    IconState = tbsOff;
    laFiles.SetText(L"");
    laCountdown.SetText(L"");
    cpWait.SetStatus(psOff);
    cpWait.SetVisible(false);
    cpWait.SetPosition(0);
    UpdateButtons();
    TraySetIcon();
    TraySetTip(ProgVersName);
    RefreshDirList();
    if (!Tasks.empty() && lbDirs.ItemIndex() < 0) lbDirs.SetItemIndex(0);
    ShowSelectedTask();
}

void TfrmWardel::AddPending(TMonTask& task, const std::wstring& name) {
    if (task.FileList.IndexOf(name) >= 0 || !task.Passes(name)) return;
    task.FileList.Add(name);
    ++FileCount;
}

void TfrmWardel::DirChangeNotify(int id, int action, const std::wstring& fileName) {
    if (id < 1 || id > static_cast<int>(Tasks.size())) return;
    TMonTask& mt = *Tasks[static_cast<std::size_t>(id - 1)];
    const std::wstring path = JoinPath(mt.Dir, fileName);
    if (IsDirectory(path)) {
        // A folder moved in arrives as one "added" folder: its files are new to us.
        if (action == waAdded)
            WalkFiles(mt.Dir, fileName, [&](const std::wstring& rel, const WIN32_FIND_DATAW&) { AddPending(mt, rel); });
        return;
    }
    if (action == waRemoved || action == waRenamedOld) {
        std::ptrdiff_t i = mt.FileList.IndexOf(fileName);
        if (i >= 0) {
            mt.FileList.Delete(static_cast<std::size_t>(i));
            --FileCount;
        }
        return;
    }
    AddPending(mt, fileName);
}

void TfrmWardel::WatchError(int id, int code, const std::wstring& message) {
    if (id < 1 || id > static_cast<int>(Tasks.size())) return;
    TMonTask& mt = *Tasks[static_cast<std::size_t>(id - 1)];
    if (code == kWatchOverflow) {
        Rescan(mt);
        return;
    }
    AddLogLine(L" *** " + TwoDigits(id) + L": " + mt.Dir + L": " + message);
}

// The system dropped notices: every file changed since the watch (or the last rescan) began and
// since the folder's last backup is taken, so nothing is lost. Files already backed up as they
// are stay out: with kept versions each copy again would push a real older version out.
void TfrmWardel::Rescan(TMonTask& task) {
    const unsigned long long since = std::max(task.WatchSince, task.LastHandOver) - kRescanMargin;
    task.WatchSince = NowFileTime();
    WalkFiles(task.Dir, L"", [&](const std::wstring& rel, const WIN32_FIND_DATAW& fd) {
        const unsigned long long changed = std::max(ToULL(fd.ftLastWriteTime), ToULL(fd.ftCreationTime));
        if (changed >= since && !BackedUpUnchanged(task, rel, changed)) AddPending(task, rel);
    });
}

void TfrmWardel::TakeResults(TMonTask& task) {
    if (!task.BuThread) return;
    const std::vector<TFileResult> results = task.BuThread->TakeResults();
    if (results.empty()) return;
    // One append for all lines: each append to the log memo costs some 25 ms under Wine, which
    // after a run of thousands of files kept the window (and its close) busy for minutes.
    std::wstring lines;
    TMatchList done;
    for (const TFileResult& r : results) {
        if (!lines.empty()) lines += L"\r\n";
        lines += r.Line;
        if (r.Ok) done.Add(r.Name);  // in list order: each name goes to the end
    }
    AddLogLine(lines);
    if (done.Empty()) return;
    TMatchList left;
    for (const auto& item : task.InFlight.Items())
        if (done.IndexOf(item.text) < 0) left.Add(item.text);
    task.InFlight = std::move(left);
}

// Frees a finished (or, waiting, a running) thread; the names it could not back up whose source
// is still there become pending again for the next run.
void TfrmWardel::ReleaseThread(TMonTask& task) {
    if (task.BuThread) {
        while (!task.BuThread->Finished()) {
            TakeResults(task);
            Sleep(10);
        }
        TakeResults(task);
    }
    task.BuThread.reset();
    for (const auto& item : task.InFlight.Items()) {
        if (sysfile::Attributes(JoinPath(task.Dir, item.text)) == INVALID_FILE_ATTRIBUTES) continue;
        if (task.FileList.IndexOf(item.text) < 0) {
            task.FileList.Add(item.text);
            ++FileCount;
        }
    }
    task.InFlight.Clear();
}

void TfrmWardel::FreeFinishedThreads() {
    for (auto& mt : Tasks) {
        TakeResults(*mt);
        if (mt->BuThread && mt->BuThread->Finished()) ReleaseThread(*mt);
    }
}

bool TfrmWardel::AnyThreadRunning() const {
    return std::any_of(Tasks.begin(), Tasks.end(), [](const auto& mt) { return mt->BuThread && !mt->BuThread->Finished(); });
}

void TfrmWardel::WaitForThreads() {
    for (std::size_t i = 0; i < Tasks.size(); ++i) {
        if (!Tasks[i]->BuThread) continue;
        // Messages are served meanwhile; the poll stops when one of them has freed the thread.
        rtl::PollUntilDone(Tasks[i]->BuThread->DoneEvent(), 100, [&] {
            if (i >= Tasks.size() || !Tasks[i]->BuThread) return true;
            TakeResults(*Tasks[i]);
            return false;
        });
    }
    FreeFinishedThreads();
    log_.Close();
}

void TfrmWardel::RunPendingBackups(bool wait) {
    if (std::any_of(Tasks.begin(), Tasks.end(), [](const auto& mt) { return !mt->FileList.Empty(); })) {
        if (cbWriteLog.Checked() && !log_.IsOpen()) log_.Open(LogDir);
        AddLogLine(rtl::DateTimeToStr(rtl::Now()) + L"  ==> " + SafeFormat(_(L"%s need to be backed up"), {CountText()}));
        for (std::size_t p = 0; p < Tasks.size(); ++p) {
            TMonTask& mt = *Tasks[p];
            if (mt.MonStatus != mtEnabled || mt.FileList.Empty()) continue;
            // The folder's previous thread still copies: its files wait for the next run.
            if (mt.BuThread) {
                if (!mt.BuThread->Finished()) continue;
                ReleaseThread(mt);
            }
            const int n = static_cast<int>(p) + 1;
            std::wstring dest = mt.DestDir;
            std::wstring missing;
            if (!DestinationReachable(dest, missing)) {
                AddLogLine(L" *** " + rtl::DateTimeToStr(rtl::Now()) + L" - " + TwoDigits(n) + L": " +
                           SafeFormat(_(L"Drive \"%s\" not ready!"), {missing}));
                ++mt.ErrCount;
                continue;
            }
            TBackupJob job{n, rtl::ExtractFileName(mt.BuTask), dest, mt.Dir, mt.DrvId, mt.NoCompCommaText, mt.Compress, mt.RetainBak};
            RememberHandOver(mt);
            mt.InFlight = mt.FileList;
            mt.BuThread = std::make_unique<TBackupThread>(job, mt.FileList);
            FileCount -= static_cast<int>(mt.FileList.Count());
            mt.FileList.Clear();
            mt.ErrCount = 0;
        }
    }
    if (wait) WaitForThreads();
    RefreshDirList();
    // A run on the way out is saved once, by the end of the program.
    if (!ending_) SaveSettings();
}

void TfrmWardel::ReportDestinationErrors(int threshold) {
    TMonTask* worst = nullptr;
    int number = 0;
    for (std::size_t p = 0; p < Tasks.size(); ++p)
        if (Tasks[p]->MonStatus == mtEnabled && (!worst || Tasks[p]->ErrCount > worst->ErrCount)) {
            worst = Tasks[p].get();
            number = static_cast<int>(p) + 1;
        }
    if (!worst || worst->ErrCount <= threshold) return;
    std::wstring text = SafeFormat(_(L"Backup destination \"%s\" not available!"), {worst->DestDir}) + L"\r\n" +
                        SafeFormat(_(L"Monitored directory \"%s\""), {TwoDigits(number) + L": " + worst->Dir}) + L"\r\n";
    if (threshold > 0)
        text += SafeFormat(_(L"This was the case with the last %u backups."), {worst->ErrCount}) + L"\r\n";
    text += _(L"Please check that the backup medium is connected correctly!");
    ShowHint(Text(), text);
}

void TfrmWardel::tmBackupTimer() {
    cpWait.SetBackColor(clWhite);
    cpWait.SetBarColor(FileCount > 0 ? RGB(220, 20, 60) : RGB(0, 128, 0));
    TTaskBarStatus tick = FileCount > 0 ? tbsRun : tbsWait;
    bbStart.SetEnabled(FileCount > 0);
    laFiles.SetText(CountText());
    if (TimeCount > 0) --TimeCount;
    laCountdown.SetText(NextBackupLine(BuInterval, TimeCount));
    if (cpWait.Visible()) cpWait.SetPosition(BuInterval - TimeCount);
    TraySetTip(ProgVersName + L"\r\n" + NextBackupLine(BuInterval, TimeCount) + L"\r\n" + ChangedFilesLine(FileCount));
    UpdateInfoDialogStatus(NextBackupLine(BuInterval, TimeCount), ChangedFilesLine(FileCount));
    FreeFinishedThreads();
    if (log_.IsOpen() && !AnyThreadRunning()) log_.Close();
    // A watch that broke (folder removed, worker ended) is started again once it can be.
    for (std::size_t p = 0; p < Tasks.size(); ++p) {
        TMonTask& mt = *Tasks[p];
        if (mt.MonStatus != mtEnabled) continue;
        // A removed folder does not always end the system's request: look for it too.
        if (mt.DirWatch && (!mt.DirWatch->Running() || !FolderOpenable(mt.Dir))) {
            mt.DirWatch.reset();
            if (!mt.WatchLost) AddLogLine(L" *** " + TwoDigits(static_cast<int>(p) + 1) + L": " +
                                          SafeFormat(_(L"Directory \"%s\" not found!"), {mt.Dir}));
            mt.WatchLost = true;
        }
        if (!mt.DirWatch && mt.WatchLost && IsDirectory(mt.Dir) && StartWatch(mt, static_cast<int>(p) + 1)) Rescan(mt);
    }
    if (TimeCount == 0) {
        TimeCount = BuInterval;
        cpWait.Reset();
        RunPendingBackups(false);
        IconState = tbsWait;
        InstantBackup = false;
        ReportDestinationErrors(3);
    } else if (InstantBackup) {
        RunPendingBackups(false);
        IconState = tbsWait;
        InstantBackup = false;
        ReportDestinationErrors(0);
    }
    if (tick != IconState) IconState = tick;
    UpdateFileControls();
    // Also when the state went back to what the icon showed before a run changed it in between.
    TraySetIcon();
}
