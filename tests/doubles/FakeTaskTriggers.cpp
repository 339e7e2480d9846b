// Triggers of every kind, their repetition pattern and the trigger collection of the double.
#include "tests/doubles/FakeTaskTriggers.h"

namespace fake::detail {
namespace {

// Puts COM objects over shared TriggerData records, so that code written for the Task Scheduler
// interfaces reads and changes the data of the double. A FakeTriggerCollection adds records to its
// definition or wraps those already there in a FakeTrigger, which hands out a FakeRepetition over
// the same record. A value written through one of these objects is therefore seen through the
// others. Setters that use Write ask CheckFailure first and leave the record unchanged when it
// reports a failure.
class FakeRepetition : public DispatchObject<IRepetitionPattern> {
public:
    explicit FakeRepetition(std::shared_ptr<TriggerData> data) : d_(std::move(data)) {}
    HRESULT STDMETHODCALLTYPE get_Interval(BSTR* v) override { return PutText(d_->interval, v); }
    HRESULT STDMETHODCALLTYPE put_Interval(BSTR v) override { return Write([&] { d_->interval = TextOf(v); }); }
    HRESULT STDMETHODCALLTYPE get_Duration(BSTR* v) override { return PutText(d_->duration, v); }
    HRESULT STDMETHODCALLTYPE put_Duration(BSTR v) override { return Write([&] { d_->duration = TextOf(v); }); }
    HRESULT STDMETHODCALLTYPE get_StopAtDurationEnd(VARIANT_BOOL* v) override { return PutBool(d_->stopAtDurationEnd, v); }
    HRESULT STDMETHODCALLTYPE put_StopAtDurationEnd(VARIANT_BOOL v) override {
        return Write([&] { d_->stopAtDurationEnd = v != VARIANT_FALSE; });
    }

private:
    // Takes the change as a lambda, so that it runs only once CheckFailure has succeeded;
    // otherwise the caller gets the failure code.
    template <typename F>
    HRESULT Write(F f) {
        HRESULT hr = CheckFailure(L"TriggerWrite");
        if (SUCCEEDED(hr)) f();
        return hr;
    }
    std::shared_ptr<TriggerData> d_;
};

// One object serves every trigger kind; QueryInterface hands out only the interface of its kind.
// Methods that several trigger interfaces share (RandomDelay, Delay, DaysOfWeek, MonthsOfYear)
// have one implementation here that overrides them in every base.
class FakeTrigger : public IEventTrigger,
                    public ITimeTrigger,
                    public IDailyTrigger,
                    public IWeeklyTrigger,
                    public IMonthlyTrigger,
                    public IMonthlyDOWTrigger,
                    public IBootTrigger,
                    public ILogonTrigger {
public:
    explicit FakeTrigger(std::shared_ptr<TriggerData> data) : d_(std::move(data)) {}

    // Each of the eight bases brings its own ITrigger, so a plain conversion would be ambiguous.
    // The kind picks one base, and as no setter here changes the type, the same pointer comes back
    // each time, which COM demands for IUnknown.
    ITrigger* Primary() {
        switch (d_->type) {
        case TASK_TRIGGER_EVENT: return static_cast<IEventTrigger*>(this);
        case TASK_TRIGGER_DAILY: return static_cast<IDailyTrigger*>(this);
        case TASK_TRIGGER_WEEKLY: return static_cast<IWeeklyTrigger*>(this);
        case TASK_TRIGGER_MONTHLY: return static_cast<IMonthlyTrigger*>(this);
        case TASK_TRIGGER_MONTHLYDOW: return static_cast<IMonthlyDOWTrigger*>(this);
        case TASK_TRIGGER_BOOT: return static_cast<IBootTrigger*>(this);
        case TASK_TRIGGER_LOGON: return static_cast<ILogonTrigger*>(this);
        // Also serves kinds without an interface of their own here, such as idle and registration
        // triggers. They only borrow the ITrigger part of this base: QueryInterface still refuses
        // them ITimeTrigger.
        default: return static_cast<ITimeTrigger*>(this);
        }
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const auto t = d_->type;
        // Each base sits at its own address in the object, so the cast to the right interface must
        // come before the conversion to void*. A daily trigger answers to IDailyTrigger, ITrigger,
        // IDispatch and IUnknown, and gives E_NOINTERFACE for IWeeklyTrigger.
        void* found = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_ITrigger))
            found = Primary();
        else if (IsEqualIID(riid, __uuidof(IEventTrigger)) && t == TASK_TRIGGER_EVENT)
            found = static_cast<IEventTrigger*>(this);
        else if (IsEqualIID(riid, IID_ITimeTrigger) && t == TASK_TRIGGER_TIME)
            found = static_cast<ITimeTrigger*>(this);
        else if (IsEqualIID(riid, IID_IDailyTrigger) && t == TASK_TRIGGER_DAILY)
            found = static_cast<IDailyTrigger*>(this);
        else if (IsEqualIID(riid, __uuidof(IWeeklyTrigger)) && t == TASK_TRIGGER_WEEKLY)
            found = static_cast<IWeeklyTrigger*>(this);
        else if (IsEqualIID(riid, __uuidof(IMonthlyTrigger)) && t == TASK_TRIGGER_MONTHLY)
            found = static_cast<IMonthlyTrigger*>(this);
        else if (IsEqualIID(riid, __uuidof(IMonthlyDOWTrigger)) && t == TASK_TRIGGER_MONTHLYDOW)
            found = static_cast<IMonthlyDOWTrigger*>(this);
        else if (IsEqualIID(riid, __uuidof(IBootTrigger)) && t == TASK_TRIGGER_BOOT)
            found = static_cast<IBootTrigger*>(this);
        else if (IsEqualIID(riid, __uuidof(ILogonTrigger)) && t == TASK_TRIGGER_LOGON)
            found = static_cast<ILogonTrigger*>(this);
        if (!found) return E_NOINTERFACE;
        AddRef();
        *out = found;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied because refs_ no longer exists after the delete.
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // Reports no type information, and name lookup and Invoke are not implemented, so triggers
    // work through their interface methods but not by late binding.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // ITrigger
    HRESULT STDMETHODCALLTYPE get_Type(TASK_TRIGGER_TYPE2* v) override { return PutValue(d_->type, v); }
    HRESULT STDMETHODCALLTYPE get_Id(BSTR* v) override { return PutText(d_->id, v); }
    HRESULT STDMETHODCALLTYPE put_Id(BSTR v) override { return Write([&] { d_->id = TextOf(v); }); }
    // Each call makes a new pattern object over this trigger's record, so changes to it reach the
    // trigger without a call of put_Repetition.
    HRESULT STDMETHODCALLTYPE get_Repetition(IRepetitionPattern** v) override { return Hand(new FakeRepetition(d_), v); }
    // Copies the three values instead of keeping the given object. Later changes to that object do
    // not follow, unless it was made from this same record.
    HRESULT STDMETHODCALLTYPE put_Repetition(IRepetitionPattern* v) override {
        if (!v) return E_POINTER;
        BSTR interval = nullptr, duration = nullptr;
        VARIANT_BOOL stop = VARIANT_FALSE;
        v->get_Interval(&interval);
        v->get_Duration(&duration);
        v->get_StopAtDurationEnd(&stop);
        d_->interval = TextOf(interval);
        d_->duration = TextOf(duration);
        d_->stopAtDurationEnd = stop != VARIANT_FALSE;
        // The getters pass ownership of their strings to the caller. SysFreeString ignores null,
        // so a string that was never set does no harm.
        SysFreeString(interval);
        SysFreeString(duration);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ExecutionTimeLimit(BSTR* v) override { return PutText(d_->executionTimeLimit, v); }
    HRESULT STDMETHODCALLTYPE put_ExecutionTimeLimit(BSTR v) override {
        return Write([&] { d_->executionTimeLimit = TextOf(v); });
    }
    HRESULT STDMETHODCALLTYPE get_StartBoundary(BSTR* v) override { return PutText(d_->startBoundary, v); }
    HRESULT STDMETHODCALLTYPE put_StartBoundary(BSTR v) override { return Write([&] { d_->startBoundary = TextOf(v); }); }
    HRESULT STDMETHODCALLTYPE get_EndBoundary(BSTR* v) override { return PutText(d_->endBoundary, v); }
    HRESULT STDMETHODCALLTYPE put_EndBoundary(BSTR v) override { return Write([&] { d_->endBoundary = TextOf(v); }); }
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* v) override { return PutBool(d_->enabled, v); }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL v) override { return Write([&] { d_->enabled = v != VARIANT_FALSE; }); }

