/*
 * Brings a device backup folder in line with the device by deleting backup files whose device file
 * is gone, then folders that are empty. SynchronizeDevice asks first, lets MarkOrphanedFiles fill
 * one list for all chosen folders, and shows that list for a second confirmation; nothing is
 * deleted before it is accepted. DeleteMarkedFiles and RemoveEmptyBackupDirs then work from the
 * same list, in that order, because deleting files is what can leave folders empty. Backup names
 * are matched through the disk-name mapping of the backup run, so both must keep using the same
 * one.
 */
#include "programs/hendra/run/HnSynchronize.h"

#include <optional>

#include "programs/hendra/device/DeviceNames.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/SysError.h"
#include "platform/runtime/text/TextCase.h"
#include "programs/hendra/dialogs/ConfirmFilesDlg.h"
#include "programs/hendra/HnHelpers.h"
#include "programs/hendra/settings/HnSettings.h"
#include "suite/controls/messages/SelectDlg.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/system/WinApiUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/FileTimes.h"
#include "suite/fileengine/readside/CountText.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/fileengine/XlFileUtils.h"
#include "suite/fileengine/readside/DeviceFileUtils.h"

namespace {

// The text must be longer than the ending, so a file named just ".gz" does not match and cutting
// the ending off never leaves an empty name. The comparison is ordinal and ignores case,
// independent of the locale.
bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
    return text.size() > end.size() &&
           CompareStringOrdinal(text.c_str() + text.size() - end.size(), static_cast<int>(end.size()), end.c_str(),
                                static_cast<int>(end.size()), TRUE) == CSTR_EQUAL;
}

// Every entry, hidden and system ones too; deep backup folders by their long-path form.
template <typename F>
void ForEachEntry(const std::wstring& folder, F visit) {
    constexpr DWORD kAnyFile = 0x1FF;
    TSearchRec rec;
    // A result of 0 means an entry was found; any other code ends the loop without a report, so a
    // backup folder that cannot be listed simply yields no entries.
    for (DWORD result = FindFirstXL(folder + L"\\*.*", kAnyFile, rec); result == 0; result = FindNextXL(rec))
        if (rec.Name != L"." && rec.Name != L"..") visit(rec.Name, rec.FindData);
}

bool IsFolder(const WIN32_FIND_DATAW& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// The delimiter is added before comparing so that only whole folder names match: with base
// "D:\Back", the path "D:\Backup\a.txt" comes back unchanged, while base "D:\Backup" gives
// "a.txt". The result is used for log texts only; deletion works with the full path.
std::wstring RelativeTo(const std::wstring& base, const std::wstring& path) {
    std::wstring b = AppendPathDelimiter(base);
    return path.size() >= b.size() && CompareStringOrdinal(path.c_str(), static_cast<int>(b.size()), b.c_str(),
                                                           static_cast<int>(b.size()), TRUE) == CSTR_EQUAL
               ? path.substr(b.size())
               : path;
}

// To the Recycle Bin through the shell, silently and with undo: its file-operation interface
// where the suite uses it, the older call where that is missing (not implemented under Wine).
DWORD RecycleFile(const std::wstring& file) {
    if (IsVistaOrLater()) {
        const HRESULT hr = FileOperationDeleteFile(nullptr, file, true, true);
        // Only these two codes, which say that the interface itself is unavailable, lead on to the
        // older call. Any other result, success or failure, is final, so a real failure is not
        // tried a second time.
        if (hr != E_NOTIMPL && hr != REGDB_E_CLASSNOTREG) return static_cast<DWORD>(hr);
    }
    return static_cast<DWORD>(ShFileOperationDeleteFile(nullptr, file, L"", true, true));
}

}  // namespace

TDeviceSynchronize::TDeviceSynchronize(TPortableDeviceContent& content, TSyncCompression compression,
                                       std::function<void(const std::wstring&)> addLine,
                                       const std::wstring& deviceName)
    : content_(content), compression_(compression), addLine_(std::move(addLine)) {
    // This heading stays the first entry of the list; each root and its folders are appended
    // behind it.
    list_.AddItem(deviceName + L" <=>", ftTarget, L"", L"", 0, 0);
}

