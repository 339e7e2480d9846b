#pragma once
// A task definition: registration information, principal, settings with idle settings,
// actions and triggers, and the user data text. Every property reads or writes the definition
// at once; changes reach the stored task only through TWinTaskFolder::RegisterTask. Refusals
// of the scheduler raise rtl::EOleError.
#include <windows.h>
#include <taskschd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Com.h"
#include "suite/scheduling/service/WinTaskTrigger.h"

enum class TWinTaskCompatibility { tcAT, tcXP, tcVista, tcWin7, tcWin10 };
enum class TMultipleInstances { miParallel, miQueue, miIgnoreNew, miStopExisting };
enum class TWinTaskActionType { taExec, taCom, taMail, taMessage };
enum class TLogonType { ltNone, ltPassword, ltS4U, ltToken, ltGroup, ltService, ltTokenPassword };
enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

std::wstring CompatibilityAsString(TWinTaskCompatibility value);
std::wstring ActionTypeAsString(TWinTaskActionType value);

class TWinTaskIdleSettings {
public:
    explicit TWinTaskIdleSettings(w32::ComPtr<IIdleSettings> settings) : settings_(std::move(settings)) {}
    std::uint32_t IdleDuration() const;
    void SetIdleDuration(std::uint32_t seconds);
    std::uint32_t WaitTimeout() const;
    void SetWaitTimeout(std::uint32_t seconds);
    bool RestartOnIdle() const;
    void SetRestartOnIdle(bool value);
    bool StopOnIdleEnd() const;
    void SetStopOnIdleEnd(bool value);

private:
    w32::ComPtr<IIdleSettings> settings_;
};

class TWinTaskSettings {
public:
    explicit TWinTaskSettings(w32::ComPtr<ITaskSettings> settings);

    bool AllowDemandStart() const;
    void SetAllowDemandStart(bool value);
    bool AllowHardTerminate() const;
    void SetAllowHardTerminate(bool value);
    TWinTaskCompatibility Compatibility() const;
    void SetCompatibility(TWinTaskCompatibility value);
    std::int32_t DeleteExpiredTaskAfter() const;  // hours; -1 not set
    void SetDeleteExpiredTaskAfter(std::int32_t hours);
    bool DisallowOnBatteries() const;
    void SetDisallowOnBatteries(bool value);
    std::uint32_t ExecutionTimeLimit() const;  // hours
    void SetExecutionTimeLimit(std::uint32_t hours);
    bool Hidden() const;
    void SetHidden(bool value);
    // Wine 8 does not implement the idle settings; then there are none (nullptr).
    TWinTaskIdleSettings* IdleSettings() const { return idle_.get(); }
    TMultipleInstances MultipleInstances() const;
    void SetMultipleInstances(TMultipleInstances value);
    TThreadPriority Priority() const;
    void SetPriority(TThreadPriority value);
    std::uint32_t RestartCount() const;
    void SetRestartCount(std::uint32_t value);
    std::uint32_t RestartInterval() const;  // minutes
    void SetRestartInterval(std::uint32_t minutes);
    bool RunIfMissed() const;
    void SetRunIfMissed(bool value);
    bool RunOnlyIfIdle() const;
    void SetRunOnlyIfIdle(bool value);
    bool RunOnlyIfNetwork() const;
    void SetRunOnlyIfNetwork(bool value);
    bool StopOnBatteries() const;
    void SetStopOnBatteries(bool value);
    bool WakeToRun() const;
    void SetWakeToRun(bool value);

private:
    w32::ComPtr<ITaskSettings> settings_;
    std::unique_ptr<TWinTaskIdleSettings> idle_;
};

class TWinTaskActions;

class TWinTaskAction {
public:
    explicit TWinTaskAction(TWinTaskActions* collection) : collection_(collection) {}
    void SetTaskAction(w32::ComPtr<IAction> action);
    int Index() const;

    TWinTaskActionType ActionType() const;  // read each time
    std::wstring ActionTypeAsString() const;
    std::wstring Id() const;
    void SetId(const std::wstring& value);
    IAction* TaskAction() const { return action_.Get(); }
    // Exec actions only; other kinds raise rtl::EIntfCastError. The path reads without its
    // enclosing quotes; writes pass every text through unchanged.
    std::wstring ExecPath() const;
    void SetExecPath(const std::wstring& value);
    std::wstring ExecArguments() const;
    void SetExecArguments(const std::wstring& value);
    std::wstring ExecWorkingDirectory() const;
    void SetExecWorkingDirectory(const std::wstring& value);

private:
    w32::ComPtr<IExecAction> Exec() const;

