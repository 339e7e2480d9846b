/*
 * Wraps the COM triggers of a task definition in objects that share one flat set of properties.
 * Property calls go straight to the COM trigger; the wrapper itself remembers just the kind, the
 * zone choice and its list. Kind-specific properties check the remembered kind and then query the
 * matching interface, so SetTaskTrigger has to run before they are used, as New and Add see to.
 * The list of wrappers runs parallel to the scheduler's collection, and New, ClearAll and Remove
 * change the scheduler first and the list afterwards.
 */
#include "suite/scheduling/service/WinTaskTrigger.h"

#include "platform/i18n/Translate.h"
#include "platform/win32/TaskSchedulerTriggers.h"
#include "suite/scheduling/service/WinTaskCom.h"
#include "suite/scheduling/service/WinTaskDefinition.h"
#include "suite/scheduling/service/WinTaskText.h"
#include "suite/scheduling/service/WinTaskTimes.h"

using namespace wintask;
using TT = TWinTaskTriggerType;

// The kinds from ttEvent to ttLogon have the values 0 to 9, the same as the scheduler's numbers,
// and pass through the cast. Session state change is 11 there but 10 in the enum, so it needs its
// own case, as does custom. Reordering the enum would break both this mapping and TriggerTypeOf.
int SchedulerTriggerType(TT type) {
    switch (type) {
    case TT::ttSessionStateChange: return TASK_TRIGGER_SESSION_STATE_CHANGE;
    case TT::ttCustom: return TASK_TRIGGER_CUSTOM_TRIGGER_01_VALUE;
    default: return static_cast<int>(type);
    }
}

TT TriggerTypeOf(int schedulerType) {
    // The upper bound matters: the scheduler has no type 10, and a cast of it would wrongly give
    // ttSessionStateChange. Unknown numbers end as ttCustom.
    if (schedulerType >= 0 && schedulerType <= 9) return static_cast<TT>(schedulerType);
    if (schedulerType == TASK_TRIGGER_SESSION_STATE_CHANGE) return TT::ttSessionStateChange;
    return TT::ttCustom;
}

std::wstring TriggerTypeAsString(TT type) {
    switch (type) {
    case TT::ttEvent: return _(L"On an event");
    case TT::ttTime: return _(L"One time");
    case TT::ttDaily: return _(L"Daily");
    case TT::ttWeekly: return _(L"Weekly");
    case TT::ttMonthly:
    case TT::ttMonthlyDow: return _(L"Monthly");
    case TT::ttIdle: return _(L"On idle");
    case TT::ttRegistration: return _(L"On task creation/modification");
    case TT::ttBoot: return _(L"At startup");
    case TT::ttLogon: return _(L"At log on");
    case TT::ttSessionStateChange: return _(L"On session state change");
    case TT::ttCustom: break;
    }
    // Stands after the switch instead of in a default, so a value outside the enum gets this text
    // too.
    return _(L"Custom trigger");
}

TWinTaskTrigger::TWinTaskTrigger(TWinTaskTriggers* collection) : collection_(collection) {}

void TWinTaskTrigger::SetTaskTrigger(w32::ComPtr<ITrigger> trigger, std::optional<TT> created) {
    trigger_ = std::move(trigger);
    TASK_TRIGGER_TYPE2 type{};
    // Without a `created` kind, as for a trigger that already exists, the failure is raised, since
    // nothing else tells which properties apply.
    if (HRESULT hr = trigger_->get_Type(&type); FAILED(hr)) {
        if (!created) rtl::OleCheck(hr);
        SetErrorInfo(0, nullptr);  // a tolerated failure must not lend its text to a later one
        type_ = *created;
    } else {
        type_ = TriggerTypeOf(type);
    }
    bool zoned = false;
    // Only the flag is wanted here; the date is dropped. A start stored with a zone is thus
    // written back with one, while a new trigger with an empty start begins without.
    IsoTextToDateTime(StartTimeBoundary(), zoned);
    useTimeZone_ = zoned;
}

// Fits a trigger of any kind, because SetLogonUserId does nothing unless it is a logon trigger.
// The start is written with or without a zone as useTimeZone_ says at that moment.
void TWinTaskTrigger::SetToDefault(const std::wstring& userId) {
    SetStartTime(rtl::Now());
    SetLogonUserId(userId);
}