    // Shared by several kinds.
    HRESULT STDMETHODCALLTYPE get_RandomDelay(BSTR* v) override { return PutText(d_->randomDelay, v); }
    HRESULT STDMETHODCALLTYPE put_RandomDelay(BSTR v) override { return Write([&] { d_->randomDelay = TextOf(v); }); }
    HRESULT STDMETHODCALLTYPE get_Delay(BSTR* v) override { return PutText(d_->delay, v); }
    HRESULT STDMETHODCALLTYPE put_Delay(BSTR v) override { return Write([&] { d_->delay = TextOf(v); }); }
    HRESULT STDMETHODCALLTYPE get_DaysOfWeek(short* v) override { return PutValue(d_->daysOfWeek, v); }
    HRESULT STDMETHODCALLTYPE put_DaysOfWeek(short v) override {
        // Seven bits, one for each weekday, with Sunday as 1: Monday and Friday give 2 + 32 = 34,
        // all days give 127, and zero would name no day. The range is tested before Write, so a
        // bad mask gives E_INVALIDARG whatever CheckFailure would report.
        if (v < 1 || v > 127) return E_INVALIDARG;
        return Write([&] { d_->daysOfWeek = v; });
    }
    HRESULT STDMETHODCALLTYPE get_MonthsOfYear(short* v) override { return PutValue(d_->monthsOfYear, v); }
    HRESULT STDMETHODCALLTYPE put_MonthsOfYear(short v) override {
        // Twelve bits from January as 1 to December as 2048: January and July give 1 + 64 = 65,
        // the whole year 4095.
        if (v < 1 || v > 4095) return E_INVALIDARG;
        return Write([&] { d_->monthsOfYear = v; });
    }

