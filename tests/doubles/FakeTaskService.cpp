// The service, folders and registered tasks of the double, and its test controls.
#include "tests/doubles/FakeTaskScheduler.h"

#include <algorithm>
#include <cwctype>

#include "tests/doubles/FakeTaskData.h"

namespace fake::detail {
namespace {

// Win32 errors in the HRESULT form in which COM returns them: ERROR_FILE_NOT_FOUND is 2 and
// becomes 0x80070002.
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
constexpr HRESULT kExists = HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
constexpr HRESULT kInvalidName = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
constexpr HRESULT kNotEmpty = HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY);
constexpr HRESULT kLogonFailure = HRESULT_FROM_WIN32(ERROR_LOGON_FAILURE);
constexpr HRESULT kNoneMapped = HRESULT_FROM_WIN32(ERROR_NONE_MAPPED);
constexpr HRESULT kNotConnected = HRESULT_FROM_WIN32(ERROR_ONLY_IF_CONNECTED);
constexpr HRESULT kMissingNode = static_cast<HRESULT>(0x80041319);
// The definition object returns the same code from put_XmlText, written there as a literal; the
// two have to stay equal.
constexpr HRESULT kMalformedXml = static_cast<HRESULT>(0x8004131A);

// The root's path already is a backslash, so it is dropped before joining: "\" and "A" give "\A",
// and "\A" and "B" give "\A\B". RegisteredData::Path() applies the same rule, and the two must
// agree for paths to match.
std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    return (folder == L"\\" ? L"" : folder) + L"\\" + name;
}

