#include "programs/wardel/BackupThread.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/TextReplace.h"
#include "platform/win32/Handles.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/paths/VolumePaths.h"
#include "suite/fileengine/ExtFileTools.h"
#include "suite/fileengine/readside/DeviceFileUtils.h"
#include "suite/fileengine/readside/FileErrors.h"
#include "suite/fileengine/readside/copy/WinCopyThread.h"

namespace {

constexpr std::uint32_t kRenameFailed = MakeResultCode(0, esError, errRenameTemp);
constexpr std::uint32_t kDeleteFailed = MakeResultCode(0, esError, errDeleteFile);

// A reader of the backups (a viewer, a virus scanner, an indexer) may hold a version open for a
// moment; a rename or deletion refused for that is tried again for about five seconds.
constexpr int kBusyTries = 250;
constexpr DWORD kBusyPauseMs = 20;

template <typename Step>
bool UnlessBusy(Step step) {
    for (int i = 0;; ++i) {
        if (step()) return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) || i >= kBusyTries) return false;
        Sleep(kBusyPauseMs);
    }
}

bool Exists(const std::wstring& name) { return sysfile::Attributes(name) != INVALID_FILE_ATTRIBUTES; }

// The copy's buffer: large for a large file, no larger than a small one needs.
constexpr std::int32_t kLargeBuffer = 0x80000;

std::int32_t BufferSizeFor(const std::wstring& source) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!sysfile::AttributeData(source, data)) return kLargeBuffer;
    return CopyBufferSize((static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, kLargeBuffer);
}

std::wstring TwoDigits(int n) {
    wchar_t text[8];
    swprintf(text, 8, L"%02d", n);
    return text;
}

// Gives a finished copy its name, never replacing a file: ERROR_ALREADY_EXISTS when one has it.
// The rename goes through the open file because MoveFileW looks for the new name once more
// first, and under Wine each look for a missing name reads the whole folder.
DWORD RenameNew(const std::wstring& from, const std::wstring& to) {
    w32::FileHandle file(sysfile::Open(from, DELETE | SYNCHRONIZE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, 0));
    if (!file) return GetLastError();
    const std::wstring target = sysfile::ForSystem(to);
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<std::byte> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, target.data(), nameBytes);
    if (SetFileInformationByHandle(file.Get(), FileRenameInfo, info, static_cast<DWORD>(buffer.size()))) return 0;
    const DWORD error = GetLastError();
    if (error != ERROR_NOT_SAME_DEVICE) return error == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : error;
    // A volume mounted below the destination: moved the long way.
    file.Reset();
    return sysfile::Move(from, to, MOVEFILE_COPY_ALLOWED) ? 0 : GetLastError();
}

// The files a run that was cut off left in a work folder.
void DeleteLeftovers(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    w32::FindHandle find(sysfile::FindFirst(folder + L"*", data));
    if (!find) return;
    do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ForceDeleteFile(folder + data.cFileName);
    while (FindNextFileW(find.Get(), &data));
}

}  // namespace

std::wstring AddSuffixBeforeExt(const std::wstring& fileName, const std::wstring& suffix) {
    std::size_t slash = fileName.find_last_of(L"\\/");
    std::size_t dot = fileName.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return fileName + suffix;
    return fileName.substr(0, dot) + suffix + fileName.substr(dot);
}

TBackupThread::TBackupThread(TBackupJob job, const TMatchList& files) : job_(std::move(job)), files_(files) {
    noComp_.SetCommaText(job_.NoComp);
    thread_ = std::make_unique<rtl::Thread>([this](rtl::Thread& self) { Execute(self); });
    thread_->Start();
}

// Whoever ends the program waits for the thread first (after Terminate, only for its current copy).
TBackupThread::~TBackupThread() { thread_->WaitFor(); }

std::wstring TBackupThread::WorkFolder(const std::wstring& folder) {
    const std::wstring work = AppendPathDelimiter(AppendPathDelimiter(folder) + L"~Wardel" + TwoDigits(job_.Id) + L".tmp");
    if (std::find(workFolders_.begin(), workFolders_.end(), work) != workFolders_.end()) return work;
    if (!sysfile::CreateDir(work)) {
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
        DeleteLeftovers(work);
    }
    workFolders_.push_back(work);
    return work;
}

std::vector<TFileResult> TBackupThread::TakeResults() {
    std::lock_guard<std::mutex> lock(resultsLock_);
    return std::exchange(results_, {});
}

void TBackupThread::Execute(rtl::Thread& self) {
    struct RemoveWorkFolders {
        std::vector<std::wstring>& folders;
        ~RemoveWorkFolders() {
            for (const auto& folder : folders) sysfile::RemoveDir(folder);
        }
    } removeAtEnd{workFolders_};
    for (const auto& item : files_.Items()) {
        if (self.Terminated()) return;
        int kept = 0;
        std::uint32_t result = BackupFile(item.text, kept);
        std::wstring line = L"   => " + TwoDigits(job_.Id) + L": " + JoinPath(job_.SourceDir, item.text) + L" => " + job_.DestDir;
        if (kept > 0) line += L" (+" + std::to_wstring(kept) + L")";
        line += L" (" + job_.Task + L")";
        if (result != 0) line += L"\r\n  *** " + GetCopyErrorText(result);
        std::lock_guard<std::mutex> lock(resultsLock_);
        results_.push_back({std::move(line), item.text, result == 0});
    }
}