// The child of the device folder that the backup entry `name` stands for: the one the backup run
// stores under that name, or else one whose object name it is.
TPortableDeviceObject* TDeviceSynchronize::DeviceChild(TPortableDeviceObject* folder, const TDeviceDiskNames* names,
                                                       const std::wstring& name, TObjectType type) {
    // Without a device folder nothing can be found, so every file in such a backup folder counts
    // as an orphan.
    if (!folder || !names) return nullptr;
    TPortableDeviceObject* child = names->ChildNamed(name);
    // The type has to fit as well: a folder that now bears the name of a backed-up file does not
    // keep that file. On a mismatch the search goes on by object name.
    if (child && child->ObjectType() == type) return child;
    for (int i = 0; i < folder->ChildCount(); ++i) {
        child = folder->GetChild(i);
        if (child && child->ObjectType() == type && rtl::AnsiSameText(child->ObjectName(), name)) return child;
    }
    return nullptr;
}

bool TDeviceSynchronize::PresentOnDevice(TPortableDeviceObject* folder, const TDeviceDiskNames* names,
                                         const std::wstring& name) {
    return DeviceChild(folder, names, name, otFile) != nullptr;
}

// Handles one backup folder and then its subfolders, appending to the list as it goes. An index of
// -1 means the device has no counterpart, so all files from here down are marked. An empty sub
// denotes the root, which gets an ftRoot entry in addition to its ftDir heading; the later
// deletion steps find the roots by that entry.
void TDeviceSynchronize::MarkOrphanedFiles(int index, const std::wstring& root, const std::wstring& sub) {
    std::wstring folder = sub.empty() ? root : AppendPathDelimiter(root) + sub;
    if (sub.empty()) {
        list_.AddItem(ShortenPathName(root, 50), ftRoot, root, L"", 0, 0);
        list_.AddAndSelectItem(RemoveTrailingChar(root, L'\\'), ftDir, root, L"", 0, 0);
    } else {
        AddLine(_(L"Subdirectory") + L": " + sub, 2);
        list_.AddAndSelectItem(L".\\" + sub, ftDir, folder, L"", 0, 0);
    }
    TPortableDeviceObject* device = index >= 0 ? content_.GetObject(index) : nullptr;
    // A device folder read only in part cannot tell which backups are orphans.
    if (device) {
        for (const TErrorObject& error : content_.ErrorObjects()) {
            if (rtl::AnsiSameText(error.ObjectID, device->ObjectID())) {
                AddLine(L"*** " + _(L"Skipped, the device folder could not be read completely") + L": " + folder, 4);
                // The last entry is the heading added above for this folder. Returning here also
                // leaves out the subfolders, so nothing below an incompletely read folder is
                // marked. For a root, the ftRoot entry remains.
                list_.RemoveEntry(list_.Count() - 1);
                return;
            }
        }
    }
    // The backup's names of the device folder's children, by the same mapping as the backup run.
    std::optional<TDeviceDiskNames> diskNames;
    if (device) diskNames.emplace(*device);
    // Points into the local optional, which lives until both passes below are done. It is null
    // exactly when there is no device folder, the case DeviceChild checks for.
    const TDeviceDiskNames* names = diskNames ? &*diskNames : nullptr;
    int found = 0;
    ForEachEntry(folder, [&](const std::wstring& name, const WIN32_FIND_DATAW& data) {
        if (IsFolder(data)) return;
        std::wstring deviceName = name;
        bool present, gzip = false, zip = false;
        // Endings are only taken off when compression is on; otherwise "a.txt.gz" is looked up
        // under that full name. The setting therefore has to match the way the backup was made, or
        // compressed copies of existing device files get marked.
        if (compression_.Compress && (EndsWithNoCase(name, L".gz") || EndsWithNoCase(name, L".gze"))) {
            gzip = true;
            // "a.txt.gz" has 8 characters and loses 3, "a.txt.gze" has 9 and loses 4; both give
            // "a.txt".
            deviceName = name.substr(0, name.size() - (EndsWithNoCase(name, L".gz") ? 3 : 4));
            // A device file named "x.gz" is stored plain under its own name: either name may match.
            present = PresentOnDevice(device, names, deviceName) || PresentOnDevice(device, names, name);
        } else if (compression_.Compress && compression_.AsZip && EndsWithNoCase(name, L".zip")) {
            zip = true;
            deviceName = name.substr(0, name.size() - 4);
            // One lookup is enough here: in zip mode the backup run appends ".zip" to every file,
            // excluded extensions too, so a device file "x.zip" is stored as "x.zip.zip" and
            // stripping once gives its name back.
            present = PresentOnDevice(device, names, deviceName);
        } else {
            present = PresentOnDevice(device, names, name);
        }
        if (present) return;
        AddLine(_(L"Marked for deletion: ") + deviceName, 4);
        // marked_ runs on over all folders and roots for the total shown to the user, while found
        // counts this folder alone and decides whether its heading stays.
        ++marked_;
        ++found;
        rtl::TDateTime time = 0;
        FileTimeToLocalDateTime(data.ftLastWriteTime, time);
        // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32:
        // high 1 and low 0 give 4294967296 bytes.
        const std::int64_t size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        // The entry shows the device's name but keeps the real backup path as its source, since
        // that is what gets deleted. Both sizes are the stored size; the unpacked size of a
        // compressed file is not determined. The entry starts out selected.
        list_.AddItem(deviceName, ftFile, JoinPath(folder, name), L"", time,
                      static_cast<std::int32_t>(data.dwFileAttributes), 0, size, size, gzip || zip, zip, false, true);
    });
    // A folder without marked files of its own keeps no entry.
    if (found == 0) list_.RemoveEntry(list_.Count() - 1);
    // Subfolders come in a second pass so that this folder's files stay directly under its
    // heading. The heading must also be dropped before going deeper, while it is still the last
    // entry.
    ForEachEntry(folder, [&](const std::wstring& name, const WIN32_FIND_DATAW& data) {
        if (!IsFolder(data)) return;
        TPortableDeviceObject* child = DeviceChild(device, names, name, otFolder);
        const int childIndex = child ? child->Index() : -1;
        MarkOrphanedFiles(childIndex, root, JoinPath(sub, name));
    });
}

