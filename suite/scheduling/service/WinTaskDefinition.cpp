/*
 * Gives the settings, idle settings and actions of a task definition as plain C++ properties. The
 * properties keep no copy: they go straight to the COM object, turning duration texts into
 * seconds, minutes or hours and COM codes into the suite's enums on the way. For actions, the
 * definition's own collection leads and a list of wrappers mirrors it in the same order. New,
 * Remove and ClearAll therefore change the collection first and the list only once the scheduler
 * has agreed, while Add and SetItem touch the wrappers alone.
 */
#include "suite/scheduling/service/WinTaskDefinition.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/text/TextCase.h"
#include "suite/scheduling/service/WinTaskCom.h"
#include "suite/scheduling/service/WinTaskTimes.h"

using namespace wintask;

namespace {

// Caps instead of wrapping round: 1193046 hours give 4294965600 seconds, which still fits in 32
// bits, while 1193047 hours would give 4294969200 and become 4294967295.
std::uint32_t HoursToSeconds(std::uint64_t hours) {
    const std::uint64_t seconds = hours * 3600;
    return seconds > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(seconds);
}

// The program path of an exec action without the quotes a caller put around it.
std::wstring Unquoted(const std::wstring& path) {
    // Only a leading quote starts the unquoting; a path with quotes further in comes back
    // unchanged.
    if (path.empty() || path[0] != L'"') return path;
    std::wstring content;
    size_t i = 1;
    for (; i < path.size(); ++i) {
        if (path[i] == L'"') {
            // A doubled quote stands for one literal quote and does not end the path.
            if (i + 1 < path.size() && path[i + 1] == L'"') {
                content += L'"';
                ++i;
                continue;
            }
            // A single quote closes the path and what follows is dropped: "C:\a.exe" /x gives
            // C:\a.exe. Without a closing quote, the rest of the text is taken.
            break;
        }
        content += path[i];
    }
    // A path wrapped in two pairs of quotes, ""C:\a.exe"", stops the loop at its second character
    // with nothing collected. Then just the outer pair is taken off, leaving "C:\a.exe" in one
    // pair. A bare pair of quotes has size 2 and gives an empty path.
    if (content.empty() && path.size() > 2 && path.back() == L'"') return path.substr(1, path.size() - 2);
    return content;
}

}  // namespace

// tcWin10 leaves the switch and shares the final return with values outside the enum, so there is
// a text for whatever is passed.
std::wstring CompatibilityAsString(TWinTaskCompatibility value) {
    switch (value) {
    case TWinTaskCompatibility::tcAT: return _(L"deprecated");
    case TWinTaskCompatibility::tcXP: return _(L"Windows XP");
    case TWinTaskCompatibility::tcVista: return _(L"Windows Vista");
    case TWinTaskCompatibility::tcWin7: return _(L"Windows 7");
    case TWinTaskCompatibility::tcWin10: break;
    }
    return _(L"Windows 10");
}

std::wstring ActionTypeAsString(TWinTaskActionType value) {
    switch (value) {
    case TWinTaskActionType::taExec: return _(L"Start a program");
    case TWinTaskActionType::taCom: return _(L"File handler");
    case TWinTaskActionType::taMail: return _(L"Send an email");
    case TWinTaskActionType::taMessage: break;
    }
    return _(L"Display a message");
}

// Compares the tail of the path, then looks at the character before it. With the filter app.exe,
// C:\Tools\App.exe has its tail at 9 and a backslash at 8, so it matches; MyApp.exe has a y before
// the tail and does not. An empty filter matches only an empty path or one ending in a separator,
// so IndexOfApp handles that case itself.
bool PathMatchesProgram(const std::wstring& path, const std::wstring& filter) {
    if (filter.size() > path.size()) return false;
    const size_t start = path.size() - filter.size();
    if (!rtl::AnsiSameText(std::wstring_view(path).substr(start), filter)) return false;
    return start == 0 || path[start - 1] == L'\\' || path[start - 1] == L'/';
}

// TWinTaskIdleSettings

