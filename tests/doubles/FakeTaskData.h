#pragma once
// The double's state and the COM plumbing its objects share. Internal to tests/doubles.
#include <windows.h>
#include <oleauto.h>
#include <taskschd.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/TaskSchedulerTriggers.h"

namespace fake::detail {

struct TriggerData {
    TASK_TRIGGER_TYPE2 type = TASK_TRIGGER_TIME;
    std::wstring id, executionTimeLimit, startBoundary, endBoundary;
    bool enabled = true;
    std::wstring interval, duration;
    bool stopAtDurationEnd = false;
    short daysInterval = 1, weeksInterval = 1, daysOfWeek = 0, weeksOfMonth = 0, monthsOfYear = 0;
    LONG daysOfMonth = 0;
    bool runOnLastDayOfMonth = false, runOnLastWeekOfMonth = false;
    std::wstring randomDelay, delay, userId, subscription;
};

struct ActionData {
    TASK_ACTION_TYPE type = TASK_ACTION_EXEC;
    std::wstring id, path, arguments, workingDirectory;
};

// Defaults as a new definition of the real service has them.
struct SettingsData {
    bool allowDemandStart = true, allowHardTerminate = true, disallowOnBatteries = true, stopOnBatteries = true;
    bool startWhenAvailable = false, runOnlyIfNetwork = false, enabled = true, hidden = false;
    bool runOnlyIfIdle = false, wakeToRun = false;
    std::wstring restartInterval, executionTimeLimit = L"PT72H", deleteExpiredTaskAfter;
    INT restartCount = 0, priority = 7;
    TASK_INSTANCES_POLICY multipleInstances = TASK_INSTANCES_IGNORE_NEW;
    TASK_COMPATIBILITY compatibility = TASK_COMPATIBILITY_V2;
    std::wstring idleDuration = L"PT10M", waitTimeout = L"PT1H";
    bool stopOnIdleEnd = true, restartOnIdle = false;
};

struct DefinitionData {
    std::wstring description, author, version, date, documentation, uri, source;
    std::wstring principalId, displayName, userId, groupId;
    TASK_LOGON_TYPE logonType = TASK_LOGON_NONE;
    TASK_RUNLEVEL_TYPE runLevel = TASK_RUNLEVEL_LUA;
    SettingsData settings;
    std::wstring data;
    std::vector<std::shared_ptr<TriggerData>> triggers;
    std::vector<std::shared_ptr<ActionData>> actions;

    std::shared_ptr<DefinitionData> Clone() const;
};

struct RegisteredData {
    std::wstring name;
    std::wstring folderPath;
    std::shared_ptr<DefinitionData> definition;
    bool enabled = true;
    TASK_STATE state = TASK_STATE_READY;
    DATE lastRun = 0, nextRun = 0;
    LONG lastResult = 0x41303, missedRuns = 0;  // SCHED_S_TASK_HAS_NOT_RUN
    std::wstring user;
    TASK_LOGON_TYPE logonType = TASK_LOGON_NONE;
    bool corrupt = false;
    int runs = 0, stops = 0;

    std::wstring Path() const { return (folderPath == L"\\" ? L"" : folderPath) + L"\\" + name; }
};

struct FolderData {
    std::wstring name, path;
    std::vector<std::shared_ptr<FolderData>> folders;
    std::vector<std::shared_ptr<RegisteredData>> tasks;
};

struct Failure {
    HRESULT hr;
    std::wstring description;
};

struct State {
    std::shared_ptr<FolderData> root;
    std::map<std::wstring, std::wstring> accounts;  // user (lower case) -> password
    std::map<std::wstring, Failure> failures;
    DWORD serviceState = SERVICE_RUNNING;
    HRESULT securityResult = S_OK;
    DWORD windowsMajor = 10;
    std::map<int, std::shared_ptr<DefinitionData>> xmlSnapshots;
    int nextSnapshot = 1;
};

State& GetState();
void ResetState();

// S_OK, or the injected failure of `operation` with its error info set.
HRESULT CheckFailure(const wchar_t* operation);
// Sets the thread's error info to `description` and returns `hr`.
HRESULT Error(HRESULT hr, const std::wstring& description);

std::wstring Lower(std::wstring text);
bool SameName(const std::wstring& a, const std::wstring& b);

inline HRESULT PutText(const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}
inline std::wstring TextOf(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }
inline HRESULT PutBool(bool value, VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
template <typename T, typename V>
HRESULT PutValue(V value, T* out) {
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

// IUnknown and IDispatch for an object that implements interface I (and its bases Bases...).
// IDispatch is not needed by the wrapper, which calls through the vtable.
template <typename I, typename... Bases>
class DispatchObject : public I {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, __uuidof(I)) ||
            (IsEqualIID(riid, __uuidof(Bases)) || ...)) {
            *out = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

protected:
    virtual ~DispatchObject() = default;

private:
    std::atomic<ULONG> refs_{1};
};

// Hands out a new object created with one reference.
template <typename I, typename T>
HRESULT Hand(T* object, I** out) {
    if (!out) {
        object->Release();
        return E_POINTER;
    }
    *out = object;
    return S_OK;
}

// The task at a full path such as "\\Folder\\Name"; null when there is none.
std::shared_ptr<RegisteredData> FindTaskByPath(const std::wstring& path);

// Objects made in FakeTaskDefinition.cpp and FakeTaskService.cpp.
ITaskDefinition* NewDefinitionObject(std::shared_ptr<DefinitionData> data);
std::shared_ptr<DefinitionData> DataOf(ITaskDefinition* definition);  // null for a foreign object
std::wstring DefinitionXml(const std::shared_ptr<DefinitionData>& data);
std::shared_ptr<DefinitionData> DefinitionFromXml(const std::wstring& xml);

// The folder SUITE_TASK_SCHEDULER names (empty for "memory"): the state is kept in a file there,
// read when a service connects and written after each change (FakeTaskStore.cpp).
std::wstring StoreFolder();
HRESULT LoadStoredState();
HRESULT SaveStoredState();

}  // namespace fake::detail
