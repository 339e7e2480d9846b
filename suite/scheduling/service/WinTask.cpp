/*
 * Wraps the Task Scheduler's COM objects in classes that list, create, register, run and delete
 * tasks. CreateWinTaskScheduler checks the system, connects and opens a folder; that folder reads
 * its tasks and sub-folders into lists, and each change to it is followed by a fresh read. Objects
 * handed out by index belong to the folder and die with the next successful read, so they must be
 * fetched again after a change. Folder operations catch COM errors and keep the code and message,
 * while the task wrappers and NewTask let them out as EOleError.
 */
#include "suite/scheduling/service/WinTask.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/text/TextCase.h"
#include "suite/scheduling/service/TaskSchedulerSeam.h"
#include "suite/scheduling/service/WinTaskCom.h"
#include "suite/scheduling/service/WinTaskText.h"
#include "suite/scheduling/service/WinTaskTimes.h"

using namespace wintask;

namespace {

constexpr HRESULT kSecurityAlreadyInitialised = RPC_E_TOO_LATE;  // 0x80010119
constexpr LONG kCreateOrUpdate = TASK_CREATE_OR_UPDATE;            // 6

// A task name the scheduler would take as a path ("\" makes sub-folders) or refuse.
bool ValidTaskName(const std::wstring& name) {
    // "." and ".." hold no forbidden character, yet as path parts they mean the current and the
    // parent folder, so they are refused by name.
    if (name.empty() || name == L"." || name == L"..") return false;
    for (wchar_t c : name)
        if (c < 32 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    return true;
}

// A password leaves memory as soon as the scheduler has it.
class SecretBstr {
public:
    explicit SecretBstr(const std::wstring& text) : variant_(w32::Variant::FromString(text)) {}
    ~SecretBstr() {
        // The destructor body runs before variant_ is destroyed, so the string is still allocated
        // here. Its length is counted in characters and has to be turned into bytes, or half of it
        // would stay readable.
        BSTR b = variant_.Get().bstrVal;
        if (b) SecureZeroMemory(b, SysStringLen(b) * sizeof(wchar_t));
    }
    // A copy would put the password into a second string in memory.
    SecretBstr(const SecretBstr&) = delete;
    SecretBstr& operator=(const SecretBstr&) = delete;
    const VARIANT& Get() const { return variant_.Get(); }

private:
    w32::Variant variant_;
};

}  // namespace

std::wstring StatusAsString(TWinTaskStatus status) {
    // Without a default branch the compiler can warn about a status added later; a value outside
    // the list still ends at "Unknown".
    switch (status) {
    case TWinTaskStatus::tsReady: return _(L"Ready");
    case TWinTaskStatus::tsQueued: return _(L"Queued");
    case TWinTaskStatus::tsRunning: return _(L"Running");
    case TWinTaskStatus::tsDisabled: return _(L"Disabled");
    case TWinTaskStatus::tsUnknown: break;
    }
    return _(L"Unknown");
}

TWinTaskCompatibility GetOsCompatibility() {
    const auto& platform = CurrentTaskSchedulerPlatform();
    const DWORD major = platform.windowsMajorVersion();
    if (major < 5) return TWinTaskCompatibility::tcAT;  // only the 9x family had versions below 5
    if (major == 5) return TWinTaskCompatibility::tcXP;
    if (major >= 10) return TWinTaskCompatibility::tcWin10;
    return platform.windowsMinorVersion() == 0 ? TWinTaskCompatibility::tcVista : TWinTaskCompatibility::tcWin7;
}

// TWinRegisteredTask

TWinRegisteredTask::TWinRegisteredTask(w32::ComPtr<IRegisteredTask> task) : task_(std::move(task)) {
    name_ = ReadText<IRegisteredTask>(task_.Get(), &IRegisteredTask::get_Name);
    definition_ = std::make_unique<TWinTask>(
        ReadObject<ITaskDefinition, IRegisteredTask>(task_.Get(), &IRegisteredTask::get_Definition));
    definition_->Refresh();
}

// Starts the task and returns without waiting for it to end. The running instance is released at
// once, which does not stop it.
void TWinRegisteredTask::Run() {
    w32::ComPtr<IRunningTask> running;
    rtl::OleCheck(task_->Run(w32::Variant::FromInt(0).Get(), running.Put()));
}

void TWinRegisteredTask::Stop() { rtl::OleCheck(task_->Stop(0)); }

bool TWinRegisteredTask::Enabled() const { return ReadBool<IRegisteredTask>(task_.Get(), &IRegisteredTask::get_Enabled); }
void TWinRegisteredTask::SetEnabled(bool value) {
    WriteBool<IRegisteredTask>(task_.Get(), &IRegisteredTask::put_Enabled, value);
}
std::int32_t TWinRegisteredTask::LastResult() const {
    return ReadValue<LONG, IRegisteredTask>(task_.Get(), &IRegisteredTask::get_LastTaskResult);
}
// A DATE counts days from 30 December 1899 with the time as the fraction: 2.5 is noon on 1 January
// 1900.
double TWinRegisteredTask::LastRunTime() const {
    return ReadValue<DATE, IRegisteredTask>(task_.Get(), &IRegisteredTask::get_LastRunTime);
}
double TWinRegisteredTask::NextRunTime() const {
    return ReadValue<DATE, IRegisteredTask>(task_.Get(), &IRegisteredTask::get_NextRunTime);
}
std::wstring TWinRegisteredTask::LastRunTimeAsString() const { return DateTimeToDisplayText(LastRunTime()); }
std::wstring TWinRegisteredTask::NextRunTimeAsString() const { return DateTimeToDisplayText(NextRunTime()); }
std::int32_t TWinRegisteredTask::NumberOfMissedRuns() const {
    return ReadValue<LONG, IRegisteredTask>(task_.Get(), &IRegisteredTask::get_NumberOfMissedRuns);
}

// Gives the path without enclosing quotes, and with doubled quotes inside them made single. A path
// that is not quoted at both ends comes back unchanged.
std::wstring TWinRegisteredTask::Path() const {
    std::wstring path = ReadText<IRegisteredTask>(task_.Get(), &IRegisteredTask::get_Path);
    if (path.size() < 2 || path.front() != L'"' || path.back() != L'"') return path;
    std::wstring inner;
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        inner += path[i];
        // The second quote of a pair is skipped, so "a""b" in its outer quotes becomes a"b. The
        // bound keeps the closing quote from being taken as half of a pair.
        if (path[i] == L'"' && i + 2 < path.size() && path[i + 1] == L'"') ++i;
    }
    return inner;
}