std::uint32_t TWinTaskIdleSettings::IdleDuration() const {
    // The scheduler keeps this as duration text, so the number of seconds is converted on each
    // read and write.
    return DurationToSeconds(ReadText<IIdleSettings>(settings_.Get(), &IIdleSettings::get_IdleDuration));
}
void TWinTaskIdleSettings::SetIdleDuration(std::uint32_t seconds) {
    WriteText<IIdleSettings>(settings_.Get(), &IIdleSettings::put_IdleDuration, SecondsToDuration(seconds));
}
std::uint32_t TWinTaskIdleSettings::WaitTimeout() const {
    return DurationToSeconds(ReadText<IIdleSettings>(settings_.Get(), &IIdleSettings::get_WaitTimeout));
}
void TWinTaskIdleSettings::SetWaitTimeout(std::uint32_t seconds) {
    WriteText<IIdleSettings>(settings_.Get(), &IIdleSettings::put_WaitTimeout, SecondsToDuration(seconds));
}
bool TWinTaskIdleSettings::RestartOnIdle() const {
    return ReadBool<IIdleSettings>(settings_.Get(), &IIdleSettings::get_RestartOnIdle);
}
void TWinTaskIdleSettings::SetRestartOnIdle(bool value) {
    WriteBool<IIdleSettings>(settings_.Get(), &IIdleSettings::put_RestartOnIdle, value);
}
bool TWinTaskIdleSettings::StopOnIdleEnd() const {
    return ReadBool<IIdleSettings>(settings_.Get(), &IIdleSettings::get_StopOnIdleEnd);
}
void TWinTaskIdleSettings::SetStopOnIdleEnd(bool value) {
    WriteBool<IIdleSettings>(settings_.Get(), &IIdleSettings::put_StopOnIdleEnd, value);
}

// TWinTaskSettings

TWinTaskSettings::TWinTaskSettings(w32::ComPtr<ITaskSettings> settings) : settings_(std::move(settings)) {
    // Wine 8 answers E_NOTIMPL here; the definition stays usable without idle settings.
    w32::ComPtr<IIdleSettings> idle;
    // A success without an object is treated like a failure. idle_ then stays null, so callers
    // must test IdleSettings() before using it.
    if (SUCCEEDED(settings_->get_IdleSettings(idle.Put())) && idle)
        idle_ = std::make_unique<TWinTaskIdleSettings>(std::move(idle));
    else
        SetErrorInfo(0, nullptr);  // a tolerated failure must not lend its text to a later one
}

bool TWinTaskSettings::AllowDemandStart() const { return ReadBool<ITaskSettings>(settings_.Get(), &ITaskSettings::get_AllowDemandStart); }
void TWinTaskSettings::SetAllowDemandStart(bool value) { WriteBool<ITaskSettings>(settings_.Get(), &ITaskSettings::put_AllowDemandStart, value); }
bool TWinTaskSettings::AllowHardTerminate() const { return ReadBool<ITaskSettings>(settings_.Get(), &ITaskSettings::get_AllowHardTerminate); }
void TWinTaskSettings::SetAllowHardTerminate(bool value) { WriteBool<ITaskSettings>(settings_.Get(), &ITaskSettings::put_AllowHardTerminate, value); }
bool TWinTaskSettings::DisallowOnBatteries() const { return ReadBool<ITaskSettings>(settings_.Get(), &ITaskSettings::get_DisallowStartIfOnBatteries); }
void TWinTaskSettings::SetDisallowOnBatteries(bool value) { WriteBool<ITaskSettings>(settings_.Get(), &ITaskSettings::put_DisallowStartIfOnBatteries, value); }
bool TWinTaskSettings::Hidden() const { return ReadBool<ITaskSettings>(settings_.Get(), &ITaskSettings::get_Hidden); }
void TWinTaskSettings::SetHidden(bool value) { WriteBool<ITaskSettings>(settings_.Get(), &ITaskSettings::put_Hidden, value); }
// RunIfMissed is the scheduler's StartWhenAvailable: a start that was missed is made up for later.
bool TWinTaskSettings::RunIfMissed() const { return ReadBool<ITaskSettings>(settings_.Get(), &ITaskSettings::get_StartWhenAvailable); }
void TWinTaskSettings::SetRunIfMissed(bool value) { WriteBool<ITaskSettings>(settings_.Get(), &ITaskSettings::put_StartWhenAvailable, value); }
bool TWinTaskSettings::RunOnlyIfIdle() const { return ReadBool<ITaskSettings>(settings_.Get(), &ITaskSettings::get_RunOnlyIfIdle); }
void TWinTaskSettings::SetRunOnlyIfIdle(bool value) { WriteBool<ITaskSettings>(settings_.Get(), &ITaskSettings::put_RunOnlyIfIdle, value); }
bool TWinTaskSettings::RunOnlyIfNetwork() const { return ReadBool<ITaskSettings>(settings_.Get(), &ITaskSettings::get_RunOnlyIfNetworkAvailable); }
void TWinTaskSettings::SetRunOnlyIfNetwork(bool value) { WriteBool<ITaskSettings>(settings_.Get(), &ITaskSettings::put_RunOnlyIfNetworkAvailable, value); }
// Concerns a task that is already running when the power changes to batteries; DisallowOnBatteries
// concerns the start.
bool TWinTaskSettings::StopOnBatteries() const { return ReadBool<ITaskSettings>(settings_.Get(), &ITaskSettings::get_StopIfGoingOnBatteries); }
void TWinTaskSettings::SetStopOnBatteries(bool value) { WriteBool<ITaskSettings>(settings_.Get(), &ITaskSettings::put_StopIfGoingOnBatteries, value); }
bool TWinTaskSettings::WakeToRun() const { return ReadBool<ITaskSettings>(settings_.Get(), &ITaskSettings::get_WakeToRun); }
void TWinTaskSettings::SetWakeToRun(bool value) { WriteBool<ITaskSettings>(settings_.Get(), &ITaskSettings::put_WakeToRun, value); }