// Searched for on each call instead of stored, so it stays right after earlier triggers are
// removed; -1 without a list or when not in it.
int TWinTaskTrigger::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

// Tests the remembered type_, not the scheduler's answer, so the property guards also work for a
// trigger whose kind came from `created`.
bool TWinTaskTrigger::Is(std::initializer_list<TT> kinds) const {
    for (TT k : kinds)
        if (k == type_) return true;
    return false;
}

// Asks the trigger for a kind's own interface and raises if it has none. Callers check Is() or
// type_ first, which is what makes a property of another kind read as empty instead of raising.
template <typename I>
w32::ComPtr<I> TWinTaskTrigger::Kind() const {
    w32::ComPtr<I> kind;
    rtl::OleCheck(trigger_.As(kind));
    return kind;
}

// The setters below write into this pattern and never pass it back with put_Repetition, so they
// rely on it being the trigger's own object.
w32::ComPtr<IRepetitionPattern> TWinTaskTrigger::Repetition() const {
    return ReadObject<IRepetitionPattern, ITrigger>(trigger_.Get(), &ITrigger::get_Repetition);
}

std::wstring TWinTaskTrigger::StartTimeBoundary() const {
    return ReadText<ITrigger>(trigger_.Get(), &ITrigger::get_StartBoundary);
}
double TWinTaskTrigger::StartTime() const { return IsoTextToDateTime(StartTimeBoundary()); }
// The zone choice applies at the time of writing: changing useTimeZone_ later leaves the stored
// text alone until a time is set again. A value below 1 writes an empty boundary.
void TWinTaskTrigger::SetStartTime(double value) {
    WriteText<ITrigger>(trigger_.Get(), &ITrigger::put_StartBoundary, DateTimeToIsoText(value, useTimeZone_));
}
double TWinTaskTrigger::EndTime() const {
    return IsoTextToDateTime(ReadText<ITrigger>(trigger_.Get(), &ITrigger::get_EndBoundary));
}
// Shares the start's zone choice, which was taken from the start boundary alone.
void TWinTaskTrigger::SetEndTime(double value) {
    WriteText<ITrigger>(trigger_.Get(), &ITrigger::put_EndBoundary, DateTimeToIsoText(value, useTimeZone_));
}
bool TWinTaskTrigger::Enabled() const { return ReadBool<ITrigger>(trigger_.Get(), &ITrigger::get_Enabled); }
void TWinTaskTrigger::SetEnabled(bool value) { WriteBool<ITrigger>(trigger_.Get(), &ITrigger::put_Enabled, value); }
std::wstring TWinTaskTrigger::Id() const { return ReadText<ITrigger>(trigger_.Get(), &ITrigger::get_Id); }
void TWinTaskTrigger::SetId(const std::wstring& value) { WriteText<ITrigger>(trigger_.Get(), &ITrigger::put_Id, value); }
std::uint32_t TWinTaskTrigger::ExecutionTimeLimit() const {
    return DurationToSeconds(ReadText<ITrigger>(trigger_.Get(), &ITrigger::get_ExecutionTimeLimit));
}
// 0 is written as an empty text, not as a span of no length, and an empty text reads as 0 again.
void TWinTaskTrigger::SetExecutionTimeLimit(std::uint32_t seconds) {
    WriteText<ITrigger>(trigger_.Get(), &ITrigger::put_ExecutionTimeLimit, SecondsToDuration(seconds));
}
std::uint32_t TWinTaskTrigger::Interval() const {
    // The temporary pointer from Repetition() lives until the end of the full expression, so Get()
    // stays valid during the read. The other one-line accessors depend on the same rule.
    return DurationToSeconds(ReadText<IRepetitionPattern>(Repetition().Get(), &IRepetitionPattern::get_Interval));
}
void TWinTaskTrigger::SetInterval(std::uint32_t seconds) {
    WriteText<IRepetitionPattern>(Repetition().Get(), &IRepetitionPattern::put_Interval, SecondsToDuration(seconds));
}
std::uint32_t TWinTaskTrigger::Duration() const {
    return DurationToSeconds(ReadText<IRepetitionPattern>(Repetition().Get(), &IRepetitionPattern::get_Duration));
}
void TWinTaskTrigger::SetDuration(std::uint32_t seconds) {
    WriteText<IRepetitionPattern>(Repetition().Get(), &IRepetitionPattern::put_Duration, SecondsToDuration(seconds));
}
bool TWinTaskTrigger::StopAtDurationEnd() const {
    return ReadBool<IRepetitionPattern>(Repetition().Get(), &IRepetitionPattern::get_StopAtDurationEnd);
}
void TWinTaskTrigger::SetStopAtDurationEnd(bool value) {
    WriteBool<IRepetitionPattern>(Repetition().Get(), &IRepetitionPattern::put_StopAtDurationEnd, value);
}