TWinTaskStatus TWinRegisteredTask::Status() const {
    switch (ReadValue<TASK_STATE, IRegisteredTask>(task_.Get(), &IRegisteredTask::get_State)) {
    case TASK_STATE_DISABLED: return TWinTaskStatus::tsDisabled;
    case TASK_STATE_QUEUED: return TWinTaskStatus::tsQueued;
    case TASK_STATE_READY: return TWinTaskStatus::tsReady;
    case TASK_STATE_RUNNING: return TWinTaskStatus::tsRunning;
    default: return TWinTaskStatus::tsUnknown;
    }
}
// The leading :: is needed, as the member of the same name hides the free function.
std::wstring TWinRegisteredTask::StatusAsString() const { return ::StatusAsString(Status()); }
std::wstring TWinRegisteredTask::Xml() const { return ReadText<IRegisteredTask>(task_.Get(), &IRegisteredTask::get_Xml); }

// TWinTaskSubFolder

std::wstring TWinTaskSubFolder::Name() const { return ReadText<ITaskFolder>(folder_.Get(), &ITaskFolder::get_Name); }
std::wstring TWinTaskSubFolder::Path() const { return ReadText<ITaskFolder>(folder_.Get(), &ITaskFolder::get_Path); }

// TWinTaskFolder

void TWinTaskFolder::ClearError() {
    errorMessage_.clear();
    errorCode_ = 0;
}