TWinTaskCompatibility TWinTaskSettings::Compatibility() const {
    auto level = ReadValue<TASK_COMPATIBILITY, ITaskSettings>(settings_.Get(), &ITaskSettings::get_Compatibility);
    // Levels 0 to 3 match the enum by position; all others read as tcWin10. The setter writes the
    // position back, so tcWin10 is stored as 4. Reordering TWinTaskCompatibility would break both
    // directions.
    return level >= 0 && level <= 3 ? static_cast<TWinTaskCompatibility>(level) : TWinTaskCompatibility::tcWin10;
}
void TWinTaskSettings::SetCompatibility(TWinTaskCompatibility value) {
    rtl::OleCheck(settings_->put_Compatibility(static_cast<TASK_COMPATIBILITY>(value)));
}

std::int32_t TWinTaskSettings::DeleteExpiredTaskAfter() const {
    std::wstring text = ReadText<ITaskSettings>(settings_.Get(), &ITaskSettings::get_DeleteExpiredTaskAfter);
    // Empty text means that expired tasks are not deleted, which is kept apart from 0 hours. Parts
    // of an hour are dropped: 5400 seconds read as 1.
    return text.empty() ? -1 : static_cast<std::int32_t>(DurationToSeconds(text) / 3600);
}
void TWinTaskSettings::SetDeleteExpiredTaskAfter(std::int32_t hours) {
    // Zero needs the explicit PT0S, since an empty text would read back as -1. Negative hours are
    // handled first, so the cast to unsigned sees only positive values; 24 hours become 86400
    // seconds.
    std::wstring text = hours < 0 ? L"" : hours == 0 ? L"PT0S" : SecondsToDuration(HoursToSeconds(static_cast<std::uint64_t>(hours)));
    WriteText<ITaskSettings>(settings_.Get(), &ITaskSettings::put_DeleteExpiredTaskAfter, text);
}

std::uint32_t TWinTaskSettings::ExecutionTimeLimit() const {
    // Whole hours only: 259200 seconds read as 72, and a limit under one hour reads as 0.
    return DurationToSeconds(ReadText<ITaskSettings>(settings_.Get(), &ITaskSettings::get_ExecutionTimeLimit)) / 3600;
}
void TWinTaskSettings::SetExecutionTimeLimit(std::uint32_t hours) {
    WriteText<ITaskSettings>(settings_.Get(), &ITaskSettings::put_ExecutionTimeLimit, SecondsToDuration(HoursToSeconds(hours)));
}

