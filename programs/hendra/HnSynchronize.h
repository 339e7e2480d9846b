#pragma once
// Synchronise: the backup files whose device files are gone are marked (the scan), the marked
// ones deleted (to the Recycle Bin or directly), and backup folders left empty removed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "programs/hendra/PortableDeviceUtils.h"

enum class TSyncKind { Root, Dir, File };

// One entry of the scan's list: a selected folder's backup (Root), a backup folder holding
// marked files (Dir), a marked file (File; Text is its device-side name, Source its backup).
struct TSyncEntry {
    TSyncKind Kind;
    std::wstring Text;
    std::wstring Source;
    bool Selected = true;
};

struct TSyncCompression {
    bool Compress = false;
    bool AsZip = false;
};

class TDeviceSynchronize {
public:
    TDeviceSynchronize(TPortableDeviceContent& content, TSyncCompression compression,
                       std::function<void(const std::wstring&)> addLine);

    // Scans the backup folder `root` (+ sub) against the device folder at `index` (-1: none).
    void MarkOrphanedFiles(int index, const std::wstring& root, const std::wstring& sub);
    // Deletes the selected file entries; deleted and errors grow.
    void DeleteMarkedFiles(const std::wstring& dest, bool recycle, int& deleted, int& errors);
    // Removes the empty folders below (and with) root + sub; true when the folder is gone.
    bool RemoveEmptyBackupDirs(const std::wstring& root, const std::wstring& sub, int& folders, int& errors);

    std::vector<TSyncEntry>& Entries() { return entries_; }
    int Marked() const { return marked_; }

private:
    void AddLine(const std::wstring& text, int level) { addLine_(std::wstring(level, L' ') + text); }
    bool PresentOnDevice(TPortableDeviceObject* folder, const std::wstring& name);

    TPortableDeviceContent& content_;
    TSyncCompression compression_;
    std::function<void(const std::wstring&)> addLine_;
    std::vector<TSyncEntry> entries_;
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