void TWinTaskFolder::KeepError(HRESULT code) { KeepError(code, rtl::OleErrorMessage(code)); }

void TWinTaskFolder::KeepError(HRESULT code, const std::wstring& message) {
    errorCode_ = static_cast<std::uint32_t>(code);
    errorMessage_ = message;
}

// Reads tasks first, then sub-folders. If the task collection cannot be fetched, the old lists
// stay as they were; a later failure can leave them partly filled. S_OK does not mean that every
// task was read: when one was passed over, its error stays in errorCode_.
HRESULT TWinTaskFolder::Refresh() {
    // Flag 0 leaves hidden tasks out of the collection.
    HRESULT hr = folder_->GetTasks(0, taskCollection_.Put());
    if (FAILED(hr)) {
        KeepError(hr);
        return hr;
    }
    // From here on, pointers obtained earlier from GetTask are invalid.
    tasks_.clear();
    LONG count = 0;
    if (FAILED(hr = taskCollection_->get_Count(&count))) {
        KeepError(hr);
        return hr;
    }
    bool skipped = false;
    // The scheduler's collections count from 1, the lists here from 0.
    for (LONG i = 1; i <= count; ++i) {
        // One unreadable task (a corrupt file, a task of another program) must not hide the rest.
        try {
            w32::ComPtr<IRegisteredTask> item;
            rtl::OleCheck(taskCollection_->get_Item(w32::Variant::FromInt(i).Get(), item.Put()));
            auto task = std::make_unique<TWinRegisteredTask>(std::move(item));
            // The index is the position in tasks_, not in the collection. If the second of three
            // tasks cannot be read, the third gets index 1, and GetTask(1) finds it.
            task->SetTaskIndex(static_cast<int>(tasks_.size()));
            tasks_.push_back(std::move(task));
        } catch (const rtl::EOleError& e) {
            KeepError(e.ErrorCode(), e.Message());
            skipped = true;
        }
    }
    if (FAILED(hr = folder_->GetFolders(0, folderCollection_.Put()))) {
        KeepError(hr);
        return hr;
    }
    folders_.clear();
    if (FAILED(hr = folderCollection_->get_Count(&count))) {
        KeepError(hr);
        return hr;
    }
    for (LONG i = 1; i <= count; ++i) {
        w32::ComPtr<ITaskFolder> item;
        // Unlike a task, a sub-folder that cannot be fetched ends the read, and the ones before it
        // stay in the list.
        if (FAILED(hr = folderCollection_->get_Item(w32::Variant::FromInt(i).Get(), item.Put()))) {
            KeepError(hr);
            return hr;
        }
        folders_.push_back(std::make_unique<TWinTaskSubFolder>(std::move(item)));
    }
    // With a task passed over, the code kept in the loop has to survive the successful folder
    // read.
    if (!skipped) errorCode_ = 0;
    return S_OK;
}

// Compares without case and gives the position in the list as last read, or -1. A task registered
// since then by another program is not found until the next Refresh.
int TWinTaskFolder::IndexOfTask(const std::wstring& name) const {
    for (size_t i = 0; i < tasks_.size(); ++i)
        if (rtl::AnsiSameText(tasks_[i]->TaskName(), name)) return static_cast<int>(i);
    return -1;
}

int TWinTaskFolder::IndexOfFolder(const std::wstring& name) const {
    for (size_t i = 0; i < folders_.size(); ++i) {
        // The name is asked of the COM object on every pass, and that can fail; such a folder is
        // passed over so that those behind it can still be found.
        try {
            if (rtl::AnsiSameText(folders_[i]->Name(), name)) return static_cast<int>(i);
        } catch (const rtl::EOleError&) {
        }
    }
    return -1;
}