    TWinTaskActions* collection_;
    w32::ComPtr<IAction> action_;
    TWinTaskActionType type_ = TWinTaskActionType::taExec;
};

class TWinTaskActions {
public:
    explicit TWinTaskActions(TWinTask* task) : task_(task) {}
    TWinTaskAction* New(TWinTaskActionType type);
    TWinTaskAction* Add(w32::ComPtr<IAction> action);
    void ClearAll();
    void Remove(int index);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TWinTaskAction* GetItem(int index) const;  // rtl::EListError outside 0 to Count - 1
    TWinTaskAction* operator[](int index) const { return GetItem(index); }
    // The item at `index` takes over the action `item` is bound to; rtl::EListError as GetItem.
    void SetItem(int index, const TWinTaskAction& item);
    int IndexOf(const TWinTaskAction* item) const;

private:
    w32::ComPtr<IActionCollection> Collection() const;

    TWinTask* task_;
    std::vector<std::unique_ptr<TWinTaskAction>> items_;
};

class TWinTask {
public:
    explicit TWinTask(w32::ComPtr<ITaskDefinition> definition);
    TWinTask(const TWinTask&) = delete;
    TWinTask& operator=(const TWinTask&) = delete;

    ITaskDefinition* Definition() const { return definition_.Get(); }
    void Refresh();

    std::wstring Author() const;
    void SetAuthor(const std::wstring& value);
    std::wstring Description() const;
    void SetDescription(const std::wstring& value);
    std::wstring Documentation() const;
    void SetDocumentation(const std::wstring& value);
    double Date() const;
    void SetDate(double value);
    std::wstring DateAsString() const;
    std::wstring UserData() const;
    void SetUserData(const std::wstring& value);
    std::wstring DisplayName() const;
    void SetDisplayName(const std::wstring& value);
    std::wstring GroupId() const;
    void SetGroupId(const std::wstring& value);
    std::wstring Id() const;
    void SetId(const std::wstring& value);
    std::wstring UserId() const;
    void SetUserId(const std::wstring& value);
    TLogonType LogonType() const;
    void SetLogonType(TLogonType value);
    bool HighestRunLevel() const;
    void SetHighestRunLevel(bool value);
    TWinTaskSettings& Settings() const { return *settings_; }
    std::wstring CompatibilityAsString() const;
    std::wstring XmlText() const;
    void SetXmlText(const std::wstring& xml);

    TWinTaskActions& Actions() { return actions_; }
    TWinTaskAction* GetAction(int index) const { return actions_.GetItem(index); }
    int ActionCount() const { return actions_.Count(); }
    TWinTaskTriggers& Triggers() { return triggers_; }
    TWinTaskTrigger* GetTrigger(int index) const { return triggers_.GetItem(index); }
    int TriggerCount() const { return triggers_.Count(); }
    int SelectedAction() const { return selectedAction_; }

    TWinTaskAction* NewAction(TWinTaskActionType type);
    bool DeleteAction(int index);
    TWinTaskTrigger* NewTrigger(TWinTaskTriggerType type);
    bool DeleteTrigger(int index);
    // The first exec action whose program is the filter: the whole path, or its last part after
    // "\" or "/" (compared without case). An empty filter takes the first exec action.
    int IndexOfApp(const std::wstring& filter);
    int IndexOfNextExecAction(int from);

private:
    w32::ComPtr<IRegistrationInfo> Registration() const;
    w32::ComPtr<IPrincipal> Principal() const;

    w32::ComPtr<ITaskDefinition> definition_;
    TWinTaskActions actions_;
    int selectedAction_ = -1;
    TWinTaskTriggers triggers_;
    std::unique_ptr<TWinTaskSettings> settings_;
};

// Whether `path` names the program `filter`: equal, or ending with it right after "\" or "/",
// without regard to case.
bool PathMatchesProgram(const std::wstring& path, const std::wstring& filter);