std::int16_t TWinTaskTrigger::DaysInterval() const {
    if (!Is({TT::ttDaily})) return 0;
    return ReadValue<short, IDailyTrigger>(Kind<IDailyTrigger>().Get(), &IDailyTrigger::get_DaysInterval);
}
void TWinTaskTrigger::SetDaysInterval(std::int16_t value) {
    // A value of 0 or less is ignored without an error, and the old interval stays.
    if (Is({TT::ttDaily}) && value > 0) rtl::OleCheck(Kind<IDailyTrigger>()->put_DaysInterval(value));
}

// Bit 0 is Sunday and bit 6 Saturday, so Monday and Friday are 2 + 32 = 34. Two kinds have this
// mask, each on its own interface.
std::int32_t TWinTaskTrigger::DaysOfWeek() const {
    if (Is({TT::ttWeekly})) return ReadValue<short, IWeeklyTrigger>(Kind<IWeeklyTrigger>().Get(), &IWeeklyTrigger::get_DaysOfWeek);
    if (Is({TT::ttMonthlyDow}))
        return ReadValue<short, IMonthlyDOWTrigger>(Kind<IMonthlyDOWTrigger>().Get(), &IMonthlyDOWTrigger::get_DaysOfWeek);
    return 0;
}
void TWinTaskTrigger::SetDaysOfWeek(std::int32_t mask) {
    // 127 is all seven days. An empty mask is ignored, so this setter cannot clear the days.
    if (mask < 1 || mask > 127) return;
    if (Is({TT::ttWeekly})) rtl::OleCheck(Kind<IWeeklyTrigger>()->put_DaysOfWeek(static_cast<short>(mask)));
    if (Is({TT::ttMonthlyDow})) rtl::OleCheck(Kind<IMonthlyDOWTrigger>()->put_DaysOfWeek(static_cast<short>(mask)));
}

std::int32_t TWinTaskTrigger::WeeksInterval() const {
    if (!Is({TT::ttWeekly})) return 0;
    return ReadValue<short, IWeeklyTrigger>(Kind<IWeeklyTrigger>().Get(), &IWeeklyTrigger::get_WeeksInterval);
}
void TWinTaskTrigger::SetWeeksInterval(std::int32_t value) {
    // The scheduler takes a short; the upper bound keeps a larger value from changing in the cast.
    if (Is({TT::ttWeekly}) && value > 0 && value <= 0x7FFF)
        rtl::OleCheck(Kind<IWeeklyTrigger>()->put_WeeksInterval(static_cast<short>(value)));
}

std::int32_t TWinTaskTrigger::WeeksOfMonth() const {
    if (!Is({TT::ttMonthlyDow})) return 0;
    auto kind = Kind<IMonthlyDOWTrigger>();
    std::int32_t mask = ReadValue<short, IMonthlyDOWTrigger>(kind.Get(), &IMonthlyDOWTrigger::get_WeeksOfMonth);
    // The scheduler's separate last-week setting appears as bit 4, above the bits of weeks 1 to 4:
    // the first and the last week read as 0x01 | 0x10 = 17.
    if (ReadBool<IMonthlyDOWTrigger>(kind.Get(), &IMonthlyDOWTrigger::get_RunOnLastWeekOfMonth)) mask |= 0x10;
    return mask;
}
void TWinTaskTrigger::SetWeeksOfMonth(std::int32_t mask) {
    if (Is({TT::ttMonthlyDow}) && mask >= 1 && mask <= 31)
        rtl::OleCheck(Kind<IMonthlyDOWTrigger>()->put_WeeksOfMonth(static_cast<short>(mask)));
}
bool TWinTaskTrigger::RunOnLastWeekOfMonth() const {
    if (!Is({TT::ttMonthlyDow})) return false;
    return ReadBool<IMonthlyDOWTrigger>(Kind<IMonthlyDOWTrigger>().Get(), &IMonthlyDOWTrigger::get_RunOnLastWeekOfMonth);
}
void TWinTaskTrigger::SetRunOnLastWeekOfMonth(bool value) {
    if (Is({TT::ttMonthlyDow}))
        WriteBool<IMonthlyDOWTrigger>(Kind<IMonthlyDOWTrigger>().Get(), &IMonthlyDOWTrigger::put_RunOnLastWeekOfMonth, value);
}