void TDeviceSynchronize::DeleteMarkedFiles(const std::wstring& dest, bool recycle, int& deleted, int& errors,
                                           const std::function<void(const std::wstring&)>& onRoot) {
    for (int index = 0; index < list_.Count(); ++index) {
        const TFileTransferInfo& entry = list_.GetFileTransferInfo(index);
        if (entry.FType == ftRoot && onRoot) onRoot(entry.FSource);
        // Headings are passed over, and so are files that are no longer selected; those stay in
        // the backup.
        if (entry.FType != ftFile || !entry.IsSelected) continue;
        std::wstring rel = RelativeTo(dest, entry.FSource);
        DWORD result = recycle ? RecycleFile(entry.FSource) : DeleteFileXL(entry.FSource, true);
        // The low word is tested because the result may be a plain system error code or an HRESULT
        // that carries one: 0x80070005 gives 5, access denied.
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

// Works from the deepest folder upwards, so a folder holding nothing but empty folders goes too,
// and finally the root itself. Returning false tells the caller that this folder still has content
// and must be kept. Folders that were empty before the run are removed as well.
bool TDeviceSynchronize::RemoveEmptyBackupDirs(const std::wstring& root, const std::wstring& sub, int& folders,
                                               int& errors) {
    std::wstring folder = JoinPath(root, sub);
    if (!DirectoryExistsXL(folder, false)) return true;
    int remaining = 0;
    ForEachEntry(folder, [&](const std::wstring& name, const WIN32_FIND_DATAW& data) {
        // A file counts as remaining at once; only a folder is descended into. The walk does not
        // stop at the first remaining entry, so empty folders beside it are still cleared.
        if (!IsFolder(data) || !RemoveEmptyBackupDirs(root, JoinPath(sub, name), folders, errors)) ++remaining;
    });
    if (remaining > 0) return false;
    std::wstring parent = RemoveTrailingChar(root, L'\\');
    // Cuts the root's own name off its parent path, so that messages include it: for root
    // "D:\Backup\Phone", the folder "D:\Backup\Phone\DCIM" is shown as "Phone\DCIM".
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

void SynchronizeDevice(TPortableDeviceContent& content, const std::vector<int>& folders,
                       const std::wstring& destination, const std::wstring& deviceName, TSyncCompression compression,
                       const TSynchronizeView& view,
                       const std::function<std::uint8_t(const std::wstring&)>& FileSystemKindOf) {
    if (folders.empty()) return;
    const auto line = [&view](const std::wstring& text, int level) {
        if (view.AddLine) view.AddLine(std::wstring(static_cast<size_t>(level), L' ') + text);
    };
    const auto set = [](const std::function<void(const std::wstring&)>& field, const std::wstring& text) {
        if (field) field(text);
    };
    const auto pump = [&view] {
        if (view.ProcessMessages) view.ProcessMessages();
    };
    const std::wstring dest = ExpandDeviceDestination(destination, deviceName);
    // Only local NTFS and ReFS drives have a Recycle Bin to offer.
    const std::uint8_t kind = FileSystemKindOf ? FileSystemKindOf(dest) : GetFileSystemKind(dest);
    const bool offer = kind == 1 || kind == 5;
    const std::wstring text =
        SafeFormat(_(L"The backup directory \"%s\"\r\nwill be synchronized with the selected directories of your "
                     L"mobile device."),
                   {dest}) +
        L"\r\n" +
        _(L"Please note that this will delete files from your backup.\r\nIf the destination is on a local drive, the "
          L"option \"Use Recycle Bin\" can be used.");
    const int answer = ShowSelectDialog(_(L"Synchronize backup directory"), text, mtConfirmation, 0,
                                        {_(L"Synchronize")}, offer ? _(L"Use Recycle Bin") : L"", 0,
                                        offer ? 256 : 0, L"");
    if (answer < 0) return;
    // 256 is the value handed to the dialog for the check box and comes back as a bit of the
    // answer. Without an offer it is ignored and files are deleted directly.
    const bool recycle = offer && (answer & 256) != 0;

    if (view.ClearMemo) view.ClearMemo();
    TDeviceSynchronize sync(content, compression, view.AddLine, deviceName);
    for (int index : folders) {
        TPortableDeviceObject* object = content.GetObject(index);
        if (!object) continue;
        // Where the backup run put this folder: the device's own names could lead elsewhere.
        const std::wstring folder = JoinPath(dest, DeviceDiskPath(*object));
        set(view.SetLastDir, _(L"Subdirectory") + L": " + folder);
        pump();
        line(_(L"Directory") + L" " + _(L"is being scanned:") + L" " + folder, 2);
        sync.MarkOrphanedFiles(index, folder, L"");
        set(view.SetFileCount, FormatCountText(_(L"No files"), _(L"1 file"), _(L"%u files"), sync.Marked(), false));
    }
    // Takes the list itself, the same one that DeleteMarkedFiles reads afterwards. On refusal the
    // function leaves with the backup untouched.
    if (!ExecuteConfirmFiles(cmCleanupFiles, cmNone, L"", dest,
                             SafeFormat(_(L"will be synchronized with \"%s\""), {deviceName}), L"", L"", L"", false,
                             sync.Marked(), sync.List())) {
        line(_(L"Synchronization was canceled!"), 2);
        return;
    }
    int deleted = 0, errors = 0, removed = 0;
    // Captures the counter by reference, so each call gives the count reached so far, also from
    // within the callback during deletion.
    const auto deletedText = [&deleted] {
        return FormatCountText(_(L"No files deleted"), _(L"1 file deleted"), _(L"%u files deleted"), deleted, false);
    };
    line(_(L"Delete files") + L": " + dest, 2);
    sync.DeleteMarkedFiles(dest, recycle, deleted, errors, [&](const std::wstring& root) {
        set(view.SetLastDir, _(L"Subdirectory") + L": " + root);
        set(view.SetFileCount, deletedText());
        pump();
    });
    line(_(L"Delete empty directories") + L": " + dest, 2);
    TFileTransferList& list = sync.List();
    // Goes through the ftRoot entries, which stay in the list even when no file was marked below
    // them, so every scanned root is checked for empty folders.
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetFileType(i) == ftRoot) sync.RemoveEmptyBackupDirs(list.GetFileTransferInfo(i).FSource, L"", removed, errors);
    set(view.SetFileCount, deletedText());
    line(deletedText(), 2);
    line(FormatCountText(_(L"No directory deleted"), _(L"1 directory deleted"), _(L"%u directories deleted"), removed,
                         false),
         2);
    if (errors > 0) line(L"  *** " + FormatCountText(L"", _(L"1 error"), _(L"%u errors"), errors, false), 0);
}
