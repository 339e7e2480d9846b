// TWinTask: one task definition with its collections.
#include "suite/scheduling/service/WinTaskCom.h"
#include "suite/scheduling/service/WinTaskDefinition.h"
#include "suite/scheduling/service/WinTaskTimes.h"

using namespace wintask;

// Reads only the settings; the action and trigger lists stay empty until Refresh() is called for a
// definition that already has some.
TWinTask::TWinTask(w32::ComPtr<ITaskDefinition> definition)
    : definition_(std::move(definition)), actions_(this), triggers_(this) {
    // ReadObject raises instead of giving null, so Settings() can dereference settings_ without a
    // test.
    settings_ = std::make_unique<TWinTaskSettings>(
        ReadObject<ITaskSettings, ITaskDefinition>(definition_.Get(), &ITaskDefinition::get_Settings));
}

// Rebuilds both lists from the definition without changing it. Action pointers handed out earlier
// are invalid afterwards. If a call raises midway, the lists hold only what was read until then.
void TWinTask::Refresh() {
    triggers_.Clear();
    actions_.Clear();
    auto triggers = ReadObject<ITriggerCollection, ITaskDefinition>(definition_.Get(), &ITaskDefinition::get_Triggers);
    const LONG triggerCount = ReadValue<LONG, ITriggerCollection>(triggers.Get(), &ITriggerCollection::get_Count);
    // COM collections count from 1 and the wrapper lists from 0, so item 1 lands at index 0.
    for (LONG i = 1; i <= triggerCount; ++i) {
        w32::ComPtr<ITrigger> trigger;
        rtl::OleCheck(triggers->get_Item(i, trigger.Put()));
        triggers_.Add(std::move(trigger));
    }
    auto actions = ReadObject<IActionCollection, ITaskDefinition>(definition_.Get(), &ITaskDefinition::get_Actions);
    const LONG actionCount = ReadValue<LONG, IActionCollection>(actions.Get(), &IActionCollection::get_Count);
    // Keeps the order of the collection, which TWinTaskActions::Remove needs to turn an index into
    // a COM position.
    for (LONG i = 1; i <= actionCount; ++i) {
        w32::ComPtr<IAction> action;
        rtl::OleCheck(actions->get_Item(i, action.Put()));
        actions_.Add(std::move(action));
    }
}

// Fetched for each property call; the callers' temporary pointer keeps the object alive until
// their statement ends.
w32::ComPtr<IRegistrationInfo> TWinTask::Registration() const {
    return ReadObject<IRegistrationInfo, ITaskDefinition>(definition_.Get(), &ITaskDefinition::get_RegistrationInfo);
}

w32::ComPtr<IPrincipal> TWinTask::Principal() const {
    return ReadObject<IPrincipal, ITaskDefinition>(definition_.Get(), &ITaskDefinition::get_Principal);
}

std::wstring TWinTask::Author() const { return ReadText<IRegistrationInfo>(Registration().Get(), &IRegistrationInfo::get_Author); }
void TWinTask::SetAuthor(const std::wstring& v) { WriteText<IRegistrationInfo>(Registration().Get(), &IRegistrationInfo::put_Author, v); }
std::wstring TWinTask::Description() const {
    return ReadText<IRegistrationInfo>(Registration().Get(), &IRegistrationInfo::get_Description);
}
void TWinTask::SetDescription(const std::wstring& v) {
    WriteText<IRegistrationInfo>(Registration().Get(), &IRegistrationInfo::put_Description, v);
}
std::wstring TWinTask::Documentation() const {
    return ReadText<IRegistrationInfo>(Registration().Get(), &IRegistrationInfo::get_Documentation);
}
void TWinTask::SetDocumentation(const std::wstring& v) {
    WriteText<IRegistrationInfo>(Registration().Get(), &IRegistrationInfo::put_Documentation, v);
}
double TWinTask::Date() const {
    // The scheduler stores the date as ISO text; callers work with it as a date number.
    return IsoTextToDateTime(ReadText<IRegistrationInfo>(Registration().Get(), &IRegistrationInfo::get_Date));
}
void TWinTask::SetDate(double v) {
    WriteText<IRegistrationInfo>(Registration().Get(), &IRegistrationInfo::put_Date, DateTimeToIsoText(v, false));
}
std::wstring TWinTask::DateAsString() const { return DateTimeToDisplayText(Date()); }
std::wstring TWinTask::UserData() const { return ReadText<ITaskDefinition>(definition_.Get(), &ITaskDefinition::get_Data); }
void TWinTask::SetUserData(const std::wstring& v) { WriteText<ITaskDefinition>(definition_.Get(), &ITaskDefinition::put_Data, v); }

