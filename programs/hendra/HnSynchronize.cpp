/*
 * Finds backup files whose device counterpart is gone, deletes the marked ones and clears folders
 * left empty. MarkOrphanedFiles walks the backup tree and the device tree side by side and fills
 * entries_; DeleteMarkedFiles takes its work from that list, passing over entries deselected in
 * between. RemoveEmptyBackupDirs looks at the disk alone, so it has to come after the deletion to
 * find the folders emptied by it. The device content must have been read before the scan, since a
 * missing device folder makes each backup file below it an orphan.
 */
#include "programs/hendra/HnSynchronize.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/SysError.h"
#include "platform/runtime/TextCase.h"
#include "suite/core/StringUtils.h"
#include "suite/core/PathUtils.h"
#include "suite/fileengine/XlFileUtils.h"
#include "suite/fileengine/readside/DeviceFileUtils.h"

namespace {

// The text must be longer than the ending, so a file named just ".gz" is no compressed backup and
// yields no empty device name.
bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
    return text.size() > end.size() &&
           CompareStringOrdinal(text.c_str() + text.size() - end.size(), static_cast<int>(end.size()), end.c_str(),
                                static_cast<int>(end.size()), TRUE) == CSTR_EQUAL;
}

// A folder that cannot be opened looks like an empty one. The search handle stays open while visit
// runs and is closed before the return, so the caller can remove the folder itself afterwards.
template <typename F>
void ForEachEntry(const std::wstring& folder, F visit) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") visit(name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

// Compares without regard to case and with the delimiter in place: base "D:\Bak" turns
// "d:\bak\x\a.txt" into "x\a.txt", while "D:\Bakery\a.txt" comes back whole.
std::wstring RelativeTo(const std::wstring& base, const std::wstring& path) {
    std::wstring b = AppendPathDelimiter(base);
    return path.size() >= b.size() && CompareStringOrdinal(path.c_str(), static_cast<int>(b.size()), b.c_str(),
                                                           static_cast<int>(b.size()), TRUE) == CSTR_EQUAL
               ? path.substr(b.size())
               : path;
}

}  // namespace

TDeviceSynchronize::TDeviceSynchronize(TPortableDeviceContent& content, TSyncCompression compression,
                                       std::function<void(const std::wstring&)> addLine)
    : content_(content), compression_(compression), addLine_(std::move(addLine)) {}

// A device folder of that name does not count, and without a device folder nothing is present.
bool TDeviceSynchronize::PresentOnDevice(TPortableDeviceObject* folder, const std::wstring& name) {
    if (!folder) return false;
    TPortableDeviceObject* child = folder->GetChildByName(name);
    return child && child->ObjectType() == otFile;
}

// Handles one folder and calls itself for each subfolder. Once the device has no matching folder
// the index is -1, and the whole branch below is marked.
void TDeviceSynchronize::MarkOrphanedFiles(int index, const std::wstring& root, const std::wstring& sub) {
    std::wstring folder = sub.empty() ? root : AppendPathDelimiter(root) + sub;
    if (sub.empty()) {
        entries_.push_back({TSyncKind::Root, root, root});
        entries_.push_back({TSyncKind::Dir, RemoveTrailingChar(root, L'\\'), root});
    } else {
        AddLine(_(L"Subdirectory") + L": " + sub, 2);
        entries_.push_back({TSyncKind::Dir, L".\\" + sub, folder});
    }
    TPortableDeviceObject* device = index >= 0 ? content_.GetObject(index) : nullptr;
    // A device folder read only in part cannot tell which backups are orphans.
    if (device) {
        for (const TErrorObject& error : content_.ErrorObjects()) {
            if (rtl::AnsiSameText(error.ObjectID, device->ObjectID())) {
                AddLine(L"*** " + _(L"Skipped, the device folder could not be read completely") + L": " + folder, 4);
                // Takes back the Dir entry just added. The return also leaves out the subfolders,
                // whose device side may be missing for the same reason.
                entries_.pop_back();
                return;
            }
        }
    }
    int found = 0;
    ForEachEntry(folder, [&](const std::wstring& name, bool isDir) {
        if (isDir) return;
        std::wstring deviceName = name;
        bool present;
        if (compression_.Compress && (EndsWithNoCase(name, L".gz") || EndsWithNoCase(name, L".gze"))) {
            // "a.txt.gz" loses 3 characters and "a.txt.gze" loses 4; both lead to "a.txt".
            deviceName = name.substr(0, name.size() - (EndsWithNoCase(name, L".gz") ? 3 : 4));
            // A device file named "x.gz" is stored plain under its own name: either name may match.
            present = PresentOnDevice(device, deviceName) || PresentOnDevice(device, name);
        } else if (compression_.Compress && compression_.AsZip && EndsWithNoCase(name, L".zip")) {
            deviceName = name.substr(0, name.size() - 4);
            present = PresentOnDevice(device, deviceName);
        } else {
            present = PresentOnDevice(device, name);
        }
        if (present) return;
        AddLine(_(L"Marked for deletion: ") + deviceName, 4);
        ++marked_;
        ++found;
        entries_.push_back({TSyncKind::File, deviceName, JoinPath(folder, name)});
    });
    // With nothing marked, the last entry is still this folder's own Dir entry, which is dropped;
    // a Root entry stays. This must happen before the subfolders append their entries.
    if (found == 0) entries_.pop_back();
    ForEachEntry(folder, [&](const std::wstring& name, bool isDir) {
        if (!isDir) return;
        TPortableDeviceObject* child = device ? device->GetChildByName(name) : nullptr;
        int childIndex = child && child->ObjectType() == otFolder ? child->Index() : -1;
        MarkOrphanedFiles(childIndex, root, JoinPath(sub, name));
    });
}

