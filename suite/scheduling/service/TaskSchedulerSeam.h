#pragma once
// What the Task Scheduler wrapper asks of the system before and when it reaches the service:
// the service object itself (the root of every COM object the wrapper uses), process-wide COM
// security, the state of the "schedule" service and the Windows version. Chosen once, at the
// first use: the real system, or in test builds with SUITE_TASK_SCHEDULER=memory (or a folder,
// where the double keeps its tasks) the platform a test or the program installed
// (tests/doubles' in-memory service).
#include <windows.h>
#include <taskschd.h>

#include <functional>
#include <string>

struct TaskSchedulerPlatform {
    std::function<HRESULT(ITaskService**)> createService;
    std::function<HRESULT()> initializeSecurity;
    std::function<DWORD()> serviceState;  // SERVICE_RUNNING (4), SERVICE_STOPPED (1), ... or 0
    std::function<DWORD()> windowsMajorVersion;
    std::function<DWORD()> windowsMinorVersion;
};

const TaskSchedulerPlatform& CurrentTaskSchedulerPlatform();

// The real system's answers.
TaskSchedulerPlatform SystemTaskSchedulerPlatform();

// The low byte of the current state of a service (1 stopped, 4 running, 7 paused, ...), 0 when
// the service control manager, the service or its status cannot be opened or queried.
BYTE GetServiceState(const std::wstring& computer, const std::wstring& service);

#ifdef SUITE_TEST_SEAMS
// Used instead of the system when SUITE_TASK_SCHEDULER is set ("memory" or a folder); install
// before the first use.
void SetTestTaskSchedulerPlatform(TaskSchedulerPlatform platform);

namespace fake {
// For programs of test builds: installs the Task Scheduler double (tests/doubles) when
// SUITE_TASK_SCHEDULER names a folder; false (nothing installed) otherwise.
bool InstallStoredTaskSchedulerDouble();
}  // namespace fake
#endif