std::int32_t TWinTaskTrigger::DaysOfMonth() const {
    if (!Is({TT::ttMonthly})) return 0;
    auto kind = Kind<IMonthlyTrigger>();
    auto mask = static_cast<std::uint32_t>(ReadValue<LONG, IMonthlyTrigger>(kind.Get(), &IMonthlyTrigger::get_DaysOfMonth));
    // Bit 31 is cleared first, so that it depends solely on the last-day setting read next.
    mask &= 0x7FFFFFFFu;
    if (ReadBool<IMonthlyTrigger>(kind.Get(), &IMonthlyTrigger::get_RunOnLastDayOfMonth)) mask |= 0x80000000u;
    // The result is negative when the last day is included, so test it against 0 with != and not
    // with >.
    return static_cast<std::int32_t>(mask);
}
void TWinTaskTrigger::SetDaysOfMonth(std::int32_t mask) {
    // Bit 31 ("Last") is the scheduler's run-on-last-day setting, not part of its day mask.
    if (!Is({TT::ttMonthly}) || mask == 0) return;
    auto kind = Kind<IMonthlyTrigger>();
    // Unsigned, so that bit 31 can be masked and tested as a plain bit and not as the sign.
    const auto bits = static_cast<std::uint32_t>(mask);
    rtl::OleCheck(kind->put_DaysOfMonth(static_cast<LONG>(bits & 0x7FFFFFFFu)));
    // Written in both cases, so a mask without bit 31 switches the last day off. 0x80000001 stores
    // day 1 and true; 0x80000000 stores an empty day mask and true.
    WriteBool<IMonthlyTrigger>(kind.Get(), &IMonthlyTrigger::put_RunOnLastDayOfMonth, (bits & 0x80000000u) != 0);
}
bool TWinTaskTrigger::RunOnLastDayOfMonth() const {
    if (!Is({TT::ttMonthly})) return false;
    return ReadBool<IMonthlyTrigger>(Kind<IMonthlyTrigger>().Get(), &IMonthlyTrigger::get_RunOnLastDayOfMonth);
}
// Changes the setting alone and leaves the day mask, unlike SetDaysOfMonth, which writes both.
void TWinTaskTrigger::SetRunOnLastDayOfMonth(bool value) {
    if (Is({TT::ttMonthly}))
        WriteBool<IMonthlyTrigger>(Kind<IMonthlyTrigger>().Get(), &IMonthlyTrigger::put_RunOnLastDayOfMonth, value);
}

// Bit 0 is January and bit 11 December, so January and December together are 1 + 2048 = 2049.
std::int32_t TWinTaskTrigger::MonthsOfYear() const {
    if (Is({TT::ttMonthly}))
        return ReadValue<short, IMonthlyTrigger>(Kind<IMonthlyTrigger>().Get(), &IMonthlyTrigger::get_MonthsOfYear);
    if (Is({TT::ttMonthlyDow}))
        return ReadValue<short, IMonthlyDOWTrigger>(Kind<IMonthlyDOWTrigger>().Get(), &IMonthlyDOWTrigger::get_MonthsOfYear);
    return 0;
}
void TWinTaskTrigger::SetMonthsOfYear(std::int32_t mask) {
    // 4095 is all twelve months; an empty mask or one with higher bits leaves the trigger
    // unchanged.
    if (mask < 1 || mask > 4095) return;
    if (Is({TT::ttMonthly})) rtl::OleCheck(Kind<IMonthlyTrigger>()->put_MonthsOfYear(static_cast<short>(mask)));
    if (Is({TT::ttMonthlyDow})) rtl::OleCheck(Kind<IMonthlyDOWTrigger>()->put_MonthsOfYear(static_cast<short>(mask)));
}

