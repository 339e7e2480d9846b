#pragma once
// An in-memory Task Scheduler 2.0: the same COM interfaces as the real service (ITaskService and
// everything reached from it), holding folders and registered tasks in this process. It follows
// the rules of Windows that the suite's wrapper relies on (folder paths, create-or-update,
// logon types and passwords, hidden tasks, every trigger kind with its properties, actions,
// settings, principals, run times) and has switches that make single calls fail.
//
// Test builds select it with SUITE_TASK_SCHEDULER=memory once InstallTaskSchedulerDouble() has
// handed its factory to the scheduling library. SUITE_TASK_SCHEDULER=<folder> selects the same
// double kept in "tasks.ini" of that folder (read when a service connects, written after each
// change), so that a program a test starts and the test itself share its tasks.
#include <windows.h>
#include <taskschd.h>

#include <string>

// InstallStoredTaskSchedulerDouble(), which the programs of test builds call, is declared there.
#include "suite/scheduling/service/TaskSchedulerSeam.h"

namespace fake {

// Registers the double with the scheduling library's seam and sets SUITE_TASK_SCHEDULER=memory
// for this process. The state starts empty: a root folder "\" and no accounts.
void InstallTaskSchedulerDouble();

// Forgets every folder, task, account and switch.
void ResetTaskScheduler();

// A new service object (one reference); what CoCreateInstance gives on Windows.
HRESULT CreateTaskService(ITaskService** service);

// Platform answers the wrapper asks for before it creates the service.
void SetServiceState(DWORD state);               // 4 running (default), 1 stopped
void SetSecurityResult(HRESULT hr);              // CoInitializeSecurity's answer, S_OK by default
void SetWindowsMajorVersion(DWORD major);        // 10 by default

// An account a task may be registered under with TASK_LOGON_PASSWORD.
void AddAccount(const std::wstring& user, const std::wstring& password);

// Makes the named operation fail with `hr` until cleared (hr S_OK clears), with `description`
// as the error info's text when it is not empty. Operations: "Connect", "GetFolder",
// "GetTasks", "GetFolders", "RegisterTaskDefinition", "DeleteTask", "CreateFolder",
// "DeleteFolder", "NewTask", "Run", "Stop", "CreateTrigger", "CreateAction", "TriggerWrite".
void FailOperation(const std::wstring& operation, HRESULT hr, const std::wstring& description = L"");

// Makes the definition of the task at `path` unreadable (as a corrupt task file would).
void CorruptTask(const std::wstring& path);

// Run times and results of the task at `path` (0 leaves a time unset).
void SetTaskRunInfo(const std::wstring& path, DATE lastRun, DATE nextRun, LONG lastResult, LONG missedRuns);

// What the double holds, for checks that go around the wrapper.
bool TaskExists(const std::wstring& path);
std::wstring TaskUser(const std::wstring& path);            // the account it was registered with
TASK_LOGON_TYPE TaskLogonType(const std::wstring& path);
int TaskRunCount(const std::wstring& path);
int TaskStopCount(const std::wstring& path);
std::wstring TaskTriggerText(const std::wstring& path, int index, const std::wstring& property);
int TaskTriggerCount(const std::wstring& path);
int TaskActionCount(const std::wstring& path);

}  // namespace fake
