// Task definitions of the double: registration information, principal, settings, idle
// settings, actions and the definition object that ties them to its triggers.
#include "tests/doubles/FakeTaskData.h"
#include "tests/doubles/FakeTaskTriggers.h"

namespace fake::detail {
namespace {

using Data = std::shared_ptr<DefinitionData>;

// Exposes the registration texts of a DefinitionData that it shares with the definition object
// that created it. Nothing is cached here: a put writes straight into the shared data, so a second
// IRegistrationInfo fetched from the same definition reads the new value at once, and no step is
// needed to hand the object back. The other property objects in this namespace work the same way,
// which is why the matching put_ methods of the definition can stay unimplemented.
class FakeRegistrationInfo : public DispatchObject<IRegistrationInfo> {
public:
    explicit FakeRegistrationInfo(Data d) : d_(std::move(d)) {}
    HRESULT STDMETHODCALLTYPE get_Description(BSTR* v) override { return PutText(d_->description, v); }
    HRESULT STDMETHODCALLTYPE put_Description(BSTR v) override { return Set(d_->description, v); }
    HRESULT STDMETHODCALLTYPE get_Author(BSTR* v) override { return PutText(d_->author, v); }
    HRESULT STDMETHODCALLTYPE put_Author(BSTR v) override { return Set(d_->author, v); }
    HRESULT STDMETHODCALLTYPE get_Version(BSTR* v) override { return PutText(d_->version, v); }
    HRESULT STDMETHODCALLTYPE put_Version(BSTR v) override { return Set(d_->version, v); }
    HRESULT STDMETHODCALLTYPE get_Date(BSTR* v) override { return PutText(d_->date, v); }
    HRESULT STDMETHODCALLTYPE put_Date(BSTR v) override { return Set(d_->date, v); }
    HRESULT STDMETHODCALLTYPE get_Documentation(BSTR* v) override { return PutText(d_->documentation, v); }
    HRESULT STDMETHODCALLTYPE put_Documentation(BSTR v) override { return Set(d_->documentation, v); }
    // XmlText and SecurityDescriptor are not modelled. The calls fail without touching the
    // caller's variable, so a caller has to test the result before it reads one.
    HRESULT STDMETHODCALLTYPE get_XmlText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_XmlText(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_URI(BSTR* v) override { return PutText(d_->uri, v); }
    HRESULT STDMETHODCALLTYPE put_URI(BSTR v) override { return Set(d_->uri, v); }
    HRESULT STDMETHODCALLTYPE get_SecurityDescriptor(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_SecurityDescriptor(VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Source(BSTR* v) override { return PutText(d_->source, v); }
    HRESULT STDMETHODCALLTYPE put_Source(BSTR v) override { return Set(d_->source, v); }

private:
    static HRESULT Set(std::wstring& field, BSTR v) {
        // A null BSTR becomes an empty text, so passing null clears the field. The length comes
        // from the BSTR itself, so a text with embedded null characters is stored whole.
        field = TextOf(v);
        return S_OK;
    }
    // Shared ownership: the data outlives the definition object for as long as a caller still
    // holds this one.
    Data d_;
};

// The account a task runs under, as the definition describes it. UserId and LogonType set here
// last only until registration: RegisterTaskDefinition overwrites both in its stored copy with the
// account and logon type passed to that call.
class FakePrincipal : public DispatchObject<IPrincipal> {
public:
    explicit FakePrincipal(Data d) : d_(std::move(d)) {}
    HRESULT STDMETHODCALLTYPE get_Id(BSTR* v) override { return PutText(d_->principalId, v); }
    HRESULT STDMETHODCALLTYPE put_Id(BSTR v) override { return Set(d_->principalId, v); }
    HRESULT STDMETHODCALLTYPE get_DisplayName(BSTR* v) override { return PutText(d_->displayName, v); }
    HRESULT STDMETHODCALLTYPE put_DisplayName(BSTR v) override { return Set(d_->displayName, v); }
    HRESULT STDMETHODCALLTYPE get_UserId(BSTR* v) override { return PutText(d_->userId, v); }
    HRESULT STDMETHODCALLTYPE put_UserId(BSTR v) override { return Set(d_->userId, v); }
    HRESULT STDMETHODCALLTYPE get_LogonType(TASK_LOGON_TYPE* v) override { return PutValue(d_->logonType, v); }
    HRESULT STDMETHODCALLTYPE put_LogonType(TASK_LOGON_TYPE v) override {
        // Refused values leave the old logon type in place. The test relies on the enumeration
        // running without gaps from the first of these constants to the last.
        if (v < TASK_LOGON_NONE || v > TASK_LOGON_INTERACTIVE_TOKEN_OR_PASSWORD) return E_INVALIDARG;
        d_->logonType = v;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_GroupId(BSTR* v) override { return PutText(d_->groupId, v); }
    HRESULT STDMETHODCALLTYPE put_GroupId(BSTR v) override { return Set(d_->groupId, v); }
    HRESULT STDMETHODCALLTYPE get_RunLevel(TASK_RUNLEVEL_TYPE* v) override { return PutValue(d_->runLevel, v); }
    HRESULT STDMETHODCALLTYPE put_RunLevel(TASK_RUNLEVEL_TYPE v) override {
        // Only the two named levels are accepted; the stored level is unchanged after a refusal.
        if (v != TASK_RUNLEVEL_LUA && v != TASK_RUNLEVEL_HIGHEST) return E_INVALIDARG;
        d_->runLevel = v;
        return S_OK;
    }

private:
    static HRESULT Set(std::wstring& field, BSTR v) {
        field = TextOf(v);
        return S_OK;
    }
    Data d_;
};

// The idle part of the settings. It holds the whole definition rather than a pointer to its
// SettingsData, since that struct is a member of DefinitionData and lives only as long as its
// owner.
class FakeIdleSettings : public DispatchObject<IIdleSettings> {
public:
    explicit FakeIdleSettings(Data d) : d_(std::move(d)) {}
    HRESULT STDMETHODCALLTYPE get_IdleDuration(BSTR* v) override { return PutText(S().idleDuration, v); }
    HRESULT STDMETHODCALLTYPE put_IdleDuration(BSTR v) override { return Set(S().idleDuration, v); }
    HRESULT STDMETHODCALLTYPE get_WaitTimeout(BSTR* v) override { return PutText(S().waitTimeout, v); }
    HRESULT STDMETHODCALLTYPE put_WaitTimeout(BSTR v) override { return Set(S().waitTimeout, v); }
    HRESULT STDMETHODCALLTYPE get_StopOnIdleEnd(VARIANT_BOOL* v) override { return PutBool(S().stopOnIdleEnd, v); }
    HRESULT STDMETHODCALLTYPE put_StopOnIdleEnd(VARIANT_BOOL v) override { return Flag(S().stopOnIdleEnd, v); }
    HRESULT STDMETHODCALLTYPE get_RestartOnIdle(VARIANT_BOOL* v) override { return PutBool(S().restartOnIdle, v); }
    HRESULT STDMETHODCALLTYPE put_RestartOnIdle(VARIANT_BOOL v) override { return Flag(S().restartOnIdle, v); }

private:
    // Looked up on each call, so the values stay current after put_XmlText has replaced the
    // contents of the definition.
    SettingsData& S() { return d_->settings; }
    static HRESULT Set(std::wstring& field, BSTR v) {
        field = TextOf(v);
        return S_OK;
    }
    static HRESULT Flag(bool& field, VARIANT_BOOL v) {
        // Anything but VARIANT_FALSE counts as true. A caller that writes 1 reads back
        // VARIANT_TRUE, which is -1, because only a bool is stored in between.
        field = v != VARIANT_FALSE;
        return S_OK;
    }
    Data d_;
};

// The settings of a definition, starting from the defaults in SettingsData. Durations such as
// L"PT72H" are kept as plain text and are not parsed or checked here, so a malformed duration is
// stored and read back as written. Only the enumerations and the priority have their range tested.
class FakeSettings : public DispatchObject<ITaskSettings> {
public:
    explicit FakeSettings(Data d) : d_(std::move(d)) {}
    HRESULT STDMETHODCALLTYPE get_AllowDemandStart(VARIANT_BOOL* v) override { return PutBool(S().allowDemandStart, v); }
    HRESULT STDMETHODCALLTYPE put_AllowDemandStart(VARIANT_BOOL v) override { return Flag(S().allowDemandStart, v); }
    HRESULT STDMETHODCALLTYPE get_RestartInterval(BSTR* v) override { return PutText(S().restartInterval, v); }
    HRESULT STDMETHODCALLTYPE put_RestartInterval(BSTR v) override { return Set(S().restartInterval, v); }
    HRESULT STDMETHODCALLTYPE get_RestartCount(INT* v) override { return PutValue(S().restartCount, v); }
    HRESULT STDMETHODCALLTYPE put_RestartCount(INT v) override {
        S().restartCount = v;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_MultipleInstances(TASK_INSTANCES_POLICY* v) override {
        return PutValue(S().multipleInstances, v);
    }
    HRESULT STDMETHODCALLTYPE put_MultipleInstances(TASK_INSTANCES_POLICY v) override {
        // The policies are consecutive values, so a range test covers them; a refused one leaves
        // the previous policy in force.
        if (v < TASK_INSTANCES_PARALLEL || v > TASK_INSTANCES_STOP_EXISTING) return E_INVALIDARG;
        S().multipleInstances = v;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_StopIfGoingOnBatteries(VARIANT_BOOL* v) override { return PutBool(S().stopOnBatteries, v); }
    HRESULT STDMETHODCALLTYPE put_StopIfGoingOnBatteries(VARIANT_BOOL v) override { return Flag(S().stopOnBatteries, v); }
    HRESULT STDMETHODCALLTYPE get_DisallowStartIfOnBatteries(VARIANT_BOOL* v) override {
        return PutBool(S().disallowOnBatteries, v);
    }
    HRESULT STDMETHODCALLTYPE put_DisallowStartIfOnBatteries(VARIANT_BOOL v) override {
        return Flag(S().disallowOnBatteries, v);
    }
    HRESULT STDMETHODCALLTYPE get_AllowHardTerminate(VARIANT_BOOL* v) override { return PutBool(S().allowHardTerminate, v); }
    HRESULT STDMETHODCALLTYPE put_AllowHardTerminate(VARIANT_BOOL v) override { return Flag(S().allowHardTerminate, v); }
    HRESULT STDMETHODCALLTYPE get_StartWhenAvailable(VARIANT_BOOL* v) override { return PutBool(S().startWhenAvailable, v); }
    HRESULT STDMETHODCALLTYPE put_StartWhenAvailable(VARIANT_BOOL v) override { return Flag(S().startWhenAvailable, v); }
    HRESULT STDMETHODCALLTYPE get_XmlText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_XmlText(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RunOnlyIfNetworkAvailable(VARIANT_BOOL* v) override {
        return PutBool(S().runOnlyIfNetwork, v);
    }
    HRESULT STDMETHODCALLTYPE put_RunOnlyIfNetworkAvailable(VARIANT_BOOL v) override { return Flag(S().runOnlyIfNetwork, v); }
    HRESULT STDMETHODCALLTYPE get_ExecutionTimeLimit(BSTR* v) override { return PutText(S().executionTimeLimit, v); }
    HRESULT STDMETHODCALLTYPE put_ExecutionTimeLimit(BSTR v) override { return Set(S().executionTimeLimit, v); }
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* v) override { return PutBool(S().enabled, v); }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL v) override { return Flag(S().enabled, v); }
    HRESULT STDMETHODCALLTYPE get_DeleteExpiredTaskAfter(BSTR* v) override { return PutText(S().deleteExpiredTaskAfter, v); }
    HRESULT STDMETHODCALLTYPE put_DeleteExpiredTaskAfter(BSTR v) override { return Set(S().deleteExpiredTaskAfter, v); }
    HRESULT STDMETHODCALLTYPE get_Priority(INT* v) override { return PutValue(S().priority, v); }
    HRESULT STDMETHODCALLTYPE put_Priority(INT v) override {
        // Both ends are valid: 0 and 10 are stored, -1 and 11 are refused and leave the old value,
        // which is 7 in a new definition.
        if (v < 0 || v > 10) return E_INVALIDARG;
        S().priority = v;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Compatibility(TASK_COMPATIBILITY* v) override { return PutValue(S().compatibility, v); }
    HRESULT STDMETHODCALLTYPE put_Compatibility(TASK_COMPATIBILITY v) override {
        // Windows 10 knows levels up to 6 (V2_4).
        if (v < 0 || v > 6) return E_INVALIDARG;
        S().compatibility = v;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Hidden(VARIANT_BOOL* v) override { return PutBool(S().hidden, v); }
    HRESULT STDMETHODCALLTYPE put_Hidden(VARIANT_BOOL v) override { return Flag(S().hidden, v); }
    // Gives a new object on each call, with its one reference passed to the caller. Two such
    // objects differ as pointers but edit the same idle fields.
    HRESULT STDMETHODCALLTYPE get_IdleSettings(IIdleSettings** v) override { return Hand(new FakeIdleSettings(d_), v); }
    HRESULT STDMETHODCALLTYPE put_IdleSettings(IIdleSettings*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RunOnlyIfIdle(VARIANT_BOOL* v) override { return PutBool(S().runOnlyIfIdle, v); }
    HRESULT STDMETHODCALLTYPE put_RunOnlyIfIdle(VARIANT_BOOL v) override { return Flag(S().runOnlyIfIdle, v); }
    HRESULT STDMETHODCALLTYPE get_WakeToRun(VARIANT_BOOL* v) override { return PutBool(S().wakeToRun, v); }
    HRESULT STDMETHODCALLTYPE put_WakeToRun(VARIANT_BOOL v) override { return Flag(S().wakeToRun, v); }
    HRESULT STDMETHODCALLTYPE get_NetworkSettings(INetworkSettings**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_NetworkSettings(INetworkSettings*) override { return E_NOTIMPL; }

private:
    // Returns a reference into the shared definition, never a copy; the setters depend on that to
    // make their writes last.
    SettingsData& S() { return d_->settings; }
    static HRESULT Set(std::wstring& field, BSTR v) {
        field = TextOf(v);
        return S_OK;
    }
    static HRESULT Flag(bool& field, VARIANT_BOOL v) {
        field = v != VARIANT_FALSE;
        return S_OK;
    }
    Data d_;
};

// Every action type answers IAction; only an exec action answers IExecAction.
class FakeAction : public DispatchObject<IExecAction> {
public:
    // The object shares the ActionData with the definition's list. It keeps working after the
    // action is removed from the collection, but its writes then no longer reach the definition.
    explicit FakeAction(std::shared_ptr<ActionData> d) : d_(std::move(d)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        // The base class knows only IUnknown, IDispatch and IExecAction, so IAction would be
        // refused there. Asking for IUnknown instead yields the same IExecAction pointer, which
        // also serves as an IAction because that interface is its base and comes first in the
        // vtable. The base also adds the reference and handles a null out.
        if (IsEqualIID(riid, IID_IAction)) return DispatchObject<IExecAction>::QueryInterface(IID_IUnknown, out);
        // One class stands for all action types, so the type has to be tested here. Without this,
        // an e-mail action would answer IExecAction and a caller could take it for a program to
        // start.
        if (IsEqualIID(riid, IID_IExecAction) && d_->type != TASK_ACTION_EXEC) {
            // COM requires a null result on a failed query; out itself may be null here because
            // the base class, which tests it, is not reached.
            if (out) *out = nullptr;
            return E_NOINTERFACE;
        }
        return DispatchObject<IExecAction>::QueryInterface(riid, out);
    }
    HRESULT STDMETHODCALLTYPE get_Id(BSTR* v) override { return PutText(d_->id, v); }
    HRESULT STDMETHODCALLTYPE put_Id(BSTR v) override { return Set(d_->id, v); }
    HRESULT STDMETHODCALLTYPE get_Type(TASK_ACTION_TYPE* v) override { return PutValue(d_->type, v); }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR* v) override { return PutText(d_->path, v); }
    HRESULT STDMETHODCALLTYPE put_Path(BSTR v) override { return Set(d_->path, v); }
    HRESULT STDMETHODCALLTYPE get_Arguments(BSTR* v) override { return PutText(d_->arguments, v); }
    HRESULT STDMETHODCALLTYPE put_Arguments(BSTR v) override { return Set(d_->arguments, v); }
    HRESULT STDMETHODCALLTYPE get_WorkingDirectory(BSTR* v) override { return PutText(d_->workingDirectory, v); }
    HRESULT STDMETHODCALLTYPE put_WorkingDirectory(BSTR v) override { return Set(d_->workingDirectory, v); }

private:
    static HRESULT Set(std::wstring& field, BSTR v) {
        field = TextOf(v);
        return S_OK;
    }
    std::shared_ptr<ActionData> d_;
};

// The action list of a definition, seen live: it works on the vector inside the shared data, so
// two collection objects of one definition show the same actions in the same order.
class FakeActionCollection : public DispatchObject<IActionCollection> {
public:
    explicit FakeActionCollection(Data d) : d_(std::move(d)) {}
    HRESULT STDMETHODCALLTYPE get_Count(LONG* v) override { return PutValue(d_->actions.size(), v); }
    HRESULT STDMETHODCALLTYPE get_Item(LONG index, IAction** v) override {
        if (!v) return E_POINTER;
        // Collections of the scheduler count from 1. With two actions, 1 and 2 are valid and map
        // to elements 0 and 1, while 0 and 3 are refused.
        if (index < 1 || index > static_cast<LONG>(d_->actions.size())) return E_INVALIDARG;
        *v = new FakeAction(d_->actions[index - 1]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_XmlText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_XmlText(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Create(TASK_ACTION_TYPE type, IAction** v) override {
        if (!v) return E_POINTER;
        *v = nullptr;
        // An injected failure comes before the type test and before the list changes, so a failed
        // Create leaves no half-made action behind.
        if (HRESULT hr = CheckFailure(L"CreateAction"); FAILED(hr)) return hr;
        // The action kinds are listed one by one because their values are not consecutive; a range
        // test would let undefined values through.
        if (type != TASK_ACTION_EXEC && type != TASK_ACTION_COM_HANDLER && type != TASK_ACTION_SEND_EMAIL &&
            type != TASK_ACTION_SHOW_MESSAGE)
            return E_INVALIDARG;
        auto data = std::make_shared<ActionData>();
        data->type = type;
        // The action belongs to the definition from here on, still with empty fields. The caller
        // fills it in afterwards through the returned object, which shares this same data.
        d_->actions.push_back(data);
        *v = new FakeAction(data);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Remove(VARIANT index) override {
        VARIANT number;
        VariantInit(&number);
        // Accepts whatever converts to a 32-bit integer, so a VT_I2 or a numeric string works too.
        // The result is a plain number that owns no memory, so it needs no VariantClear.
        if (FAILED(VariantChangeType(&number, &index, 0, VT_I4))) return E_INVALIDARG;
        LONG i = number.lVal;
        if (i < 1 || i > static_cast<LONG>(d_->actions.size())) return E_INVALIDARG;
        // Later actions move down by one: after Remove(1) the former action 2 is found at index 1,
        // so a loop that removes several has to run from the end.
        d_->actions.erase(d_->actions.begin() + (i - 1));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clear() override {
        // Drops the definition's references only; action objects a caller still holds keep their
        // own data.
        d_->actions.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Context(BSTR* v) override { return PutText(L"", v); }
    // Accepts the context and stores nothing, so get_Context gives the same text before and after
    // the call.
    HRESULT STDMETHODCALLTYPE put_Context(BSTR) override { return S_OK; }

private:
    Data d_;
};

// The root of the object tree. It owns no fields of its own, only a share of the DefinitionData
// from which it builds the property objects on request. A definition changes nothing in a folder
// by itself: registration clones the data, and reading a registered task's definition gives a
// clone again.
class FakeDefinition : public DispatchObject<ITaskDefinition> {
public:
    explicit FakeDefinition(Data d) : d_(std::move(d)) {}
    // Lets DataOf reach the data behind the COM interface. It is the live data, so whoever wants
    // to keep it has to clone it.
    const Data& GetData() const { return d_; }
    HRESULT STDMETHODCALLTYPE get_RegistrationInfo(IRegistrationInfo** v) override {
        return Hand(new FakeRegistrationInfo(d_), v);
    }
    HRESULT STDMETHODCALLTYPE put_RegistrationInfo(IRegistrationInfo*) override { return E_NOTIMPL; }
    // The trigger collection receives the same shared data as the other property objects.
    HRESULT STDMETHODCALLTYPE get_Triggers(ITriggerCollection** v) override { return Hand(NewTriggerCollection(d_), v); }
    HRESULT STDMETHODCALLTYPE put_Triggers(ITriggerCollection*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Settings(ITaskSettings** v) override { return Hand(new FakeSettings(d_), v); }
    HRESULT STDMETHODCALLTYPE put_Settings(ITaskSettings*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Data(BSTR* v) override { return PutText(d_->data, v); }
    HRESULT STDMETHODCALLTYPE put_Data(BSTR v) override {
        d_->data = TextOf(v);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Principal(IPrincipal** v) override { return Hand(new FakePrincipal(d_), v); }
    HRESULT STDMETHODCALLTYPE put_Principal(IPrincipal*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Actions(IActionCollection** v) override { return Hand(new FakeActionCollection(d_), v); }
    HRESULT STDMETHODCALLTYPE put_Actions(IActionCollection*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_XmlText(BSTR* v) override { return PutText(DefinitionXml(d_), v); }
    HRESULT STDMETHODCALLTYPE put_XmlText(BSTR v) override {
        // Only the snapshot number in the text is used. Changing the description or another
        // element in the XML before writing it back has no effect on what is restored.
        Data source = DefinitionFromXml(TextOf(v));
        // Nothing has been assigned yet, so a text without a known snapshot leaves the definition
        // as it was.
        if (!source) return Error(static_cast<HRESULT>(0x8004131A), L"The task XML is malformed.");
        *d_ = *source->Clone();
        return S_OK;
    }

private:
    Data d_;
};

}  // namespace

// Makes a copy that shares nothing with the original, which registration, snapshots and definition
// reads rely on to keep later edits apart.
Data DefinitionData::Clone() const {
    // The copy constructor duplicates texts and settings, but of the two lists it copies only the
    // pointers, so at this point both definitions still refer to the same triggers and actions.
    auto copy = std::make_shared<DefinitionData>(*this);
    // Replaces each shared pointer in the copy by a trigger of its own; the loop variable must be
    // a reference, or the list would keep the old pointers.
    for (auto& t : copy->triggers) t = std::make_shared<TriggerData>(*t);
    for (auto& a : copy->actions) a = std::make_shared<ActionData>(*a);
    return copy;
}

// The caller receives the object's single reference and has to release it. The data is shared, not
// cloned, so a caller that needs isolation clones first, as get_Definition does.
ITaskDefinition* NewDefinitionObject(Data data) { return new FakeDefinition(std::move(data)); }

Data DataOf(ITaskDefinition* definition) {
    // The cast succeeds only for the double's own definition class. A null pointer gives null as
    // well, which lets registration refuse both with one test.
    auto* own = dynamic_cast<FakeDefinition*>(definition);
    return own ? own->GetData() : nullptr;
}

// The double's XML is a short document that names a snapshot of the definition; writing it
// back restores that snapshot. Enough for copying a definition through its XML text.
std::wstring DefinitionXml(const Data& data) {
    State& state = GetState();
    // Numbers start at 1 and are not reused until the state is reset. Reading the XML twice
    // therefore gives two texts and two snapshots, even if nothing changed in between.
    int id = state.nextSnapshot++;
    // A clone, so the text keeps describing the definition as it was at this moment whatever is
    // edited later.
    state.xmlSnapshots[id] = data->Clone();
    // The snapshot attribute has to stay ahead of the description, since the reader takes the
    // first match in the text.
    return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Task version=\"1.2\" snapshot=\"" + std::to_wstring(id) +
           L"\">\r\n  <RegistrationInfo><Description>" + data->description + L"</Description></RegistrationInfo>\r\n</Task>";
}

// Returns the stored snapshot itself. Callers clone it before use, because editing it directly
// would change what the same XML text restores the next time.
Data DefinitionFromXml(const std::wstring& xml) {
    const std::wstring key = L"snapshot=\"";
    size_t at = xml.find(key);
    if (at == std::wstring::npos) return nullptr;
    // Reads digits up to the closing quote: snapshot="12" gives 12. Text that is not a number
    // gives 0, which no snapshot has, so it ends as not found.
    int id = _wtoi(xml.c_str() + at + key.size());
    auto& snapshots = GetState().xmlSnapshots;
    auto found = snapshots.find(id);
    // An unknown number, for instance from a text made before the state was reset, gives null and
    // is reported by the callers as malformed XML.
    return found == snapshots.end() ? nullptr : found->second;
}

}  // namespace fake::detail