// The five kinds that run by the calendar each declare a random delay on their own interface, with
// no common base for it, hence one case per kind. A new kind with such a delay needs a case here
// and in SetRandomDelay.
std::uint32_t TWinTaskTrigger::RandomDelay() const {
    std::wstring text;
    switch (type_) {
    case TT::ttTime: text = ReadText<ITimeTrigger>(Kind<ITimeTrigger>().Get(), &ITimeTrigger::get_RandomDelay); break;
    case TT::ttDaily: text = ReadText<IDailyTrigger>(Kind<IDailyTrigger>().Get(), &IDailyTrigger::get_RandomDelay); break;
    case TT::ttWeekly: text = ReadText<IWeeklyTrigger>(Kind<IWeeklyTrigger>().Get(), &IWeeklyTrigger::get_RandomDelay); break;
    case TT::ttMonthly: text = ReadText<IMonthlyTrigger>(Kind<IMonthlyTrigger>().Get(), &IMonthlyTrigger::get_RandomDelay); break;
    case TT::ttMonthlyDow:
        text = ReadText<IMonthlyDOWTrigger>(Kind<IMonthlyDOWTrigger>().Get(), &IMonthlyDOWTrigger::get_RandomDelay);
        break;
    default: return 0;
    }
    return DurationToSeconds(text);
}
void TWinTaskTrigger::SetRandomDelay(std::uint32_t seconds) {
    // 0 gives an empty text, which takes the delay away.
    const std::wstring text = SecondsToDuration(seconds);
    switch (type_) {
    case TT::ttTime: WriteText<ITimeTrigger>(Kind<ITimeTrigger>().Get(), &ITimeTrigger::put_RandomDelay, text); break;
    case TT::ttDaily: WriteText<IDailyTrigger>(Kind<IDailyTrigger>().Get(), &IDailyTrigger::put_RandomDelay, text); break;
    case TT::ttWeekly: WriteText<IWeeklyTrigger>(Kind<IWeeklyTrigger>().Get(), &IWeeklyTrigger::put_RandomDelay, text); break;
    case TT::ttMonthly: WriteText<IMonthlyTrigger>(Kind<IMonthlyTrigger>().Get(), &IMonthlyTrigger::put_RandomDelay, text); break;
    case TT::ttMonthlyDow:
        WriteText<IMonthlyDOWTrigger>(Kind<IMonthlyDOWTrigger>().Get(), &IMonthlyDOWTrigger::put_RandomDelay, text);
        break;
    default: break;
    }
}

// Read for event, boot and logon triggers, a set that does not overlap with RandomDelay's, so at
// most one of the two is nonzero for a trigger.
std::uint32_t TWinTaskTrigger::Delay() const {
    std::wstring text;
    switch (type_) {
    case TT::ttEvent: text = ReadText<IEventTrigger>(Kind<IEventTrigger>().Get(), &IEventTrigger::get_Delay); break;
    case TT::ttBoot: text = ReadText<IBootTrigger>(Kind<IBootTrigger>().Get(), &IBootTrigger::get_Delay); break;
    case TT::ttLogon: text = ReadText<ILogonTrigger>(Kind<ILogonTrigger>().Get(), &ILogonTrigger::get_Delay); break;
    default: return 0;
    }
    return DurationToSeconds(text);
}
// Keep its cases in step with Delay(), or a value could be written that reads back as 0.
void TWinTaskTrigger::SetDelay(std::uint32_t seconds) {
    const std::wstring text = SecondsToDuration(seconds);
    switch (type_) {
    case TT::ttEvent: WriteText<IEventTrigger>(Kind<IEventTrigger>().Get(), &IEventTrigger::put_Delay, text); break;
    case TT::ttBoot: WriteText<IBootTrigger>(Kind<IBootTrigger>().Get(), &IBootTrigger::put_Delay, text); break;
    case TT::ttLogon: WriteText<ILogonTrigger>(Kind<ILogonTrigger>().Get(), &ILogonTrigger::put_Delay, text); break;
    default: break;
    }
}

