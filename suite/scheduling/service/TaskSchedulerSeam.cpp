/*
 * Supplies the system calls the scheduler wrapper depends on as a set of replaceable functions.
 * The first request for the current platform picks the set and keeps it for the life of the
 * process, so a test has to set both the environment variable and its own platform before that.
 * The real set creates the COM service object, sets COM security, asks the service control manager
 * for a state and ntdll for the version; its COM calls need a thread on which COM is already
 * initialised.
 */
#include "suite/scheduling/service/TaskSchedulerSeam.h"

#include <optional>
#include <string>

namespace {

OSVERSIONINFOW KernelVersion() {
    // GetVersionEx answers what the manifest allows; the kernel's own answer is the real one.
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    // ntdll is mapped into every Windows process, so its handle is looked up without loading it.
    // If the function were not found, the version would stay 0.0.
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (rtlGetVersion) rtlGetVersion(&info);
    return info;
}

#ifdef SUITE_TEST_SEAMS
std::optional<TaskSchedulerPlatform>& TestPlatform() {
    static std::optional<TaskSchedulerPlatform> platform;
    return platform;
}

// "memory", or the folder the double keeps its tasks in.
bool DoubleSelected() { return GetEnvironmentVariableW(L"SUITE_TASK_SCHEDULER", nullptr, 0) > 1; }
#endif

TaskSchedulerPlatform ChoosePlatform() {
#ifdef SUITE_TEST_SEAMS
    if (DoubleSelected()) {
        if (TestPlatform()) return *TestPlatform();
        // Selected but not installed: a test setup error, told as a missing class.
        TaskSchedulerPlatform missing = SystemTaskSchedulerPlatform();
        // The other functions stay those of the real system; creating the service object is the
        // one step that fails.
        missing.createService = [](ITaskService** service) {
            *service = nullptr;
            return REGDB_E_CLASSNOTREG;
        };
        return missing;
    }
#endif
    return SystemTaskSchedulerPlatform();
}

}  // namespace

BYTE GetServiceState(const std::wstring& computer, const std::wstring& service) {
    SC_HANDLE manager = OpenSCManagerW(computer.empty() ? nullptr : computer.c_str(), nullptr,
                                       SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS);
    if (!manager) return 0;
    // 0 is no valid service state, so it can stand for every failure below.
    BYTE state = 0;
    SC_HANDLE handle = OpenServiceW(manager, service.c_str(), GENERIC_READ | SERVICE_INTERROGATE);
    if (handle) {
        SERVICE_STATUS status{};
        if (QueryServiceStatus(handle, &status)) state = static_cast<BYTE>(status.dwCurrentState & 0xFF);
        CloseServiceHandle(handle);
    }
    CloseServiceHandle(manager);
    return state;
}

TaskSchedulerPlatform SystemTaskSchedulerPlatform() {
    TaskSchedulerPlatform platform;
    platform.createService = [](ITaskService** service) {
        return CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                reinterpret_cast<void**>(service));
    };
    platform.initializeSecurity = [] {
        // COM accepts this once per process and answers RPC_E_TOO_LATE afterwards. The
        // impersonation level lets the service act under the caller's identity.
        return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT,
                                    RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    };
    platform.serviceState = [] { return static_cast<DWORD>(GetServiceState(L"", L"schedule")); };
    platform.windowsMajorVersion = [] { return KernelVersion().dwMajorVersion; };
    platform.windowsMinorVersion = [] { return KernelVersion().dwMinorVersion; };
    return platform;
}

const TaskSchedulerPlatform& CurrentTaskSchedulerPlatform() {
    // A static local is initialised once, even when several threads arrive together, and later
    // calls return the same object.
    static const TaskSchedulerPlatform platform = ChoosePlatform();
    return platform;
}

#ifdef SUITE_TEST_SEAMS
void SetTestTaskSchedulerPlatform(TaskSchedulerPlatform platform) { TestPlatform() = std::move(platform); }
#endif
