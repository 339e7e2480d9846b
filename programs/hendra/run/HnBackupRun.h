#pragma once
// The backup run: the selected device folders copied recursively into the destination, each file
// through the name filter and the time slot, plain, gzip or zip, by the overwrite policy, every
// step a progress line.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "programs/hendra/device/PortableDeviceUtils.h"
#include "programs/hendra/settings/HnSettings.h"

class TDeviceBackupRun {
public:
    // addLine receives each progress line with its indent already applied.
    TDeviceBackupRun(TPortableDevice& device, const THendraOptions& options, TTextFilter& filter,
                     std::function<void(const std::wstring&)> addLine);

    // selected: object indexes of the selected folders, in selection order.
    void RunSelectedBackup(const std::vector<int>& selected, const std::wstring& destinationText);
    void BackupDeviceFolder(int index, const std::wstring& root, const std::wstring& sub, int& copied, int& errors);

    // The last count shown ("12 files").
    const std::wstring& FileCountText() const { return fileCount_; }
    // Optional: called once per folder and per copied file, and while a copy runs.
    std::function<void()> OnProgress;
    // Optional: receives "Subdirectory: <path>" as each folder is entered.
    std::function<void(const std::wstring&)> OnFolder;
    // Optional: true stops the run; a copy under way is stopped and its file left out.
    std::function<bool()> Cancel;

private:
    void AddLine(const std::wstring& text, int level);
    bool Cancelled();
    // Each child's facts in one request per child (false: cancelled).
    bool ReadChildFacts(TPortableDeviceObject& folder, std::vector<TPortableDeviceObject::TFacts>& facts);
    // Copies one device file to dest: nothing when it arrived, else what went wrong.
    std::optional<std::wstring> CopyFile(TPortableDeviceObject& file, std::int64_t size, const std::wstring& dest,
                                         std::uint16_t options, rtl::TDateTime utc);

    TPortableDevice& device_;
    const THendraOptions& options_;
    TTextFilter& filter_;
    std::function<void(const std::wstring&)> addLine_;
    std::wstring fileCount_;
    std::uint16_t copyOptions_ = 0;
    bool cancelled_ = false;
};