// Empty parts are skipped, so "\A\\B\" gives A and B, while "\" and an empty path give no parts.
// The result no longer tells whether the path began at the root; callers look at the first
// character for that.
std::vector<std::wstring> SplitPath(const std::wstring& path) {
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : path) {
        if (c == L'\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Characters the real service refuses in task and folder names.
bool ValidName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    // The backslash is not in this list because SplitPath has already used it up as the separator
    // before a name gets here.
    return name.find_first_of(L"<>:\"/|?*") == std::wstring::npos &&
           std::none_of(name.begin(), name.end(), [](wchar_t c) { return c < 32; });
}

// Looks at direct children only and ignores case, so "Suite" and "suite" name the same folder.
std::shared_ptr<FolderData> ChildFolder(const FolderData& folder, const std::wstring& name) {
    for (auto& f : folder.folders)
        if (SameName(f->name, name)) return f;
    return nullptr;
}

// A leading backslash starts at the root, anything else at the given folder. With no parts the
// starting point itself is the answer: an empty path gives start, and "\" gives the root. The
// first missing part ends the walk with null, and nothing is created on the way.
std::shared_ptr<FolderData> Resolve(std::shared_ptr<FolderData> start, const std::wstring& path) {
    auto folder = !path.empty() && path[0] == L'\\' ? GetState().root : start;
    for (auto& part : SplitPath(path)) {
        folder = ChildFolder(*folder, part);
        if (!folder) return nullptr;
    }
    return folder;
}

// Ignores case like the folder lookup. Registration uses it to detect an existing task, so two
// names that differ only in case cannot be registered side by side.
std::shared_ptr<RegisteredData> FindTask(const FolderData& folder, const std::wstring& name) {
    for (auto& t : folder.tasks)
        if (SameName(t->name, name)) return t;
    return nullptr;
}

std::wstring VariantText(const VARIANT& v) {
    // Only a plain string variant carries text. An omitted argument, usually VT_EMPTY or VT_NULL,
    // ends up as empty text, which CheckAccount treats as no user given.
    if (v.vt == VT_BSTR) return TextOf(v.bstrVal);
    return L"";
}

std::wstring CurrentUser() {
    // Zero-filled so that a failed GetUserNameW leaves an empty name instead of random characters.
    wchar_t name[256]{};
    DWORD size = 256;
    GetUserNameW(name, &size);
    return name;
}

bool IsServiceAccount(const std::wstring& user) {
    std::wstring u = Lower(user);
    const std::wstring prefix = L"nt authority\\";
    // Searching backwards from position 0 can match only at the start. "NT AUTHORITY\SYSTEM" is
    // lowered, loses the prefix and matches as "system"; the bare name is accepted too.
    if (u.rfind(prefix, 0) == 0) u = u.substr(prefix.size());
    return u == L"system" || u == L"local service" || u == L"network service" || u == L"localsystem";
}

// A handle to a registered task, sharing its data with the folder. Several handles to one task see
// each other's changes, and one that is still held after DeleteTask goes on reading the removed
// task's data.
class FakeRegisteredTask : public DispatchObject<IRegisteredTask> {
public:
    explicit FakeRegisteredTask(std::shared_ptr<RegisteredData> d) : d_(std::move(d)) {}
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* v) override { return PutText(d_->name, v); }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR* v) override { return PutText(d_->Path(), v); }
    HRESULT STDMETHODCALLTYPE get_State(TASK_STATE* v) override {
        // The disabled state is derived and not stored, so the stored state shows again once the
        // task is enabled.
        return PutValue(d_->enabled ? d_->state : TASK_STATE_DISABLED, v);
    }
    HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* v) override { return PutBool(d_->enabled, v); }
    HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL v) override {
        d_->enabled = v != VARIANT_FALSE;
        // The flag exists twice, on the task and in its definition. Both are set so that a
        // definition read afterwards agrees with the task.
        d_->definition->settings.enabled = d_->enabled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Run(VARIANT, IRunningTask** task) override {
        // The result stays null even when the run succeeds, since running instances are not
        // modelled; callers must not use it.
        if (task) *task = nullptr;
        if (HRESULT hr = CheckFailure(L"Run"); FAILED(hr)) return hr;
        // Tested before the count and the state change, so a refused run leaves no trace in
        // either.
        if (!d_->enabled) return Error(static_cast<HRESULT>(0x80041326), L"The task is disabled.");
        ++d_->runs;
        // No program is started. The task counts as running from here until something else changes
        // the state.
        d_->state = TASK_STATE_RUNNING;
        SYSTEMTIME now;
        GetLocalTime(&now);
        // Task times are local times in the DATE format of OLE Automation, hence GetLocalTime and
        // the conversion.
        SystemTimeToVariantTime(&now, &d_->lastRun);
        return SaveStoredState();
    }
    HRESULT STDMETHODCALLTYPE RunEx(VARIANT, LONG, LONG, BSTR, IRunningTask**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInstances(LONG, IRunningTaskCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LastRunTime(DATE* v) override { return PutValue(d_->lastRun, v); }
    HRESULT STDMETHODCALLTYPE get_LastTaskResult(LONG* v) override { return PutValue(d_->lastResult, v); }
    HRESULT STDMETHODCALLTYPE get_NumberOfMissedRuns(LONG* v) override { return PutValue(d_->missedRuns, v); }
    HRESULT STDMETHODCALLTYPE get_NextRunTime(DATE* v) override { return PutValue(d_->nextRun, v); }
    HRESULT STDMETHODCALLTYPE get_Definition(ITaskDefinition** v) override {
        if (!v) return E_POINTER;
        *v = nullptr;
        if (d_->corrupt) return Error(kMalformedXml, L"The task XML is malformed.");
        *v = NewDefinitionObject(d_->definition->Clone());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Xml(BSTR* v) override {
        if (d_->corrupt) return Error(kMalformedXml, L"The task XML is malformed.");
        // The XML names a snapshot taken now, so a text read before an update still restores the
        // older definition.
        return PutText(DefinitionXml(d_->definition), v);
    }
    HRESULT STDMETHODCALLTYPE GetSecurityDescriptor(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSecurityDescriptor(BSTR, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stop(LONG) override {
        if (HRESULT hr = CheckFailure(L"Stop"); FAILED(hr)) return hr;
        ++d_->stops;
        if (d_->state == TASK_STATE_RUNNING) d_->state = TASK_STATE_READY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRunTimes(const LPSYSTEMTIME, const LPSYSTEMTIME, DWORD*, LPSYSTEMTIME*) override {
        return E_NOTIMPL;
    }

private:
    std::shared_ptr<RegisteredData> d_;
};

// A read-only list for both tasks and folders. The vector is copied when the collection is made,
// so tasks or folders added or deleted later do not show up and indexes stay stable while a caller
// loops. The elements are shared, so changes to a listed task are visible. Make turns an element
// into a new COM object with one reference.
template <typename Collection, typename Item, typename Data, typename Make>
class FakeCollection : public DispatchObject<Collection> {
public:
    FakeCollection(std::vector<std::shared_ptr<Data>> items, Make make) : items_(std::move(items)), make_(make) {}
    HRESULT STDMETHODCALLTYPE get_Count(LONG* v) override { return PutValue(items_.size(), v); }
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, Item** v) override {
        if (!v) return E_POINTER;
        *v = nullptr;
        // A string is taken as a name and never as a number: "1" looks for an item called 1. The
        // comparison ignores case.
        if (index.vt == VT_BSTR) {
            for (auto& item : items_)
                if (SameName(item->name, TextOf(index.bstrVal))) return Hand(make_(item), v);
            return kNotFound;
        }
        VARIANT number;
        VariantInit(&number);
        if (FAILED(VariantChangeType(&number, &index, 0, VT_I4))) return E_INVALIDARG;
        // Indexes start at 1. An empty variant converts to 0 and is refused here as well.
        if (number.lVal < 1 || number.lVal > static_cast<LONG>(items_.size())) return E_INVALIDARG;
        return Hand(make_(items_[number.lVal - 1]), v);
    }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }

private:
    std::vector<std::shared_ptr<Data>> items_;
    Make make_;
};

IRegisteredTask* MakeTask(const std::shared_ptr<RegisteredData>& d) { return new FakeRegisteredTask(d); }
// Declared ahead because the folder collection needs its type and FakeFolder calls it, while its
// body needs the complete FakeFolder.
ITaskFolder* MakeFolder(const std::shared_ptr<FolderData>& d);
using TaskCollection = FakeCollection<IRegisteredTaskCollection, IRegisteredTask, RegisteredData, decltype(&MakeTask)>;
using FolderCollection = FakeCollection<ITaskFolderCollection, ITaskFolder, FolderData, decltype(&MakeFolder)>;

// A handle to one folder of the shared tree. Lookups start at this folder unless a path begins
// with a backslash, and changes go directly into the FolderData that other handles to the same
// folder use.
class FakeFolder : public DispatchObject<ITaskFolder> {
public:
    explicit FakeFolder(std::shared_ptr<FolderData> d) : d_(std::move(d)) {}
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* v) override { return PutText(d_->name, v); }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR* v) override { return PutText(d_->path, v); }
    HRESULT STDMETHODCALLTYPE GetFolder(BSTR path, ITaskFolder** v) override {
        if (!v) return E_POINTER;
        *v = nullptr;
        if (HRESULT hr = CheckFailure(L"GetFolder"); FAILED(hr)) return hr;
        auto folder = Resolve(d_, TextOf(path));
        if (!folder) return Error(kNotFound, L"The system cannot find the file specified.");
        return Hand(MakeFolder(folder), v);
    }
    HRESULT STDMETHODCALLTYPE GetFolders(LONG, ITaskFolderCollection** v) override {
        if (!v) return E_POINTER;
        *v = nullptr;
        if (HRESULT hr = CheckFailure(L"GetFolders"); FAILED(hr)) return hr;
        // The collection gets a copy of the child list, covering one level only; a caller walks
        // deeper by asking each child.
        return Hand(new FolderCollection(d_->folders, &MakeFolder), v);
    }
    HRESULT STDMETHODCALLTYPE CreateFolder(BSTR name, VARIANT, ITaskFolder** v) override {
        if (v) *v = nullptr;
        if (HRESULT hr = CheckFailure(L"CreateFolder"); FAILED(hr)) return hr;
        auto parts = SplitPath(TextOf(name));
        if (parts.empty()) return Error(kInvalidName, L"The filename, directory name, or volume label syntax is incorrect.");
        // The parts no longer show whether the path was absolute, so the text is examined again.
        // "\A\B" starts at the root, "A\B" at this folder.
        auto folder = !TextOf(name).empty() && name[0] == L'\\' ? GetState().root : d_;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!ValidName(parts[i]))
                return Error(kInvalidName, L"The filename, directory name, or volume label syntax is incorrect.");
            auto next = ChildFolder(*folder, parts[i]);
            // Missing folders along the path are created and existing ones are passed through.
            // Only an existing last part is an error: with A present, "A\B" adds B, and a repeated
            // call fails.
            if (!next) {
                next = std::make_shared<FolderData>();
                next->name = parts[i];
                next->path = Join(folder->path, parts[i]);
                folder->folders.push_back(next);
            } else if (i + 1 == parts.size()) {
                return Error(kExists, L"Cannot create a file when that file already exists.");
            }
            folder = next;
        }
        if (HRESULT hr = SaveStoredState(); FAILED(hr)) return hr;
        // The folder object is optional; without v the folder is still created and stored.
        return v ? Hand(MakeFolder(folder), v) : S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeleteFolder(BSTR name, LONG) override {
        if (HRESULT hr = CheckFailure(L"DeleteFolder"); FAILED(hr)) return hr;
        auto folder = Resolve(d_, TextOf(name));
        // The root has no parent to be removed from, so it is answered like a folder that does not
        // exist.
        if (!folder || folder == GetState().root) return Error(kNotFound, L"The system cannot find the file specified.");
        if (!folder->tasks.empty() || !folder->folders.empty()) return Error(kNotEmpty, L"The directory is not empty.");
        // Cuts the last part off the path: "\A\B" gives "\A". For "\A" the cut leaves an empty
        // path, which resolves to the starting point, the root.
        auto parent = Resolve(GetState().root, folder->path.substr(0, folder->path.rfind(L'\\')));
        auto& list = parent->folders;
        list.erase(std::remove(list.begin(), list.end(), folder), list.end());
        return SaveStoredState();
    }
    HRESULT STDMETHODCALLTYPE GetTask(BSTR path, IRegisteredTask** v) override {
        if (!v) return E_POINTER;
        *v = nullptr;
        std::wstring p = TextOf(path);
        size_t cut = p.rfind(L'\\');
        // The part before the last backslash names the folder and the rest the task, so "Sub\T"
        // looks for T in Sub. A path without a backslash means a task in this folder.
        auto folder = cut == std::wstring::npos ? d_ : Resolve(d_, p.substr(0, cut));
        auto task = folder ? FindTask(*folder, cut == std::wstring::npos ? p : p.substr(cut + 1)) : nullptr;
        if (!task) return Error(kNotFound, L"The system cannot find the file specified.");
        return Hand(MakeTask(task), v);
    }
    HRESULT STDMETHODCALLTYPE GetTasks(LONG flags, IRegisteredTaskCollection** v) override {
        if (!v) return E_POINTER;
        *v = nullptr;
        if (HRESULT hr = CheckFailure(L"GetTasks"); FAILED(hr)) return hr;
        std::vector<std::shared_ptr<RegisteredData>> listed;
        // Hidden tasks are left out unless the caller asks for them with TASK_ENUM_HIDDEN. The
        // hidden flag comes from the registered definition, so it changes when the task is
        // registered again.
        for (auto& t : d_->tasks)
            if ((flags & TASK_ENUM_HIDDEN) || !t->definition->settings.hidden) listed.push_back(t);
        return Hand(new TaskCollection(listed, &MakeTask), v);
    }
    HRESULT STDMETHODCALLTYPE DeleteTask(BSTR name, LONG) override {
        if (HRESULT hr = CheckFailure(L"DeleteTask"); FAILED(hr)) return hr;
        // The local pointer keeps the task alive while it is taken out of the list.
        auto task = FindTask(*d_, TextOf(name));
        if (!task) return Error(kNotFound, L"The system cannot find the file specified.");
        d_->tasks.erase(std::remove(d_->tasks.begin(), d_->tasks.end(), task), d_->tasks.end());
        return SaveStoredState();
    }
    HRESULT STDMETHODCALLTYPE RegisterTask(BSTR path, BSTR xml, LONG flags, VARIANT user, VARIANT password,
                                           TASK_LOGON_TYPE logon, VARIANT sddl, IRegisteredTask** task) override {
        auto data = DefinitionFromXml(TextOf(xml));
        if (!data) return Error(kMalformedXml, L"The task XML is malformed.");
        // Wraps a clone in a temporary definition object so that XML and object registration share
        // one set of rules. The clone keeps the snapshot unchanged for further use of the same
        // text, and the Release below gives back the reference this object starts with.
        ITaskDefinition* definition = NewDefinitionObject(data->Clone());
        HRESULT hr = RegisterTaskDefinition(path, definition, flags, user, password, logon, sddl, task);
        definition->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE RegisterTaskDefinition(BSTR path, ITaskDefinition* definition, LONG flags, VARIANT user,
                                                     VARIANT password, TASK_LOGON_TYPE logon, VARIANT,
                                                     IRegisteredTask** task) override;
    HRESULT STDMETHODCALLTYPE GetSecurityDescriptor(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSecurityDescriptor(BSTR, LONG) override { return E_NOTIMPL; }

private:
    std::shared_ptr<FolderData> d_;
};

ITaskFolder* MakeFolder(const std::shared_ptr<FolderData>& d) { return new FakeFolder(d); }

// The account rules of the real service for each logon type.
HRESULT CheckAccount(TASK_LOGON_TYPE logon, std::wstring& user, const std::wstring& password) {
    auto& accounts = GetState().accounts;
    switch (logon) {
    case TASK_LOGON_PASSWORD:
    case TASK_LOGON_INTERACTIVE_TOKEN_OR_PASSWORD: {
        // user is both input and output: the interactive token case below fills it in. The two
        // logon types here need a known account and its password. An empty user is told apart from
        // an unknown one, and an unknown one from a wrong password, because each has its own error
        // code.
        if (user.empty()) return Error(E_INVALIDARG, L"The parameter is incorrect.");
        // Account keys are stored in lower case, so the lookup has to lower the name too. The
        // password is compared exactly.
        auto found = accounts.find(Lower(user));
        if (found == accounts.end()) return Error(kNoneMapped, L"No mapping between account names and security IDs was done.");
        if (found->second != password) return Error(kLogonFailure, L"The user name or password is incorrect.");
        return S_OK;
    }
    case TASK_LOGON_S4U:
        if (user.empty()) return Error(E_INVALIDARG, L"The parameter is incorrect.");
        // S4U runs without a stored password, so the account only has to exist and a given
        // password is not looked at.
        if (!accounts.count(Lower(user))) return Error(kNoneMapped, L"No mapping between account names and security IDs was done.");
        return S_OK;
    case TASK_LOGON_INTERACTIVE_TOKEN:
        // The caller's text is replaced, so the task is stored under the current user's name
        // instead of an empty one.
        if (user.empty()) user = CurrentUser();
        return S_OK;
    case TASK_LOGON_SERVICE_ACCOUNT:
        if (!IsServiceAccount(user)) return Error(kNoneMapped, L"No mapping between account names and security IDs was done.");
        return S_OK;
    case TASK_LOGON_NONE:
    case TASK_LOGON_GROUP:
        // The user text is accepted unchecked for these types and stored as given.
        return S_OK;
    default:
        return Error(E_INVALIDARG, L"The parameter is incorrect.");
    }
}

HRESULT FakeFolder::RegisterTaskDefinition(BSTR path, ITaskDefinition* definition, LONG flags, VARIANT user,
                                           VARIANT password, TASK_LOGON_TYPE logon, VARIANT, IRegisteredTask** task) {
    if (task) *task = nullptr;
    if (HRESULT hr = CheckFailure(L"RegisterTaskDefinition"); FAILED(hr)) return hr;
    // Registration needs the data behind the interface, so a null definition or one from another
    // implementation is refused.
    auto data = DataOf(definition);
    if (!data) return E_INVALIDARG;
    if (data->actions.empty()) return Error(kMissingNode, L"The task XML is missing a required element or attribute.");

    // A path with backslashes registers in (and creates) the folders it names, as Windows does.
    auto parts = SplitPath(TextOf(path));
    if (parts.empty()) return Error(kInvalidName, L"The filename, directory name, or volume label syntax is incorrect.");
    for (auto& part : parts)
        if (!ValidName(part)) return Error(kInvalidName, L"The filename, directory name, or volume label syntax is incorrect.");
    // A modifiable copy, because CheckAccount may replace an empty user. What is left in it
    // afterwards is the account stored with the task.
    std::wstring account = VariantText(user);
    if (HRESULT hr = CheckAccount(logon, account, VariantText(password)); FAILED(hr)) return hr;

    // Reading the first character is valid because a path that gave at least one part is not
    // empty.
    auto folder = TextOf(path)[0] == L'\\' ? GetState().root : d_;
    // Stops before the last part, which is the task's name. "\A\B\T" walks through A and B, and a
    // plain "T" does not enter the loop.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto next = ChildFolder(*folder, parts[i]);
        if (!next) {
            next = std::make_shared<FolderData>();
            next->name = parts[i];
            next->path = Join(folder->path, parts[i]);
            folder->folders.push_back(next);
        }
        folder = next;
    }
    const std::wstring& name = parts.back();
    auto existing = FindTask(*folder, name);
    // The flags say which cases the caller allows. TASK_CREATE_OR_UPDATE contains both bits and
    // passes both tests; TASK_CREATE alone fails on an existing task, TASK_UPDATE alone on a
    // missing one.
    if (existing && !(flags & TASK_UPDATE)) return Error(kExists, L"Cannot create a file when that file already exists.");
    if (!existing && !(flags & TASK_CREATE)) return Error(kNotFound, L"The system cannot find the file specified.");
    if (flags & TASK_VALIDATE_ONLY) return S_OK;

    // An update reuses the existing record, so run counts, last run time and result survive, and
    // task objects handed out earlier see the new definition.
    auto registered = existing ? existing : std::make_shared<RegisteredData>();
    // An update keeps the first spelling: registering "backup" over "Backup" leaves the name
    // "Backup".
    registered->name = existing ? existing->name : name;
    registered->folderPath = folder->path;
    // A clone, so the caller can go on editing its definition without changing the registered
    // task. The two lines below then replace the principal's user and logon type with those of
    // this call.
    registered->definition = data->Clone();
    registered->definition->userId = account;
    registered->definition->logonType = logon;
    registered->user = account;
    registered->logonType = logon;
    // A new registration supplies a readable definition, so the mark from CorruptTask no longer
    // applies.
    registered->corrupt = false;
    // Either source can disable the task: the TASK_DISABLE flag or a definition whose own settings
    // are disabled.
    registered->enabled = !(flags & TASK_DISABLE) && data->settings.enabled;
    // An updated task is already in the list; adding it again would list it twice.
    if (!existing) folder->tasks.push_back(registered);
    if (HRESULT hr = SaveStoredState(); FAILED(hr)) return hr;
    return task ? Hand(MakeTask(registered), task) : S_OK;
}

// The entry object. It holds only its own connection flag, while folders and tasks live in the
// shared state, so two services in one process see the same tasks. GetFolder and NewTask work only
// after a successful Connect.
class FakeService : public DispatchObject<ITaskService> {
public:
    HRESULT STDMETHODCALLTYPE GetFolder(BSTR path, ITaskFolder** v) override {
        if (!v) return E_POINTER;
        *v = nullptr;
        // Comes before the injected failure, so an unconnected service reports that first.
        if (!connected_) return kNotConnected;
        if (HRESULT hr = CheckFailure(L"GetFolder"); FAILED(hr)) return hr;
        auto folder = Resolve(GetState().root, TextOf(path));
        if (!folder) return Error(kNotFound, L"The system cannot find the file specified.");
        return Hand(MakeFolder(folder), v);
    }
    HRESULT STDMETHODCALLTYPE GetRunningTasks(LONG, IRunningTaskCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NewTask(DWORD, ITaskDefinition** v) override {
        if (!v) return E_POINTER;
        *v = nullptr;
        if (!connected_) return kNotConnected;
        if (HRESULT hr = CheckFailure(L"NewTask"); FAILED(hr)) return hr;
        *v = NewDefinitionObject(std::make_shared<DefinitionData>());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Connect(VARIANT, VARIANT, VARIANT, VARIANT) override {
        if (HRESULT hr = CheckFailure(L"Connect"); FAILED(hr)) return hr;
        // Brings in stored tasks before the service counts as connected. If either step fails the
        // flag is not set, so a new service stays unusable.
        if (HRESULT hr = LoadStoredState(); FAILED(hr)) return hr;
        connected_ = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Connected(VARIANT_BOOL* v) override { return PutBool(connected_, v); }
    HRESULT STDMETHODCALLTYPE get_TargetServer(BSTR* v) override { return PutText(L"LOCALHOST", v); }
    HRESULT STDMETHODCALLTYPE get_ConnectedUser(BSTR* v) override { return PutText(CurrentUser(), v); }
    HRESULT STDMETHODCALLTYPE get_ConnectedDomain(BSTR* v) override { return PutText(L"", v); }
    HRESULT STDMETHODCALLTYPE get_HighestVersion(DWORD* v) override { return PutValue(0x10004, v); }

private:
    bool connected_ = false;
};

}  // namespace

std::shared_ptr<RegisteredData> FindTaskByPath(const std::wstring& path) {
    const size_t cut = path.rfind(L'\\');
    // The added backslash makes the lookup start at the root in each case: "\A\T" becomes "\\A"
    // and T, and the doubled separator is dropped when the path is split. For "\T" only the
    // backslash remains, which is the root.
    auto folder = cut == std::wstring::npos ? GetState().root : Resolve(GetState().root, L"\\" + path.substr(0, cut));
    return folder ? FindTask(*folder, cut == std::wstring::npos ? path : path.substr(cut + 1)) : nullptr;
}

namespace {
State FreshState() {
    State state;
    // The root must exist from the start, since path lookups dereference it without a test. Its
    // path has to be a single backslash, the value Join and RegisteredData::Path() compare with.
    state.root = std::make_shared<FolderData>();
    state.root->name = L"\\";
    state.root->path = L"\\";
    return state;
}
}  // namespace

State& GetState() {
    // Created on first use, so code that runs during static initialisation can call this too.
    static State state = FreshState();
    return state;
}

// Assigns into the same object, so references from GetState() stay valid, but ones to its accounts
// or folders do not. COM objects handed out earlier keep their old data, which is no longer part
// of the new tree.
void ResetState() { GetState() = FreshState(); }

HRESULT Error(HRESULT hr, const std::wstring& description) {
    ICreateErrorInfo* create = nullptr;
    // If the error object cannot be created, the caller still gets hr, only without a new text.
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
        create->SetSource(const_cast<LPOLESTR>(L"Schedule.Service"));
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            // The thread keeps its own reference to the error info, so both local references are
            // released afterwards.
            SetErrorInfo(0, info);
            info->Release();
        }
        create->Release();
    }
    return hr;
}

HRESULT CheckFailure(const wchar_t* operation) {
    auto& failures = GetState().failures;
    auto found = failures.find(operation);
    // A configured failure is not used up by a call; the operation goes on failing until its entry
    // is removed.
    if (found == failures.end()) return S_OK;
    if (found->second.description.empty()) {
        // Clears the error info left by an earlier call on this thread; otherwise a caller would
        // pair this code with an unrelated older text.
        SetErrorInfo(0, nullptr);
        return found->second.hr;
    }
    return Error(found->second.hr, found->second.description);
}

std::wstring Lower(std::wstring text) {
    // Works character by character with the C locale in force. Account keys and lookups both need
    // this same function, or a stored account would not be found.
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool SameName(const std::wstring& a, const std::wstring& b) { return Lower(a) == Lower(b); }

}  // namespace fake::detail

namespace fake {

// The service starts unconnected and with one reference, which the caller has to release.
HRESULT CreateTaskService(ITaskService** service) {
    if (!service) return E_POINTER;
    *service = new detail::FakeService();
    return S_OK;
}

}  // namespace fake
