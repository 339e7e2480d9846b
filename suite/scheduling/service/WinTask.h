#pragma once
// The Task Scheduler 2.0 service and its folders. CreateWinTaskScheduler connects to the local
// service and opens the root folder; the folder lists its registered tasks and sub-folders,
// registers (creates or updates) definitions and deletes tasks and folders. Folder operations
// keep a failure's HRESULT and text in ErrorCode and ErrorMessage; property reads and writes of
// a registered task, Run and Stop raise rtl::EOleError.
#include <windows.h>
#include <taskschd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Com.h"
#include "suite/scheduling/service/WinTaskDefinition.h"

// The suite's own code for a Windows without Task Scheduler 2.0.
inline constexpr HRESULT kTaskSchedulerNotAvailable = static_cast<HRESULT>(0xA0001322);
// The scheduler's code for a service that is not running (SCHED_E_SERVICE_NOT_RUNNING).
inline constexpr HRESULT kTaskServiceNotRunning = static_cast<HRESULT>(0x80041315);

enum class TWinTaskStatus { tsUnknown, tsReady, tsQueued, tsRunning, tsDisabled };
std::wstring StatusAsString(TWinTaskStatus status);

TWinTaskCompatibility GetOsCompatibility();

class TWinRegisteredTask {
public:
    // Reads the name and the definition and lists the definition's triggers and actions.
    explicit TWinRegisteredTask(w32::ComPtr<IRegisteredTask> task);
    TWinRegisteredTask(const TWinRegisteredTask&) = delete;
    TWinRegisteredTask& operator=(const TWinRegisteredTask&) = delete;

    TWinTask& Definition() const { return *definition_; }
    void Refresh() { definition_->Refresh(); }
    void Run();
    void Stop();
    int IndexOfApp(const std::wstring& filter) { return definition_->IndexOfApp(filter); }

    bool Enabled() const;
    void SetEnabled(bool value);
    std::int32_t LastResult() const;
    double LastRunTime() const;
    double NextRunTime() const;
    std::wstring LastRunTimeAsString() const;
    std::wstring NextRunTimeAsString() const;
    std::int32_t NumberOfMissedRuns() const;
    std::wstring Path() const;
    TWinTaskStatus Status() const;
    std::wstring StatusAsString() const;
    int TaskIndex() const { return index_; }
    void SetTaskIndex(int index) { index_ = index; }
    const std::wstring& TaskName() const { return name_; }
    std::wstring Xml() const;

private:
    w32::ComPtr<IRegisteredTask> task_;
    std::wstring name_;
    int index_ = -1;
    std::unique_ptr<TWinTask> definition_;
};

class TWinTaskSubFolder {
public:
    explicit TWinTaskSubFolder(w32::ComPtr<ITaskFolder> folder) : folder_(std::move(folder)) {}
    std::wstring Name() const;
    std::wstring Path() const;

private:
    w32::ComPtr<ITaskFolder> folder_;
};

class TWinTaskFolder {
public:
    explicit TWinTaskFolder(w32::ComPtr<ITaskFolder> folder) : folder_(std::move(folder)) {}
    TWinTaskFolder(const TWinTaskFolder&) = delete;
    TWinTaskFolder& operator=(const TWinTaskFolder&) = delete;

    // Lists the visible tasks and the sub-folders anew. A task that cannot be read is left out
    // (its HRESULT and text stay in ErrorCode and ErrorMessage) and the result is still 0; a
    // folder that cannot be listed gives its HRESULT.
    HRESULT Refresh();

    int IndexOfTask(const std::wstring& name) const;
    int IndexOfFolder(const std::wstring& name) const;
    // Creates or updates the task `name` in this folder and gives its position in the new
    // list, -1 on failure. A name the scheduler would take as a path or refuse is refused here
    // first, with ERROR_INVALID_NAME.
    std::int32_t RegisterTask(const std::wstring& name, const TWinTask& task, const std::wstring& user,
                              const std::wstring& password);
    bool DeleteTask(const std::wstring& name);
    std::int32_t CreateFolder(const std::wstring& name);
    bool DeleteFolder(const std::wstring& name);

    TWinRegisteredTask* GetTask(int index) const;   // rtl::EListError outside the list
    TWinTaskSubFolder* GetFolder(int index) const;  // rtl::EListError outside the list
    TWinRegisteredTask* Tasks(int index) const { return GetTask(index); }
    TWinTaskSubFolder* Folders(int index) const { return GetFolder(index); }
    int TaskCount() const { return static_cast<int>(tasks_.size()); }
    int NumberOfTasks() const { return TaskCount(); }
    int FolderCount() const { return static_cast<int>(folders_.size()); }

    std::uint32_t ErrorCode() const { return errorCode_; }
    const std::wstring& ErrorMessage() const { return errorMessage_; }
    std::wstring FolderName() const;  // empty for the root folder
    std::wstring FolderPath() const;

private:
    void ClearError();
    void KeepError(HRESULT code);
    void KeepError(HRESULT code, const std::wstring& message);

    w32::ComPtr<ITaskFolder> folder_;
    w32::ComPtr<IRegisteredTaskCollection> taskCollection_;
    w32::ComPtr<ITaskFolderCollection> folderCollection_;
    std::vector<std::unique_ptr<TWinRegisteredTask>> tasks_;
    std::vector<std::unique_ptr<TWinTaskSubFolder>> folders_;
    std::wstring errorMessage_;
    std::uint32_t errorCode_ = 0;
};

class TWinTaskScheduler {
public:
    TWinTaskScheduler();
    TWinTaskScheduler(const TWinTaskScheduler&) = delete;
    TWinTaskScheduler& operator=(const TWinTaskScheduler&) = delete;

    // Connects to the local service and opens the folder at Path; the HRESULT of the first
    // step that failed (never raises).
    HRESULT Init();
    HRESULT Refresh();
    const std::wstring& Path() const { return path_; }
    void SetPath(const std::wstring& path);
    TWinTaskFolder* TaskFolder() const { return folder_.get(); }
    // A new, empty definition for the running Windows; the caller owns it.
    std::unique_ptr<TWinTask> NewTask();
    bool IsRunning() const;

private:
    w32::ComPtr<ITaskService> service_;
    std::wstring path_ = L"\\";
    std::unique_ptr<TWinTaskFolder> folder_;
    HRESULT result_ = S_OK;
};

// Checks that Task Scheduler 2.0 can be used and creates a connected scheduler with its root
// folder open. Only on success does `scheduler` receive the object; on any failure it is left
// as it was and the HRESULT tells why (0xA0001322 before Vista, 0x80041315 service not running,
// or the scheduler's own code).
HRESULT CreateWinTaskScheduler(std::unique_ptr<TWinTaskScheduler>& scheduler);
