#pragma once
// The triggers of a task definition: one flat set of properties for every trigger kind, in
// seconds, bit masks and date-time values. A property that does not apply to a trigger's kind
// reads 0, false or an empty text and ignores writes. Refusals of the scheduler raise
// rtl::EOleError.
#include <windows.h>
#include <taskschd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Com.h"

class TWinTask;
class TWinTaskTriggers;

enum class TWinTaskTriggerType {
    ttEvent, ttTime, ttDaily, ttWeekly, ttMonthly, ttMonthlyDow, ttIdle, ttRegistration, ttBoot, ttLogon,
    ttSessionStateChange, ttCustom
};

// The scheduler's type number of a kind, and the kind of a type number.
int SchedulerTriggerType(TWinTaskTriggerType type);
TWinTaskTriggerType TriggerTypeOf(int schedulerType);
std::wstring TriggerTypeAsString(TWinTaskTriggerType type);

class TWinTaskTrigger {
public:
    explicit TWinTaskTrigger(TWinTaskTriggers* collection);

    // Binds the trigger and takes its kind from the scheduler. `created` is the kind a new trigger
    // was created as; it stands in when the scheduler cannot tell (Wine 8 answers E_NOTIMPL).
    void SetTaskTrigger(w32::ComPtr<ITrigger> trigger, std::optional<TWinTaskTriggerType> created = std::nullopt);
    void SetToDefault(const std::wstring& userId);
    int Index() const;

    double StartTime() const;
    void SetStartTime(double value);
    std::wstring StartTimeBoundary() const;
    double EndTime() const;
    void SetEndTime(double value);
    bool Enabled() const;
    void SetEnabled(bool value);
    std::wstring Id() const;
    void SetId(const std::wstring& value);
    std::uint32_t ExecutionTimeLimit() const;
    void SetExecutionTimeLimit(std::uint32_t seconds);
    std::uint32_t Interval() const;
    void SetInterval(std::uint32_t seconds);
    std::uint32_t Duration() const;
    void SetDuration(std::uint32_t seconds);
    bool StopAtDurationEnd() const;
    void SetStopAtDurationEnd(bool value);

    std::int16_t DaysInterval() const;
    void SetDaysInterval(std::int16_t value);
    std::int32_t DaysOfWeek() const;
    void SetDaysOfWeek(std::int32_t mask);
    std::int32_t WeeksInterval() const;
    void SetWeeksInterval(std::int32_t value);
    std::int32_t WeeksOfMonth() const;
    void SetWeeksOfMonth(std::int32_t mask);
    bool RunOnLastWeekOfMonth() const;
    void SetRunOnLastWeekOfMonth(bool value);
    // Bits 0 to 30 the days 1 to 31, bit 31 the last day of the month (RunOnLastDayOfMonth).
    std::int32_t DaysOfMonth() const;
    void SetDaysOfMonth(std::int32_t mask);
    bool RunOnLastDayOfMonth() const;
    void SetRunOnLastDayOfMonth(bool value);
    std::int32_t MonthsOfYear() const;
    void SetMonthsOfYear(std::int32_t mask);
    std::uint32_t RandomDelay() const;
    void SetRandomDelay(std::uint32_t seconds);
    std::uint32_t Delay() const;
    void SetDelay(std::uint32_t seconds);
    std::wstring LogonUserId() const;
    void SetLogonUserId(const std::wstring& value);
    std::wstring Subscription() const;
    void SetSubscription(const std::wstring& value);

    ITrigger* TaskTrigger() const { return trigger_.Get(); }
    TWinTaskTriggerType TriggerType() const;  // read from the scheduler each time
    std::wstring TriggerTypeAsString() const;
    std::wstring TriggerString() const;
    bool UseTimeZone() const { return useTimeZone_; }
    void SetUseTimeZone(bool value) { useTimeZone_ = value; }

private:
    bool Is(std::initializer_list<TWinTaskTriggerType> kinds) const;
    template <typename I>
    w32::ComPtr<I> Kind() const;
    w32::ComPtr<IRepetitionPattern> Repetition() const;

    TWinTaskTriggers* collection_;
    w32::ComPtr<ITrigger> trigger_;
    TWinTaskTriggerType type_ = TWinTaskTriggerType::ttCustom;
    bool useTimeZone_ = false;
};

class TWinTaskTriggers {
public:
    explicit TWinTaskTriggers(TWinTask* task);

    TWinTaskTrigger* New(TWinTaskTriggerType type);
    TWinTaskTrigger* Add(w32::ComPtr<ITrigger> trigger);
    void ClearAll();
    void Remove(int index);
    // Empties the collection without touching the definition.
    void Clear() { items_.clear(); }

    int Count() const { return static_cast<int>(items_.size()); }
    TWinTaskTrigger* GetItem(int index) const;  // rtl::EListError outside 0 to Count - 1
    TWinTaskTrigger* operator[](int index) const { return GetItem(index); }
    int IndexOf(const TWinTaskTrigger* item) const;

private:
    w32::ComPtr<ITriggerCollection> Collection() const;

    TWinTask* task_;
    std::vector<std::unique_ptr<TWinTaskTrigger>> items_;
};