void TDeviceSynchronize::DeleteMarkedFiles(const std::wstring& dest, bool recycle, int& deleted, int& errors) {
    for (const TSyncEntry& entry : entries_) {
        if (entry.Kind != TSyncKind::File || !entry.Selected) continue;
        std::wstring rel = RelativeTo(dest, entry.Source);
        DWORD result = recycle ? static_cast<DWORD>(ShFileOperationDeleteFile(nullptr, entry.Source, L"", true, true))
                               : DeleteFileXL(entry.Source, true);
        // The low 16 bits alone decide: a result of 0x80070005 has 5 there and counts as an error.
        if ((result & 0xFFFF) == 0) {
            ++deleted;
            AddLine((recycle ? _(L"File was moved to Recycle Bin: ") : _(L"File was deleted: ")) + L"\"" + rel + L"\"", 4);
        } else {
            ++errors;
            AddLine(L"  *** " + _(L"Error deleting file: ") + L"\"" + rel + L"\"", 2);
            AddLine(L"   => " + rtl::SysErrorMessage(result), 4);
        }
    }
}

// Works from the deepest folder up: a file, or a subfolder that has to stay, counts as remaining
// and so keeps each folder above it. A folder that does not exist is reported as gone.
bool TDeviceSynchronize::RemoveEmptyBackupDirs(const std::wstring& root, const std::wstring& sub, int& folders,
                                               int& errors) {
    std::wstring folder = JoinPath(root, sub);
    if (!DirectoryExistsXL(folder, false)) return true;
    int remaining = 0;
    ForEachEntry(folder, [&](const std::wstring& name, bool isDir) {
        if (!isDir || !RemoveEmptyBackupDirs(root, JoinPath(sub, name), folders, errors)) ++remaining;
    });
    if (remaining > 0) return false;
    // Messages show paths from the root's own name on: root "D:\Bak\Phone" gives the parent
    // "D:\Bak\" and a text such as "Phone\DCIM".
    std::wstring parent = RemoveTrailingChar(root, L'\\');
    parent = parent.substr(0, parent.find_last_of(L'\\') + 1);
    std::wstring rel = RelativeTo(parent, folder);
    DWORD result = RemoveDirXL(folder, true);
    if ((result & 0xFFFF) == 0) {
        ++folders;
        AddLine(_(L"Empty directory was deleted: ") + L"\"" + rel + L"\"", 4);
    } else {
        ++errors;
        AddLine(L"  *** " + _(L"Error deleting directory: ") + L"\"" + rel + L"\"", 2);
        AddLine(L"   => " + rtl::SysErrorMessage(result), 4);
    }
    return true;
}

void SynchronizeDevice(TPortableDeviceContent&, const std::vector<int>&, const std::wstring&, const std::wstring&,
                       TSyncCompression, const TSynchronizeView&,
                       const std::function<std::uint8_t(const std::wstring&)>&) {}