TMultipleInstances TWinTaskSettings::MultipleInstances() const {
    auto policy = ReadValue<TASK_INSTANCES_POLICY, ITaskSettings>(settings_.Get(), &ITaskSettings::get_MultipleInstances);
    // Policies 1 to 3 match the enum by position; 0 and unknown values read as miParallel. The
    // setter casts back, so the enum must keep the order of TASK_INSTANCES_POLICY.
    return policy >= 1 && policy <= 3 ? static_cast<TMultipleInstances>(policy) : TMultipleInstances::miParallel;
}
void TWinTaskSettings::SetMultipleInstances(TMultipleInstances value) {
    rtl::OleCheck(settings_->put_MultipleInstances(static_cast<TASK_INSTANCES_POLICY>(value)));
}

TThreadPriority TWinTaskSettings::Priority() const {
    // The scheduler counts from 0, the most urgent, to 10, the least, so several levels share one
    // enum value. Levels 4 to 6, and values outside the range, read as tpNormal.
    switch (ReadValue<INT, ITaskSettings>(settings_.Get(), &ITaskSettings::get_Priority)) {
    case 0: return TThreadPriority::tpTimeCritical;
    case 1: return TThreadPriority::tpHighest;
    case 2:
    case 3: return TThreadPriority::tpHigher;
    case 7:
    case 8: return TThreadPriority::tpLower;
    case 9: return TThreadPriority::tpLowest;
    case 10: return TThreadPriority::tpIdle;
    default: return TThreadPriority::tpNormal;
    }
}
void TWinTaskSettings::SetPriority(TThreadPriority value) {
    // Indexed by TThreadPriority from tpIdle to tpTimeCritical, so the order must follow the enum.
    // Each entry reads back as the value it was written for, but a stored 8 reads as tpLower and
    // is written back as 7.
    static const INT values[] = {10, 9, 7, 5, 3, 1, 0};
    rtl::OleCheck(settings_->put_Priority(values[static_cast<int>(value)]));
}

std::uint32_t TWinTaskSettings::RestartCount() const {
    return static_cast<std::uint32_t>(ReadValue<INT, ITaskSettings>(settings_.Get(), &ITaskSettings::get_RestartCount));
}
void TWinTaskSettings::SetRestartCount(std::uint32_t value) { rtl::OleCheck(settings_->put_RestartCount(static_cast<INT>(value))); }

std::uint32_t TWinTaskSettings::RestartInterval() const {
    return DurationToSeconds(ReadText<ITaskSettings>(settings_.Get(), &ITaskSettings::get_RestartInterval)) / 60;
}
void TWinTaskSettings::SetRestartInterval(std::uint32_t minutes) {
    // Multiplied in 64 bits so that a large number is capped and does not wrap: 71582788 minutes
    // still fit, one more gives the maximum.
    const std::uint64_t seconds = std::uint64_t{minutes} * 60;
    WriteText<ITaskSettings>(settings_.Get(), &ITaskSettings::put_RestartInterval,
                             SecondsToDuration(seconds > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(seconds)));
}

// TWinTaskAction

void TWinTaskAction::SetTaskAction(w32::ComPtr<IAction> action) {
    // The action must be bound before ActionType() runs, as that reads the kind through action_.
    action_ = std::move(action);
    type_ = ActionType();
}

// Searched anew each time, so the index stays right after earlier items are removed. It is -1
// without a collection or once the item is not in the list.
int TWinTaskAction::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

TWinTaskActionType TWinTaskAction::ActionType() const {
    switch (ReadValue<TASK_ACTION_TYPE, IAction>(action_.Get(), &IAction::get_Type)) {
    case TASK_ACTION_COM_HANDLER: return TWinTaskActionType::taCom;
    case TASK_ACTION_SEND_EMAIL: return TWinTaskActionType::taMail;
    case TASK_ACTION_SHOW_MESSAGE: return TWinTaskActionType::taMessage;
    // An unknown kind counts as taExec; the Exec properties still query the interface and raise if
    // the action does not have it.
    default: return TWinTaskActionType::taExec;
    }
}
// The leading :: is needed, as the plain name would find this method, which takes no argument.
std::wstring TWinTaskAction::ActionTypeAsString() const { return ::ActionTypeAsString(ActionType()); }
std::wstring TWinTaskAction::Id() const { return ReadText<IAction>(action_.Get(), &IAction::get_Id); }
void TWinTaskAction::SetId(const std::wstring& value) { WriteText<IAction>(action_.Get(), &IAction::put_Id, value); }

