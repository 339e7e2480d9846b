// The test controls of the in-memory Task Scheduler.
#include "tests/doubles/FakeTaskScheduler.h"

#include "suite/scheduling/service/TaskSchedulerSeam.h"
#include "tests/doubles/FakeTaskData.h"

namespace fake {
namespace {

using namespace detail;

// Null when no task has this path; the controls below each test for that.
std::shared_ptr<RegisteredData> Task(const std::wstring& path) { return FindTaskByPath(path); }
// Declared ahead because both install functions call it before its definition. The later unnamed
// namespace is the same one, so the two match.
void InstallPlatform();

}  // namespace

void InstallTaskSchedulerDouble() {
    SetEnvironmentVariableW(L"SUITE_TASK_SCHEDULER", L"memory");
    InstallPlatform();
}

// Returns false and installs nothing when there is no store folder. Unlike the function above, it
// leaves the environment variable alone.
bool InstallStoredTaskSchedulerDouble() {
    if (StoreFolder().empty()) return false;
    InstallPlatform();
    return true;
}

namespace {

// The lambdas read the state when they are called, not when they are installed. A test can
// therefore change the service state, security result or major version afterwards without
// installing again; the minor version is fixed at 0.
void InstallPlatform() {
    TaskSchedulerPlatform platform;
    platform.createService = &CreateTaskService;
    platform.initializeSecurity = [] { return GetState().securityResult; };
    platform.serviceState = [] { return GetState().serviceState; };
    platform.windowsMajorVersion = [] { return GetState().windowsMajor; };
    platform.windowsMinorVersion = [] { return DWORD{0}; };
    SetTestTaskSchedulerPlatform(platform);
}

}  // namespace

void ResetTaskScheduler() { ResetState(); }

void SetServiceState(DWORD state) { GetState().serviceState = state; }
void SetSecurityResult(HRESULT hr) { GetState().securityResult = hr; }
void SetWindowsMajorVersion(DWORD major) { GetState().windowsMajor = major; }

// The name is stored in lower case, so adding the same user in another case replaces the password
// instead of making a second account.
void AddAccount(const std::wstring& user, const std::wstring& password) { GetState().accounts[Lower(user)] = password; }

// S_OK removes the failure set for this operation, and any other code sets or replaces it. The
// test is for S_OK itself, so even another success code such as S_FALSE is stored.
void FailOperation(const std::wstring& operation, HRESULT hr, const std::wstring& description) {
    if (hr == S_OK)
        GetState().failures.erase(operation);
    else
        GetState().failures[operation] = Failure{hr, description};
}

// An unknown path is ignored without notice, here and in SetTaskRunInfo, so a mistyped path shows
// only in later checks.
void CorruptTask(const std::wstring& path) {
    if (auto t = Task(path)) t->corrupt = true;
}

// Replaces all four values together; a caller that wants to change one must pass the others again.
void SetTaskRunInfo(const std::wstring& path, DATE lastRun, DATE nextRun, LONG lastResult, LONG missedRuns) {
    if (auto t = Task(path)) {
        t->lastRun = lastRun;
        t->nextRun = nextRun;
        t->lastResult = lastResult;
        t->missedRuns = missedRuns;
    }
}

bool TaskExists(const std::wstring& path) { return Task(path) != nullptr; }
// An empty result can mean a missing task or an empty user; TaskExists tells them apart. The same
// holds for TASK_LOGON_NONE and the zero counts of the next three functions.
std::wstring TaskUser(const std::wstring& path) { return Task(path) ? Task(path)->user : L""; }
TASK_LOGON_TYPE TaskLogonType(const std::wstring& path) { return Task(path) ? Task(path)->logonType : TASK_LOGON_NONE; }
int TaskRunCount(const std::wstring& path) { return Task(path) ? Task(path)->runs : 0; }
int TaskStopCount(const std::wstring& path) { return Task(path) ? Task(path)->stops : 0; }
// Here -1 means no such task, so 0 is left to mean a task without triggers. TaskActionCount does
// the same.
int TaskTriggerCount(const std::wstring& path) {
    return Task(path) ? static_cast<int>(Task(path)->definition->triggers.size()) : -1;
}
int TaskActionCount(const std::wstring& path) {
    return Task(path) ? static_cast<int>(Task(path)->definition->actions.size()) : -1;
}

std::wstring TaskTriggerText(const std::wstring& path, int index, const std::wstring& property) {
    auto t = Task(path);
    if (!t || index < 0 || index >= static_cast<int>(t->definition->triggers.size())) return L"<none>";
    // The reference stays valid because `t` shares ownership of the task until the function
    // returns.
    const TriggerData& d = *t->definition->triggers[index];
    if (property == L"StartBoundary") return d.startBoundary;
    if (property == L"EndBoundary") return d.endBoundary;
    if (property == L"ExecutionTimeLimit") return d.executionTimeLimit;
    if (property == L"Interval") return d.interval;
    if (property == L"Duration") return d.duration;
    if (property == L"RandomDelay") return d.randomDelay;
    if (property == L"Delay") return d.delay;
    // Numeric fields come back as plain decimal text, so a stored 5 reads "5", while the flags
    // read "true" or "false".
    if (property == L"DaysOfMonth") return std::to_wstring(d.daysOfMonth);
    if (property == L"RunOnLastDayOfMonth") return d.runOnLastDayOfMonth ? L"true" : L"false";
    if (property == L"WeeksOfMonth") return std::to_wstring(d.weeksOfMonth);
    if (property == L"RunOnLastWeekOfMonth") return d.runOnLastWeekOfMonth ? L"true" : L"false";
    return L"<unknown property>";
}

}  // namespace fake
