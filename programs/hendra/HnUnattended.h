#pragma once
// Hendra's start and its unattended run: the folders, the command line and "Hendra.ini", the
// device list, the task file (device, destination, options and folders), the run of the task
// and the run log "hn-<task>.log".
#include <memory>
#include <string>
#include <vector>

#include "programs/hendra/HnSettings.h"
#include "programs/hendra/PortableDeviceUtils.h"

class THendra {
public:
    THendra();

    // Folders, command line and settings; never raises.
    void Start(const std::vector<std::wstring>& args);
    // The task run of the start timer; true when a task ran.
    bool RunTask();
    // Writes the progress lines as "hn-<task>.log" (UTF-8 with BOM, CR LF).
    void SaveDeviceLog();

    const THendraCommandLine& CommandLine() const { return cmd_; }
    const std::vector<std::wstring>& Lines() const { return lines_; }
    void AddLine(const std::wstring& text, int level) { lines_.push_back(std::wstring(level, L' ') + text); }

    // Loads the task: opens its device by name and reads its tree; false when the file or the
    // device is missing (the task name is cleared then, so a later save asks for a name).
    bool LoadDeviceTask(const std::wstring& fileName);
    void ReloadDeviceList();

private:
    std::wstring settingsDir_, taskDir_, iniName_;
    THendraCommandLine cmd_;
    std::wstring taskName_;
    THendraOptions options_;
    TTextFilter filter_{true, true};
    std::unique_ptr<TPortableDeviceManager> manager_;
    TPortableDevice* device_ = nullptr;
    std::wstring destination_;
    std::vector<int> selected_;
    std::vector<std::wstring> lines_;
};