// Registers the definition under the name, replacing a task that already has it, and returns its
// index in the list read afterwards. -1 covers a refused name, a scheduler error and a failed
// re-read alike, so in the last case the task exists in spite of it. Judge success by the index: a
// successful call can still leave the error of another, unreadable task.
std::int32_t TWinTaskFolder::RegisterTask(const std::wstring& name, const TWinTask& task, const std::wstring& user,
                                          const std::wstring& password) {
    ClearError();
    if (!ValidTaskName(name)) {
        KeepError(HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
                  FormatText(_(L"The task name \"%s\" is not allowed: it must not be empty nor contain any of "
                             L"\\ / : * ? \" < > |"),
                           {name}));
        return -1;
    }
    std::wstring account = user;
    std::wstring secret = password;
    try {
        // A token logon uses the session of the logged-on user and takes neither account nor
        // password; a service logon names an account but has no password. Values the caller passed
        // in for these are dropped.
        const TLogonType logon = task.LogonType();
        if (logon == TLogonType::ltToken) {
            account.clear();
            secret.clear();
        } else if (logon == TLogonType::ltService) {
            secret.clear();
        }
        w32::Bstr path(name);
        w32::Variant userText = w32::Variant::FromString(account);
        SecretBstr passwordText(secret);
        // This must follow the line above, which copies the text: wiped earlier, the scheduler
        // would get zeros for a password. The copy in passwordText is wiped when the block is
        // left, also by an exception.
        SecureZeroMemory(secret.data(), secret.size() * sizeof(wchar_t));
        w32::Variant sddl = w32::Variant::FromString(L"");
        w32::ComPtr<IRegisteredTask> registered;
        rtl::OleCheck(folder_->RegisterTaskDefinition(path.Get(), task.Definition(), kCreateOrUpdate, userText.Get(),
                                                      passwordText.Get(), static_cast<TASK_LOGON_TYPE>(logon), sddl.Get(),
                                                      registered.Put()));
    } catch (const rtl::EOleError& e) {
        KeepError(e.ErrorCode(), e.Message());
        return -1;
    }
    // The list still shows the state before the registration, so it has to be read again before
    // the name can be looked up.
    if (FAILED(Refresh())) return -1;
    return IndexOfTask(name);
}

// True means that the task is gone and the list was read again. False can also come from the
// re-read alone, after the deletion itself went through.
bool TWinTaskFolder::DeleteTask(const std::wstring& name) {
    ClearError();
    w32::Bstr text(name);
    if (HRESULT hr = folder_->DeleteTask(text.Get(), 0); FAILED(hr)) {
        KeepError(hr);
        return false;
    }
    return SUCCEEDED(Refresh());
}

std::int32_t TWinTaskFolder::CreateFolder(const std::wstring& name) {
    ClearError();
    w32::Bstr text(name);
    w32::ComPtr<ITaskFolder> created;
    if (HRESULT hr = folder_->CreateFolder(text.Get(), w32::Variant::FromString(L"").Get(), created.Put()); FAILED(hr)) {
        KeepError(hr);
        return -1;
    }
    // The new folder gets its index from this read; if it fails, the result is -1 although the
    // folder was created.
    if (FAILED(Refresh())) return -1;
    return IndexOfFolder(name);
}

bool TWinTaskFolder::DeleteFolder(const std::wstring& name) {
    ClearError();
    w32::Bstr text(name);
    if (HRESULT hr = folder_->DeleteFolder(text.Get(), 0); FAILED(hr)) {
        KeepError(hr);
        return false;
    }
    return SUCCEEDED(Refresh());
}

TWinRegisteredTask* TWinTaskFolder::GetTask(int index) const {
    // Negative indexes are caught too, so the -1 of a failed IndexOfTask or RegisterTask ends in a
    // list index error here instead of a read outside the list.
    if (index < 0 || index >= TaskCount()) rtl::RaiseListIndexError(index);
    return tasks_[static_cast<size_t>(index)].get();
}

TWinTaskSubFolder* TWinTaskFolder::GetFolder(int index) const {
    if (index < 0 || index >= FolderCount()) rtl::RaiseListIndexError(index);
    return folders_[static_cast<size_t>(index)].get();
}

std::wstring TWinTaskFolder::FolderName() const {
    std::wstring name = ReadText<ITaskFolder>(folder_.Get(), &ITaskFolder::get_Name);
    // The scheduler calls its root folder "\"; callers get an empty name for it.
    return name == L"\\" ? L"" : name;
}