// An empty text can mean another kind of trigger or a logon trigger with no user set; TriggerType
// tells them apart.
std::wstring TWinTaskTrigger::LogonUserId() const {
    if (!Is({TT::ttLogon})) return L"";
    return ReadText<ILogonTrigger>(Kind<ILogonTrigger>().Get(), &ILogonTrigger::get_UserId);
}
void TWinTaskTrigger::SetLogonUserId(const std::wstring& value) {
    if (Is({TT::ttLogon})) WriteText<ILogonTrigger>(Kind<ILogonTrigger>().Get(), &ILogonTrigger::put_UserId, value);
}
std::wstring TWinTaskTrigger::Subscription() const {
    if (!Is({TT::ttEvent})) return L"";
    return ReadText<IEventTrigger>(Kind<IEventTrigger>().Get(), &IEventTrigger::get_Subscription);
}
// The event query is passed on as given, with no check of its syntax here.
void TWinTaskTrigger::SetSubscription(const std::wstring& value) {
    if (Is({TT::ttEvent})) WriteText<IEventTrigger>(Kind<IEventTrigger>().Get(), &IEventTrigger::put_Subscription, value);
}

// Does not update type_, so the property guards keep the kind found when the trigger was bound.
TT TWinTaskTrigger::TriggerType() const {
    return TriggerTypeOf(ReadValue<TASK_TRIGGER_TYPE2, ITrigger>(trigger_.Get(), &ITrigger::get_Type));
}
// The leading :: is needed: inside the class the plain name finds this member, which takes no
// argument, and hides the free function.
std::wstring TWinTaskTrigger::TriggerTypeAsString() const { return ::TriggerTypeAsString(TriggerType()); }

// TWinTaskTriggers

TWinTaskTriggers::TWinTaskTriggers(TWinTask* task) : task_(task) {}

// Fetched from the task's definition on each call and not kept. The task is not owned and has to
// outlive this list.
w32::ComPtr<ITriggerCollection> TWinTaskTriggers::Collection() const {
    return ReadObject<ITriggerCollection, ITaskDefinition>(task_->Definition(), &ITaskDefinition::get_Triggers);
}

// Creates the trigger in the scheduler's collection and appends its wrapper at the same position.
// The list owns the wrapper; the returned pointer survives later additions, since only the
// unique_ptr moves when the vector grows, and ends with Remove, ClearAll or Clear.
TWinTaskTrigger* TWinTaskTriggers::New(TT type) {
    w32::ComPtr<ITrigger> trigger;
    rtl::OleCheck(Collection()->Create(static_cast<TASK_TRIGGER_TYPE2>(SchedulerTriggerType(type)), trigger.Put()));
    auto item = std::make_unique<TWinTaskTrigger>(this);
    item->SetTaskTrigger(std::move(trigger), type);
    items_.push_back(std::move(item));
    return items_.back().get();
}

// Wraps a trigger that the definition already holds and creates none in the scheduler. Call it in
// the scheduler's order, or Remove would hit a different trigger than the index names.
TWinTaskTrigger* TWinTaskTriggers::Add(w32::ComPtr<ITrigger> trigger) {
    auto item = std::make_unique<TWinTaskTrigger>(this);
    item->SetTaskTrigger(std::move(trigger));
    items_.push_back(std::move(item));
    return items_.back().get();
}

void TWinTaskTriggers::ClearAll() {
    // If the scheduler refuses, this raises and the wrappers stay, still matching its collection.
    rtl::OleCheck(Collection()->Clear());
    items_.clear();
}

void TWinTaskTriggers::Remove(int index) {
    // Called for its range check alone, so a bad index raises before the scheduler is touched.
    GetItem(index);
    // The scheduler's collection counts from 1.
    rtl::OleCheck(Collection()->Remove(w32::Variant::FromInt(index + 1).Get()));
    // Destroys the wrapper, so pointers to it end here, and later triggers move down by one as
    // they do in the scheduler's collection.
    items_.erase(items_.begin() + index);
}

TWinTaskTrigger* TWinTaskTriggers::GetItem(int index) const {
    if (index < 0 || index >= Count()) rtl::RaiseListIndexError(index);
    return items_[static_cast<size_t>(index)].get();
}

// Compares addresses, not contents: two triggers with equal settings stay distinct, and a null or
// foreign pointer gives -1.
int TWinTaskTriggers::IndexOf(const TWinTaskTrigger* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}