std::uint32_t TBackupThread::BackupFile(const std::wstring& name, int& kept) {
    const std::wstring source = JoinPath(job_.SourceDir, name);
    std::wstring folder = job_.DestDir;
    if (!job_.DrvId.empty()) folder = AppendPathDelimiter(JoinPath(folder, DriveToFolderName(job_.DrvId, source)));
    SYSTEMTIME now;
    GetLocalTime(&now);
    folder = rtl::ReplaceTextNoCase(folder, L"%hour%", TwoDigits(now.wHour));
    const std::wstring target = JoinPath(folder, StripDriveFromPath(source));

    std::wstring ext = ExtractExt(source);
    if (!ext.empty() && ext[0] == L'.') ext.erase(0, 1);
    const bool compressible = noComp_.IndexOf(ext) < 0;
    TCopyOptions options = CopyOptions({coOverwrite, coAttributes, coTimeStamp});
    std::wstring suffix;
    if (job_.Compress == 1 && compressible) {
        options |= CopyOptions({coCompress});
        suffix = L".gz";
    } else if (job_.Compress == 2) {
        options |= compressible ? CopyOptions({coCompress, coZipCompress}) : CopyOptions({coZipCompress});
        suffix = L".zip";
    }
    ForceDirectories(rtl::ExtractFilePath(target));  // a failure shows in the copy's result

    // Always through ".tmp": a failed or broken copy never looks like a finished backup. It is
    // made in the run's own small work folder: under Wine a new name in a large folder costs a
    // read of the whole folder, and the final name costs one already. Beside the target when
    // that folder cannot be made.
    const std::wstring dest = target + suffix;
    const std::wstring work = WorkFolder(folder);
    const std::wstring temp = (work.empty() ? dest : work + rtl::ExtractFileName(dest)) + L".tmp";
    std::uint32_t result;
    {
        // This thread is the worker: the copy runs on it, one file after the other.
        TWinCopyThread copy(source, temp, nullptr, options, true, BufferSizeFor(source));
        copy.SetRunsInline(true);
        copy.Start();
        copy.WaitFor();
        result = static_cast<std::uint32_t>(copy.ErrorCode());
    }
    if (result != 0) {
        ForceDeleteFile(temp);
        return result;
    }
    // The copy has given the new file the source's attributes; a rename keeps them. When no
    // backup stands under the name yet the rename is the only look at it; otherwise the
    // versions move first.
    DWORD renameError = 0;
    auto moveTemp = [&] {
        return UnlessBusy([&] {
            renameError = RenameNew(temp, dest);
            SetLastError(renameError);
            return renameError == 0;
        });
    };
    if (moveTemp()) return 0;
    if (renameError != ERROR_ALREADY_EXISTS) {
        // Nothing stands under the name yet: a copy that cannot take it is no backup.
        UnlessBusy([&] { return ForceDeleteFile(temp); });
        return kRenameFailed;
    }
    // The versions moved, newest last, so that a refused final rename can put them back.
    std::vector<std::pair<std::wstring, std::wstring>> moved;
    if (job_.Retain <= 0) {
        if (!UnlessBusy([&] { return ForceDeleteFile(dest); })) result = kDeleteFailed;
    } else {
        // Oldest first, each version moved into a name just freed. A step that cannot be made
        // ends this file's backup with every version still in place (the name stays pending):
        // deleting the current version instead would lose it.
        for (int i = job_.Retain; i >= 1 && result == 0; --i) {
            const std::wstring older = i == 1 ? dest : AddSuffixBeforeExt(target, L".bak-" + std::to_wstring(i - 1)) + suffix;
            const std::wstring newer = AddSuffixBeforeExt(target, L".bak-" + std::to_wstring(i)) + suffix;
            if (!Exists(older)) continue;
            if (!UnlessBusy([&] { return ForceDeleteFile(newer); }))
                result = kDeleteFailed;
            else if (!UnlessBusy([&] { return sysfile::Move(older, newer, MOVEFILE_COPY_ALLOWED); }))
                result = kRenameFailed;
            else
                moved.emplace_back(older, newer);
        }
    }
    kept = static_cast<int>(moved.size());
    if (result != 0) {
        ForceDeleteFile(temp);
        return result;
    }
    if (!moveTemp()) {
        // The name stays pending; the newest backup must not be lost meanwhile: the versions go
        // back where they were, and when that cannot be done (or the current version was
        // deleted, keeping none) the new copy stays under its temporary name.
        bool restored = job_.Retain > 0;
        for (auto step = moved.rbegin(); step != moved.rend(); ++step)
            restored = UnlessBusy([&] { return sysfile::Move(step->second, step->first, MOVEFILE_COPY_ALLOWED); }) && restored;
        if (restored) {
            ForceDeleteFile(temp);
            kept = 0;
        }
        return kRenameFailed;
    }
    return 0;
}