std::wstring TWinTaskFolder::FolderPath() const { return ReadText<ITaskFolder>(folder_.Get(), &ITaskFolder::get_Path); }

// TWinTaskScheduler

TWinTaskScheduler::TWinTaskScheduler() {
    const auto& platform = CurrentTaskSchedulerPlatform();
    result_ = platform.initializeSecurity();
    // CreateWinTaskScheduler has already set the security when it gets here, so "too late" is the
    // usual answer and counts as success.
    if (SUCCEEDED(result_) || result_ == kSecurityAlreadyInitialised) {
        HRESULT hr = platform.createService(service_.Put());
        // A success code without an object becomes E_POINTER, so a good result_ guarantees that
        // service_ is set.
        result_ = SUCCEEDED(hr) && service_ ? S_OK : (FAILED(hr) ? hr : E_POINTER);
    }
}

HRESULT TWinTaskScheduler::Init() {
    if (FAILED(result_)) return result_;
    w32::Variant none;
    // Four empty variants mean the local computer and the account of the current user. The service
    // answers no other request before it is connected.
    if (HRESULT hr = service_->Connect(none.Get(), none.Get(), none.Get(), none.Get()); FAILED(hr)) return hr;
    return Refresh();
}

// Opens the folder at path_ anew and reads it. The old folder goes first, with all tasks fetched
// from it, so after a failed GetFolder there is no folder at all rather than one from the previous
// path.
HRESULT TWinTaskScheduler::Refresh() {
    folder_.reset();
    if (!service_) return FAILED(result_) ? result_ : E_POINTER;
    w32::Bstr path(path_);
    w32::ComPtr<ITaskFolder> folder;
    if (HRESULT hr = service_->GetFolder(path.Get(), folder.Put()); FAILED(hr)) return hr;
    folder_ = std::make_unique<TWinTaskFolder>(std::move(folder));
    return folder_->Refresh();
}

void TWinTaskScheduler::SetPath(const std::wstring& path) {
    // The path is kept even if the folder cannot be opened, and the next Refresh tries it again.
    path_ = path;
    Refresh();
}

std::unique_ptr<TWinTask> TWinTaskScheduler::NewTask() {
    // OleCheck throws only on a failure code, hence E_POINTER when result_ holds none; without it
    // the null service would be used below.
    if (!service_) rtl::OleCheck(FAILED(result_) ? result_ : E_POINTER);
    w32::ComPtr<ITaskDefinition> definition;
    rtl::OleCheck(service_->NewTask(0, definition.Put()));
    auto task = std::make_unique<TWinTask>(std::move(definition));
    // The definition is only in memory at this point; it reaches the scheduler through
    // TWinTaskFolder::RegisterTask.
    task->Settings().SetCompatibility(GetOsCompatibility());
    return task;
}

bool TWinTaskScheduler::IsRunning() const { return CurrentTaskSchedulerPlatform().serviceState() == SERVICE_RUNNING; }

// Fills in the scheduler only on full success; on any failure the caller's pointer keeps what it
// held. The checks run from cheap to costly, and the two conditions a user can understand, an old
// Windows and a stopped service, get codes of their own before COM is touched.
HRESULT CreateWinTaskScheduler(std::unique_ptr<TWinTaskScheduler>& scheduler) {
    const auto& platform = CurrentTaskSchedulerPlatform();
    // The COM interfaces used here came with Windows Vista, version 6.0.
    if (platform.windowsMajorVersion() < 6) return kTaskSchedulerNotAvailable;
    if (platform.serviceState() != SERVICE_RUNNING) return kTaskServiceNotRunning;
    HRESULT hr = platform.initializeSecurity();
    if (FAILED(hr) && hr != kSecurityAlreadyInitialised) return hr;
    auto created = std::make_unique<TWinTaskScheduler>();
    // A scheduler that could not connect or open its folder is never handed out.
    hr = created->Init();
    if (FAILED(hr)) return hr;
    scheduler = std::move(created);
    return hr;
}
