#pragma once
// Hendra's state apart from its window: the folders, the command line and "Hendra.ini", the
// device list and the device shown, the task file (device, destination, options and folders),
// the progress lines, the run of the selected folders and the run log "hn-<task>.log". The main
// window shows it; the unattended run without a window uses it alone.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "programs/hendra/device/PortableDeviceUtils.h"
#include "programs/hendra/settings/HnSettings.h"

class THendra {
public:
    THendra();

    // Folders, command line and settings; never raises.
    void Start(const std::vector<std::wstring>& args);
    // The task run of the start timer without a window; true when a task ran.
    bool RunTask();
    // The header line of a logged run ("force" and "close"); empty otherwise.
    std::wstring RunHeader() const;
    bool TaskFileExists() const;
    // The loaded task's run between its start and end lines.
    void RunLoadedTask(const std::function<bool()>& cancel = {});
    // Writes the progress lines as "hn-<task>.log" (UTF-8 with BOM, CR LF).
    void SaveDeviceLog();

    const THendraCommandLine& CommandLine() const { return cmd_; }

    // Progress lines; the window mirrors them through OnLine (replaceLast: the last line changed).
    const std::vector<std::wstring>& Lines() const { return lines_; }
    void AddLine(const std::wstring& text, int level);
    void ReplaceLastLine(const std::wstring& text);
    void ClearLines();
    std::function<void(const std::wstring& line, bool replaceLast)> OnLine;
    std::function<void()> OnClearLines;
    // Asked while a task's device is not ready; true tries again. Unset: the answer is No.
    std::function<bool(const std::wstring& deviceName)> AskConnect;
    // Called while the directory structure is read and while a run copies.
    std::function<void()> OnProgress;
    // The folder a run has entered ("Subdirectory: <path>").
    std::function<void(const std::wstring&)> OnFolder;

    // Reloads the device list (a non-empty header first); the shown device is closed. Returns
    // the device count.
    int ReloadDeviceList(const std::wstring& header = L"");
    // Opens the device of the list index; nullptr when it cannot be opened (a line says why).
    TPortableDevice* SelectDevice(int index);
    // Reads the shown device's tree; false when some folder could not be read completely.
    bool ReadDeviceContent();

    // Loads the task: opens its device by name and reads its tree; false when the file or the
    // device is missing (the task name is cleared then, so a later save asks for a name).
    bool LoadDeviceTask(const std::wstring& fileName);
    // Writes the task file with the shown device, the options and the folder paths in order;
    // raises rtl::Exception when the file cannot be written.
    void SaveDeviceTask(const std::wstring& fileName, const std::wstring& deviceName,
                        const std::vector<std::wstring>& folderPaths);
    // Copies the selected folders; cancel, when set, is asked between files. Returns the count
    // of the last folder's copies as text ("12 files").
    std::wstring RunSelectedBackup(const std::function<bool()>& cancel = {});
    // "Hendra.ini": options, window position and the destination history; raises rtl::Exception.
    void SaveSettings(int top, int left, const std::vector<std::wstring>& history);

    TPortableDeviceManager* Manager() const { return manager_.get(); }
    TPortableDevice* Device() const { return device_; }
    THendraOptions& Options() { return options_; }
    TTextFilter& Filter() { return filter_; }
    std::wstring& Destination() { return destination_; }
    std::vector<int>& Selected() { return selected_; }
    const std::wstring& TaskName() const { return taskName_; }
    void SetTaskName(const std::wstring& name) { taskName_ = name; }
    const std::wstring& TaskDir() const { return taskDir_; }
    const std::wstring& SettingsDir() const { return settingsDir_; }
    const std::wstring& IniName() const { return iniName_; }
    // The title ("Hendra (Version 1.2.3)") and the program file's date, from its version resource.
    const std::wstring& ProgVersName() const { return progVersName_; }
    const std::wstring& ProgVersDate() const { return progVersDate_; }
    // The window's place saved in "Hendra.ini"; CW_USEDEFAULT when none was saved.
    int WindowTop() const { return windowTop_; }
    int WindowLeft() const { return windowLeft_; }

private:
    std::wstring settingsDir_, taskDir_, iniName_;
    std::wstring progVersName_, progVersDate_;
    THendraCommandLine cmd_;
    std::wstring taskName_;
    int windowTop_ = CW_USEDEFAULT, windowLeft_ = CW_USEDEFAULT;
    THendraOptions options_;
    TTextFilter filter_{true, true};
    std::unique_ptr<TPortableDeviceManager> manager_;
    TPortableDevice* device_ = nullptr;
    std::wstring destination_;
    std::vector<int> selected_;
    std::vector<std::wstring> lines_;
};
