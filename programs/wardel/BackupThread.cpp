#include "programs/wardel/BackupThread.h"

#include <windows.h>

#include <utility>

#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/text/TextReplace.h"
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

bool Exists(const std::wstring& name) { return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The copy's buffer: large for a large file, no larger than a small one needs.
constexpr std::int32_t kLargeBuffer = 0x80000;

std::int32_t BufferSizeFor(const std::wstring& source) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &data)) return kLargeBuffer;
    return CopyBufferSize((static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, kLargeBuffer);
}

std::wstring TwoDigits(int n) {
    wchar_t text[8];
    swprintf(text, 8, L"%02d", n);
    return text;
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

std::vector<TFileResult> TBackupThread::TakeResults() {
    std::lock_guard<std::mutex> lock(resultsLock_);
    return std::exchange(results_, {});
}

void TBackupThread::Execute(rtl::Thread& self) {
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

    // Always through ".tmp": a failed or broken copy never looks like a finished backup.
    const std::wstring dest = target + suffix;
    const std::wstring temp = dest + L".tmp";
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
    // backup stands under the name yet the rename is the only look at it (under Wine a look for
    // a missing name reads the whole folder); otherwise the versions move first.
    if (MoveFileW(temp.c_str(), dest.c_str())) return 0;
    const DWORD moveError = GetLastError();
    if (moveError != ERROR_ALREADY_EXISTS && moveError != ERROR_FILE_EXISTS) return kRenameFailed;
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
            else if (!UnlessBusy([&] { return MoveFileW(older.c_str(), newer.c_str()) != FALSE; }))
                result = kRenameFailed;
            else
                ++kept;
        }
    }
    if (result != 0) {
        ForceDeleteFile(temp);
        return result;
    }
    if (!MoveFileW(temp.c_str(), dest.c_str())) return kRenameFailed;
    return 0;
}