w32::ComPtr<IExecAction> TWinTaskAction::Exec() const {
    w32::ComPtr<IExecAction> exec;
    // Other kinds of action fail the query here, before an Exec property makes its call.
    if (FAILED(action_.As(exec)) || !exec) throw rtl::EIntfCastError(L"Interface not supported");
    return exec;
}

// The temporary pointer from Exec() lives until the end of the full expression, so the interface
// stays referenced during the call.
std::wstring TWinTaskAction::ExecPath() const { return Unquoted(ReadText<IExecAction>(Exec().Get(), &IExecAction::get_Path)); }
void TWinTaskAction::SetExecPath(const std::wstring& value) {
    WriteText<IExecAction>(Exec().Get(), &IExecAction::put_Path, value);
}
std::wstring TWinTaskAction::ExecArguments() const {
    return ReadText<IExecAction>(Exec().Get(), &IExecAction::get_Arguments);
}
void TWinTaskAction::SetExecArguments(const std::wstring& value) {
    WriteText<IExecAction>(Exec().Get(), &IExecAction::put_Arguments, value);
}
std::wstring TWinTaskAction::ExecWorkingDirectory() const {
    return ReadText<IExecAction>(Exec().Get(), &IExecAction::get_WorkingDirectory);
}
void TWinTaskAction::SetExecWorkingDirectory(const std::wstring& value) {
    WriteText<IExecAction>(Exec().Get(), &IExecAction::put_WorkingDirectory, value);
}

// TWinTaskActions

w32::ComPtr<IActionCollection> TWinTaskActions::Collection() const {
    // Fetched from the definition for each use, so a replaced definition content never leaves an
    // old collection behind here.
    return ReadObject<IActionCollection, ITaskDefinition>(task_->Definition(), &ITaskDefinition::get_Actions);
}

TWinTaskAction* TWinTaskActions::New(TWinTaskActionType type) {
    // Indexed by TWinTaskActionType; the order must follow that enum.
    static const TASK_ACTION_TYPE types[] = {TASK_ACTION_EXEC, TASK_ACTION_COM_HANDLER, TASK_ACTION_SEND_EMAIL,
                                             TASK_ACTION_SHOW_MESSAGE};
    w32::ComPtr<IAction> action;
    // Create also appends the action to the definition, so adding the wrapper at the end keeps
    // both orders equal.
    rtl::OleCheck(Collection()->Create(types[static_cast<int>(type)], action.Put()));
    return Add(std::move(action));
}

// Wraps an action that is already in the definition, for New and TWinTask::Refresh. The item joins
// the list only after its kind was read, so a failure leaves the list unchanged. The list owns it;
// the returned pointer survives growth of the vector, but not removal or clearing.
TWinTaskAction* TWinTaskActions::Add(w32::ComPtr<IAction> action) {
    auto item = std::make_unique<TWinTaskAction>(this);
    item->SetTaskAction(std::move(action));
    items_.push_back(std::move(item));
    return items_.back().get();
}

void TWinTaskActions::ClearAll() {
    // If the scheduler refuses, this raises and the wrappers stay. Clear(), by contrast, drops
    // only the wrappers.
    rtl::OleCheck(Collection()->Clear());
    items_.clear();
}

void TWinTaskActions::Remove(int index) {
    // Called for its range check, which raises before anything is changed.
    GetItem(index);
    // The COM collection counts from 1, so index 0 removes its item 1. This relies on both lists
    // having the same order.
    rtl::OleCheck(Collection()->Remove(w32::Variant::FromInt(index + 1).Get()));
    items_.erase(items_.begin() + index);
}

TWinTaskAction* TWinTaskActions::GetItem(int index) const {
    if (index < 0 || index >= Count()) rtl::RaiseListIndexError(index);
    return items_[static_cast<size_t>(index)].get();
}

void TWinTaskActions::SetItem(int index, const TWinTaskAction& item) {
    // Only the wrapper is bound anew; the definition's collection is not changed.
    GetItem(index)->SetTaskAction(w32::ComPtr<IAction>(item.TaskAction()));
}

int TWinTaskActions::IndexOf(const TWinTaskAction* item) const {
    // Compares addresses, not contents: two wrappers of the same action are different items.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}
