#include "programs/hendra/run/HnBackupRun.h"

#include <shlobj.h>

#include <cmath>
#include <memory>
#include <map>

#include "platform/runtime/files/FileNameParts.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/threads/Thread.h"
#include "platform/runtime/text/TextCase.h"
#include "platform/i18n/Translate.h"
#include "programs/hendra/device/DeviceNames.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/fileengine/FileTimes.h"
#include "suite/fileengine/XlFileUtils.h"
#include "suite/fileengine/readside/CountText.h"
#include "suite/fileengine/readside/DeviceFileUtils.h"
#include "suite/fileengine/readside/FileErrors.h"
#include "suite/fileengine/readside/copy/WinCopyThread.h"

namespace {

std::wstring ExtOf(const std::wstring& name) {
    size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? L"" : name.substr(dot + 1);
}

// The device's wall-clock time read as local time, as UTC.
rtl::TDateTime LocalToUtcDateTime(rtl::TDateTime local) {
    FILETIME utc = LocalDateTimeToFileTime(local);
    rtl::TDateTime result = local;
    if (utc.dwHighDateTime || utc.dwLowDateTime) FileTimeToDateTime(utc, result);
    return result;
}

void CreateFolders(const std::wstring& folder) { sysfile::CreateDirTree(folder); }

// What a destination folder holds, read in one listing when the folder is entered: a look at
// each file on its own costs more than copying a small one under Wine. A linked entry is asked
// for by name, so its target counts as before.
class TFolderListing {
public:
    explicit TFolderListing(const std::wstring& folder) {
        WIN32_FIND_DATAW data;
        HANDLE find = sysfile::FindFirst(AppendPathDelimiter(folder) + L"*", data);
        if (find == INVALID_HANDLE_VALUE) return;
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            TEntry& entry = files_[Lower(data.cFileName)];
            entry.linked = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if (!FileTimeToDateTime(data.ftLastWriteTime, entry.written)) entry.written = 0;
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // Whether `path` (a file of this folder) exists, and its last write time (UTC; 0 unknown).
    bool Find(const std::wstring& path, rtl::TDateTime& written) const {
        auto found = files_.find(Lower(rtl::ExtractFileName(path)));
        if (found == files_.end()) return false;
        if (!found->second.linked) {
            written = found->second.written;
            return true;
        }
        if (!FileExistsXL(path, true)) return false;
        written = GetFileWriteDate(path);
        return true;
    }

private:
    struct TEntry {
        bool linked = false;
        rtl::TDateTime written = 0;
    };
    static std::wstring Lower(std::wstring text) {
        CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
        return text;
    }
    std::map<std::wstring, TEntry> files_;
};

}  // namespace

TDeviceBackupRun::TDeviceBackupRun(TPortableDevice& device, const THendraOptions& options, TTextFilter& filter,
                                   std::function<void(const std::wstring&)> addLine)
    : device_(device), options_(options), filter_(filter), addLine_(std::move(addLine)) {}

void TDeviceBackupRun::AddLine(const std::wstring& text, int level) { addLine_(std::wstring(level, L' ') + text); }

bool TDeviceBackupRun::Cancelled() {
    if (!cancelled_ && Cancel && Cancel()) {
        cancelled_ = true;
        AddLine(_(L"Backup was canceled!"), 0);
    }
    return cancelled_;
}

void TDeviceBackupRun::RunSelectedBackup(const std::vector<int>& selected, const std::wstring& destinationText) {
    if (selected.empty()) {
        AddLine(_(L"No directory selected"), 0);
        return;
    }
    TPortableDeviceContent& content = device_.Content();
    for (int index : selected) {
        TPortableDeviceObject* object = content.GetObject(index);
        if (!object) continue;
        if (Cancelled()) break;
        int copied = 0, errors = 0;
        copyOptions_ = CopyOptions({coOverwrite, coTimeStamp});
        if (options_.Compress && options_.CompressAsZip) copyOptions_ |= CopyOptions({coZipCompress});
        // Every path element is a disk name (as Synchronise finds it), so no device name leads out
        // of the destination and no twin overwrites another.
        std::wstring dest = JoinPath(ExpandDeviceDestination(destinationText, device_.DeviceName()), DeviceDiskPath(*object));
        AddLine(_(L"Destination directory") + L": " + dest, 2);
        BackupDeviceFolder(index, dest, L"", copied, errors);
        AddLine(L"  ==> " + FormatCountText(_(L"No files copied"), _(L"1 file copied"), _(L"%u files copied"), copied, true), 0);
        if (errors > 0) AddLine(L"  *** " + FormatCountText(L"", _(L"1 error"), _(L"%u errors"), errors, true), 0);
        fileCount_ = FormatCountText(_(L"No files"), _(L"1 file"), _(L"%u files"), copied, true);
    }
}

bool TDeviceBackupRun::ReadChildFacts(TPortableDeviceObject& folder, std::vector<TPortableDeviceObject::TFacts>& facts) {
    facts.reserve(static_cast<size_t>(folder.ChildCount()));
    for (int i = 0; i < folder.ChildCount(); ++i) {
        if (Cancelled()) return false;
        // A window is served while a large folder is read.
        if (OnProgress && i % 100 == 99) OnProgress();
        TPortableDeviceObject* child = folder.GetChild(i);
        facts.push_back(child ? child->ReadFacts() : TPortableDeviceObject::TFacts{});
    }
    return true;
}

void TDeviceBackupRun::BackupDeviceFolder(int index, const std::wstring& root, const std::wstring& sub, int& copied,
                                          int& errors) {
    std::wstring target = JoinPath(root, sub);
    CreateFolders(target);
    TPortableDeviceObject* object = device_.Content().GetObject(index);
    if (!object) return;
    std::vector<TPortableDeviceObject::TFacts> facts;
    if (!ReadChildFacts(*object, facts)) return;
    rtl::TDateTime today = rtl::Today();
    const TDeviceDiskNames diskNames(*object);
    for (int i = 0; i < object->ChildCount(); ++i) {
        TPortableDeviceObject* child = object->GetChild(i);
        if (Cancelled()) return;
        if (child && child->ObjectType() == otFolder)
            BackupDeviceFolder(child->Index(), root, JoinPath(sub, diskNames.NameOf(i)), copied, errors);
    }
    const std::wstring folderText = _(L"Subdirectory") + L": " + object->Path();
    AddLine(folderText, 2);
    if (OnFolder) OnFolder(folderText);
    if (OnProgress) OnProgress();
    TFolderListing existing(target);
    for (int i = 0; i < object->ChildCount(); ++i) {
        TPortableDeviceObject* file = object->GetChild(i);
        if (!file || file->ObjectType() != otFile) continue;
        if (Cancelled()) return;
        std::wstring name = file->DisplayName();
        std::wstring ext = ExtOf(name);
        rtl::TDateTime utc = LocalToUtcDateTime(facts[static_cast<size_t>(i)].LastWriteTime);
        if (!filter_.MatchesFilter(name) || !MatchesTimeSlot(options_.TmPeriod, utc, today)) continue;
        std::wstring dest = JoinPath(target, diskNames.NameOf(i));
        bool compress = options_.Compress && !options_.NoComp.Contains(ext);
        if (options_.Compress && options_.CompressAsZip) dest += L".zip";
        else if (compress) dest += L".gz";
        std::uint16_t fileOptions = compress ? copyOptions_ | CopyOptions({coCompress})
                                             : copyOptions_ & ~CopyOptions({coCompress});
        rtl::TDateTime written = 0;
        bool exists = existing.Find(dest, written);
        bool copy;
        switch (options_.Overwrite) {
            case 0: copy = !exists || written < utc; break;
            case 1: copy = true; break;
            default: copy = !exists; break;
        }
        if (!copy) {
            AddLine(L"- " + _(L"Skipped") + L": " + name, 4);
            continue;
        }
        if (OnProgress) OnProgress();
        // The log says "Copied" only of a file that arrived; a failed one is named with its error.
        const std::optional<std::wstring> failure =
            CopyFile(*file, facts[static_cast<size_t>(i)].Size, dest, fileOptions, utc);
        if (!failure) {
            AddLine(L"+ " + (exists ? _(L"Updated") : _(L"Copied")) + L": " + name, 4);
            ++copied;
            if (options_.ArchBit) sysfile::SetAttributes(dest, FILE_ATTRIBUTE_ARCHIVE);
            fileCount_ = FormatCountText(_(L"No files"), _(L"1 file"), _(L"%u files"), copied, true);
        } else {
            // The old backup stays as it was: no archive bit on it.
            AddLine(L"  *** " + name + L": " + *failure, 0);
            ++errors;
        }
    }
}

std::optional<std::wstring> TDeviceBackupRun::CopyFile(TPortableDeviceObject& file, std::int64_t size,
                                                       const std::wstring& dest, std::uint16_t options, rtl::TDateTime utc) {
    TFileData data;
    HRESULT hr = file.GetFileStream(data.StreamData);
    // A file that cannot be read must not vanish from an unattended log.
    if (FAILED(hr)) return WpdErrorText(hr);
    // The copy takes the device time on (UTC already): the time property is read once per file
    // (a round trip to the device each) and the new file is not opened again to set it.
    data.FileName = file.DisplayName();
    data.FileSize = size;
    data.FileAttr = FILE_ATTRIBUTE_NORMAL;
    data.TimeStamps.Valid = true;
    data.TimeStamps.LastWriteTime = data.TimeStamps.LastAccessTime = DateTimeToFileTime(utc);
    auto thread = std::make_unique<TWinCopyThread>(data, dest, nullptr, options, true);
    // With no window to serve and no one to stop the run (the unattended run), handing the
    // copy to a worker only adds the hand-over and the polling.
    thread->SetRunsInline(!OnProgress && !Cancel);
    thread->Start();
    bool stopped = false;
    rtl::PollUntilDone(*thread, 1, [&] {
        if (OnProgress) OnProgress();
        // The thread is told once and waited for: its partial file never takes the final name.
        if (!stopped && Cancelled()) {
            stopped = true;
            thread->CancelThread();
        }
        return false;
    });
    const std::uint32_t code = static_cast<std::uint32_t>(thread->ErrorCode());
    if (code == 0) return std::nullopt;
    // Not every failure has a system text (a cancelled copy has none).
    return thread->SysErrorMsg().empty() ? GetCopyErrorText(code) : thread->SysErrorMsg();
}