    // Event
    HRESULT STDMETHODCALLTYPE get_Subscription(BSTR* v) override { return PutText(d_->subscription, v); }
    HRESULT STDMETHODCALLTYPE put_Subscription(BSTR v) override { return Write([&] { d_->subscription = TextOf(v); }); }
    HRESULT STDMETHODCALLTYPE get_ValueQueries(ITaskNamedValueCollection** v) override {
        if (v) *v = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE put_ValueQueries(ITaskNamedValueCollection*) override { return E_NOTIMPL; }
    // Daily
    HRESULT STDMETHODCALLTYPE get_DaysInterval(short* v) override { return PutValue(d_->daysInterval, v); }
    HRESULT STDMETHODCALLTYPE put_DaysInterval(short v) override {
        // An interval of 1 means every day and 2 every other day; after a refused value the record
        // keeps its earlier interval.
        if (v < 1) return E_INVALIDARG;
        return Write([&] { d_->daysInterval = v; });
    }
    // Weekly
    HRESULT STDMETHODCALLTYPE get_WeeksInterval(short* v) override { return PutValue(d_->weeksInterval, v); }
    HRESULT STDMETHODCALLTYPE put_WeeksInterval(short v) override {
        if (v < 1) return E_INVALIDARG;
        return Write([&] { d_->weeksInterval = v; });
    }
    // Monthly
    HRESULT STDMETHODCALLTYPE get_DaysOfMonth(LONG* v) override { return PutValue(d_->daysOfMonth, v); }
    HRESULT STDMETHODCALLTYPE put_DaysOfMonth(LONG v) override {
        // Bits 0 to 30 are the days 1 to 31; the last day has a property of its own.
        if (v < 0) return E_INVALIDARG;
        // The 1st and the 15th give 1 + 16384 = 16385. Zero is accepted, unlike in the weekday and
        // month masks, so a trigger can rely on RunOnLastDayOfMonth alone.
        return Write([&] { d_->daysOfMonth = v; });
    }
    HRESULT STDMETHODCALLTYPE get_RunOnLastDayOfMonth(VARIANT_BOOL* v) override { return PutBool(d_->runOnLastDayOfMonth, v); }
    HRESULT STDMETHODCALLTYPE put_RunOnLastDayOfMonth(VARIANT_BOOL v) override {
        return Write([&] { d_->runOnLastDayOfMonth = v != VARIANT_FALSE; });
    }
    // Monthly day of week
    HRESULT STDMETHODCALLTYPE get_WeeksOfMonth(short* v) override { return PutValue(d_->weeksOfMonth, v); }
    HRESULT STDMETHODCALLTYPE put_WeeksOfMonth(short v) override {
        // Accepts masks of five bits, of which at least one must be set: the second and the fourth
        // week give 2 + 8 = 10.
        if (v < 1 || v > 31) return E_INVALIDARG;
        return Write([&] { d_->weeksOfMonth = v; });
    }
    HRESULT STDMETHODCALLTYPE get_RunOnLastWeekOfMonth(VARIANT_BOOL* v) override {
        return PutBool(d_->runOnLastWeekOfMonth, v);
    }
    HRESULT STDMETHODCALLTYPE put_RunOnLastWeekOfMonth(VARIANT_BOOL v) override {
        return Write([&] { d_->runOnLastWeekOfMonth = v != VARIANT_FALSE; });
    }
    // Logon
    HRESULT STDMETHODCALLTYPE get_UserId(BSTR* v) override { return PutText(d_->userId, v); }
    HRESULT STDMETHODCALLTYPE put_UserId(BSTR v) override { return Write([&] { d_->userId = TextOf(v); }); }

private:
    // Private, so that a FakeTrigger cannot live on the stack and its lifetime is left to Release.
    virtual ~FakeTrigger() = default;
    template <typename F>
    HRESULT Write(F f) {
        HRESULT hr = CheckFailure(L"TriggerWrite");
        if (SUCCEEDED(hr)) f();
        return hr;
    }
    // Shared with the definition's list, so a trigger object stays usable after its record was
    // removed from there.
    std::shared_ptr<TriggerData> d_;
    // Starts at 1 for the reference that goes to the creator.
    std::atomic<ULONG> refs_{1};
};

// Keeps no COM objects, only the definition. Fetching one item twice gives two objects with
// different addresses over the same record.
class FakeTriggerCollection : public DispatchObject<ITriggerCollection> {
public:
    explicit FakeTriggerCollection(std::shared_ptr<DefinitionData> data) : d_(std::move(data)) {}
    HRESULT STDMETHODCALLTYPE get_Count(LONG* v) override { return PutValue(d_->triggers.size(), v); }
    HRESULT STDMETHODCALLTYPE get_Item(LONG index, ITrigger** v) override {
        if (!v) return E_POINTER;
        // Indexes count from 1, as is usual in COM collections: with three triggers, 1 to 3 are
        // valid and 3 reads element 2 of the vector.
        if (index < 1 || index > static_cast<LONG>(d_->triggers.size())) return E_INVALIDARG;
        *v = NewTriggerObject(d_->triggers[index - 1]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Create(TASK_TRIGGER_TYPE2 type, ITrigger** v) override {
        if (!v) return E_POINTER;
        *v = nullptr;
        // Asked before the record is made, so a reported failure leaves the definition without a
        // half-made trigger.
        if (HRESULT hr = CheckFailure(L"CreateTrigger"); FAILED(hr)) return hr;
        const int kind = static_cast<int>(type);
        // The real service creates no custom trigger and knows no type 10.
        if (kind < 0 || kind > 11 || kind == 10) return E_INVALIDARG;
        auto data = std::make_shared<TriggerData>();
        data->type = type;
        // The trigger belongs to the definition from here on, before the caller has set any
        // property. Releasing the returned object does not remove it.
        d_->triggers.push_back(data);
        *v = NewTriggerObject(data);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Remove(VARIANT index) override {
        VARIANT number;
        VariantInit(&number);
        // Takes whatever converts to a 32-bit integer, so the text "2" works like the number 2.
        // The result owns no memory and needs no VariantClear.
        if (FAILED(VariantChangeType(&number, &index, 0, VT_I4))) return E_INVALIDARG;
        LONG i = number.lVal;
        if (i < 1 || i > static_cast<LONG>(d_->triggers.size())) return E_INVALIDARG;
        // Later triggers move up by one: after item 1 of 3 is removed, the former second is item
        // 1. A loop that removes several by index should therefore run from the end.
        d_->triggers.erase(d_->triggers.begin() + (i - 1));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clear() override {
        // Trigger objects already handed out keep their records alive, but changes to them no
        // longer reach the definition.
        d_->triggers.clear();
        return S_OK;
    }

private:
    std::shared_ptr<DefinitionData> d_;
};

}  // namespace

// The caller takes over the first reference, so no AddRef is needed. Primary has to choose the
// pointer here too, because the object holds several ITrigger parts.
ITrigger* NewTriggerObject(std::shared_ptr<TriggerData> data) { return (new FakeTrigger(std::move(data)))->Primary(); }

ITriggerCollection* NewTriggerCollection(std::shared_ptr<DefinitionData> data) {
    return new FakeTriggerCollection(std::move(data));
}

}  // namespace fake::detail
