#pragma once
// Synchronise: the backup files whose device files are gone are marked (the scan), the marked
// ones deleted (to the Recycle Bin or directly), and backup folders left empty removed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programs/hendra/device/PortableDeviceUtils.h"
#include "programs/hendra/run/CvFileList.h"

class TDeviceDiskNames;

struct TSyncCompression {
    bool Compress = false;
    bool AsZip = false;
};

class TDeviceSynchronize {
public:
    // The list starts with its heading entry (deviceName + " <=>").
    TDeviceSynchronize(TPortableDeviceContent& content, TSyncCompression compression,
                       std::function<void(const std::wstring&)> addLine, const std::wstring& deviceName = L"");

    // Scans the backup folder `root` (+ sub) against the device folder at `index` (-1: none).
    void MarkOrphanedFiles(int index, const std::wstring& root, const std::wstring& sub);
    // Deletes the selected file entries; deleted and errors grow. onRoot runs at each selected
    // folder's entry (its backup folder).
    void DeleteMarkedFiles(const std::wstring& dest, bool recycle, int& deleted, int& errors,
                           const std::function<void(const std::wstring& folder)>& onRoot = {});
    // Removes the empty folders below (and with) root + sub; true when the folder is gone.
    bool RemoveEmptyBackupDirs(const std::wstring& root, const std::wstring& sub, int& folders, int& errors);

    // The heading, for each selected folder its root and folder entries, the marked files
    // (ftFile: text the device-side name, source the backup file) and the folders holding them.
    TFileTransferList& List() { return list_; }
    int Marked() const { return marked_; }

private:
    void AddLine(const std::wstring& text, int level) {
        if (addLine_) addLine_(std::wstring(static_cast<size_t>(level), L' ') + text);
    }
    static TPortableDeviceObject* DeviceChild(TPortableDeviceObject* folder, const TDeviceDiskNames* names,
                                              const std::wstring& name, TObjectType type);
    static bool PresentOnDevice(TPortableDeviceObject* folder, const TDeviceDiskNames* names, const std::wstring& name);

    TPortableDeviceContent& content_;
    TSyncCompression compression_;
    std::function<void(const std::wstring&)> addLine_;
    TFileTransferList list_;
    int marked_ = 0;
};

// What the main window shows of a synchronise run: the progress memo (a line with its level of
// indentation), the current folder and the count of files.
struct TSynchronizeView {
    std::function<void()> ClearMemo;
    std::function<void(const std::wstring& line)> AddLine;
    std::function<void(const std::wstring& text)> SetLastDir;
    std::function<void(const std::wstring& text)> SetFileCount;
    std::function<void()> ProcessMessages;
};

// The whole synchronise run for the device folders `folders` (object indexes, in selection
// order) of `content` against the destination text `destination` (placeholders expanded for
// `deviceName`): the start dialog, the scan, the confirmation, the deletion and the removal of
// empty folders. FileSystemKindOf reads a path's file-system kind (GetFileSystemKind unless
// given). Nothing happens when `folders` is empty.
void SynchronizeDevice(TPortableDeviceContent& content, const std::vector<int>& folders,
                       const std::wstring& destination, const std::wstring& deviceName, TSyncCompression compression,
                       const TSynchronizeView& view,
                       const std::function<std::uint8_t(const std::wstring&)>& FileSystemKindOf = {});