std::wstring TWinTask::DisplayName() const { return ReadText<IPrincipal>(Principal().Get(), &IPrincipal::get_DisplayName); }
void TWinTask::SetDisplayName(const std::wstring& v) { WriteText<IPrincipal>(Principal().Get(), &IPrincipal::put_DisplayName, v); }
std::wstring TWinTask::GroupId() const { return ReadText<IPrincipal>(Principal().Get(), &IPrincipal::get_GroupId); }
void TWinTask::SetGroupId(const std::wstring& v) { WriteText<IPrincipal>(Principal().Get(), &IPrincipal::put_GroupId, v); }
// This is the identifier of the principal, not of the task or its registration.
std::wstring TWinTask::Id() const { return ReadText<IPrincipal>(Principal().Get(), &IPrincipal::get_Id); }
void TWinTask::SetId(const std::wstring& v) { WriteText<IPrincipal>(Principal().Get(), &IPrincipal::put_Id, v); }
std::wstring TWinTask::UserId() const { return ReadText<IPrincipal>(Principal().Get(), &IPrincipal::get_UserId); }
void TWinTask::SetUserId(const std::wstring& v) { WriteText<IPrincipal>(Principal().Get(), &IPrincipal::put_UserId, v); }

TLogonType TWinTask::LogonType() const {
    auto type = ReadValue<TASK_LOGON_TYPE, IPrincipal>(Principal().Get(), &IPrincipal::get_LogonType);
    // Types 1 to 6 match the enum by position, so 3 is ltToken and 6 is ltTokenPassword; 0 and
    // unknown values read as ltNone. The setter casts back, so the enum order must stay.
    return type >= 1 && type <= 6 ? static_cast<TLogonType>(type) : TLogonType::ltNone;
}
void TWinTask::SetLogonType(TLogonType v) { rtl::OleCheck(Principal()->put_LogonType(static_cast<TASK_LOGON_TYPE>(v))); }
bool TWinTask::HighestRunLevel() const {
    // Anything but the highest level reads as false, and false is written as the least-privilege
    // level.
    return ReadValue<TASK_RUNLEVEL_TYPE, IPrincipal>(Principal().Get(), &IPrincipal::get_RunLevel) == TASK_RUNLEVEL_HIGHEST;
}
void TWinTask::SetHighestRunLevel(bool v) {
    rtl::OleCheck(Principal()->put_RunLevel(v ? TASK_RUNLEVEL_HIGHEST : TASK_RUNLEVEL_LUA));
}

std::wstring TWinTask::CompatibilityAsString() const { return ::CompatibilityAsString(settings_->Compatibility()); }
std::wstring TWinTask::XmlText() const { return ReadText<ITaskDefinition>(definition_.Get(), &ITaskDefinition::get_XmlText); }
void TWinTask::SetXmlText(const std::wstring& xml) {
    WriteText<ITaskDefinition>(definition_.Get(), &ITaskDefinition::put_XmlText, xml);
    // The new XML replaces the actions and triggers, so the wrappers must be listed again. If the
    // scheduler refuses the text, the write raises and the old lists stay.
    Refresh();
}

TWinTaskAction* TWinTask::NewAction(TWinTaskActionType type) {
    TWinTaskAction* action = actions_.New(type);
    // The new action becomes the selected one; it is the last in the list, so after two existing
    // actions its index is 2.
    selectedAction_ = action->Index();
    return action;
}

bool TWinTask::DeleteAction(int index) {
    // An index outside the list counts as already deleted and gives true. False means that the
    // removal raised; when the scheduler refused it, the list is unchanged.
    if (index < 0 || index >= ActionCount()) return true;
    try {
        actions_.Remove(index);
        return true;
    } catch (...) {
        return false;
    }
}

TWinTaskTrigger* TWinTask::NewTrigger(TWinTaskTriggerType type) {
    TWinTaskTrigger* trigger = triggers_.New(type);
    // The defaults get the principal's user as it is now; a later SetUserId writes only the
    // principal, so set the user first.
    trigger->SetToDefault(UserId());
    return trigger;
}

bool TWinTask::DeleteTrigger(int index) {
    // Same contract as DeleteAction: nothing to delete is a success, and an exception becomes
    // false.
    if (index < 0 || index >= TriggerCount()) return true;
    try {
        triggers_.Remove(index);
        return true;
    } catch (...) {
        return false;
    }
}

int TWinTask::IndexOfApp(const std::wstring& filter) {
    // Reset before the search, so no match, or a read that raises, leaves -1 and not the previous
    // selection.
    selectedAction_ = -1;
    for (int i = 0; i < ActionCount(); ++i) {
        TWinTaskAction* action = actions_[i];
        // Must come before ExecPath(), which raises for other kinds of action. With a mail action
        // first and C:\Tools\App.exe second, the filter app.exe gives 1.
        if (action->ActionType() != TWinTaskActionType::taExec) continue;
        // The empty filter is tested first because PathMatchesProgram would refuse it for an
        // ordinary program path.
        if (filter.empty() || PathMatchesProgram(action->ExecPath(), filter)) {
            selectedAction_ = i;
            break;
        }
    }
    return selectedAction_;
}

int TWinTask::IndexOfNextExecAction(int from) {
    selectedAction_ = -1;
    // The search includes `from`, so pass the last result plus 1 to move on. With exec actions at
    // 0 and 2, from 1 gives 2 and from 3 gives -1, which also clears the selection. Negative
    // values start at 0, and no program filter applies here.
    for (int i = from < 0 ? 0 : from; i < ActionCount(); ++i) {
        if (actions_[i]->ActionType() == TWinTaskActionType::taExec) {
            selectedAction_ = i;
            break;
        }
    }
    return selectedAction_;
}
