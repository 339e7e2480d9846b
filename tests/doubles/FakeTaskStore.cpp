// The in-memory Task Scheduler kept in a file, so that a program started by a test and the test
// itself see the same tasks: loaded when a service connects, written after each change.
#include <windows.h>

#include <string>
#include <type_traits>

#include "platform/runtime/files/MemIniFile.h"
#include "tests/doubles/FakeTaskData.h"

namespace fake::detail {
namespace {

// Keeps the folder tree of the shared state, with its tasks, triggers and actions, in an ini file
// and rebuilds it from there. The Fields lists name the stored values, and passing them a Writer
// or a Reader decides the direction, so both sides use the same keys. SaveStoredState walks the
// tree through CollectFolders and numbers the tasks across all folders; LoadStoredState empties
// the root and lets EnsureFolder make the folders again. Both succeed without touching a file when
// StoreFolder returns an empty string.
constexpr const wchar_t* kStoreFile = L"\\tasks.ini";

// Every field of the task's records goes through one visitor, for writing and for reading.
template <typename V>
void Fields(TriggerData& t, V&& v) {
    // The keys are the file format. A field left out here is lost when another program loads the
    // tasks, and after a rename the values stored under the old key are no longer found.
    v(L"Type", t.type), v(L"Id", t.id), v(L"ExecutionTimeLimit", t.executionTimeLimit);
    v(L"StartBoundary", t.startBoundary), v(L"EndBoundary", t.endBoundary), v(L"Enabled", t.enabled);
    v(L"Interval", t.interval), v(L"Duration", t.duration), v(L"StopAtDurationEnd", t.stopAtDurationEnd);
    v(L"DaysInterval", t.daysInterval), v(L"WeeksInterval", t.weeksInterval), v(L"DaysOfWeek", t.daysOfWeek);
    v(L"WeeksOfMonth", t.weeksOfMonth), v(L"MonthsOfYear", t.monthsOfYear), v(L"DaysOfMonth", t.daysOfMonth);
    v(L"RunOnLastDayOfMonth", t.runOnLastDayOfMonth), v(L"RunOnLastWeekOfMonth", t.runOnLastWeekOfMonth);
    v(L"RandomDelay", t.randomDelay), v(L"Delay", t.delay), v(L"UserId", t.userId), v(L"Subscription", t.subscription);
}

template <typename V>
void Fields(ActionData& a, V&& v) {
    v(L"Type", a.type), v(L"Id", a.id), v(L"Path", a.path), v(L"Arguments", a.arguments);
    v(L"WorkingDirectory", a.workingDirectory);
}

// The definition and its settings share the task's section, so r.definition must be set before the
// call, for reading as well. Triggers and actions are left to the callers, which give them
// numbered prefixes.
template <typename V>
void Fields(RegisteredData& r, V&& v) {
    DefinitionData& d = *r.definition;
    SettingsData& s = d.settings;
    v(L"Name", r.name), v(L"Folder", r.folderPath), v(L"Enabled", r.enabled), v(L"State", r.state);
    v(L"LastRun", r.lastRun), v(L"NextRun", r.nextRun), v(L"LastResult", r.lastResult), v(L"MissedRuns", r.missedRuns);
    v(L"User", r.user), v(L"LogonType", r.logonType), v(L"Corrupt", r.corrupt), v(L"Runs", r.runs), v(L"Stops", r.stops);
    v(L"Description", d.description), v(L"Author", d.author), v(L"Version", d.version), v(L"Date", d.date);
    v(L"Documentation", d.documentation), v(L"Uri", d.uri), v(L"Source", d.source), v(L"PrincipalId", d.principalId);
    v(L"DisplayName", d.displayName), v(L"UserId", d.userId), v(L"GroupId", d.groupId);
    // Names that would repeat within the section are made longer: PrincipalLogonType stands beside
    // the task's LogonType, as SettingsEnabled does beside Enabled. With equal keys two fields
    // would share one stored value.
    v(L"PrincipalLogonType", d.logonType), v(L"RunLevel", d.runLevel), v(L"Data", d.data);
    v(L"AllowDemandStart", s.allowDemandStart), v(L"AllowHardTerminate", s.allowHardTerminate);
    v(L"DisallowOnBatteries", s.disallowOnBatteries), v(L"StopOnBatteries", s.stopOnBatteries);
    v(L"StartWhenAvailable", s.startWhenAvailable), v(L"RunOnlyIfNetwork", s.runOnlyIfNetwork);
    v(L"SettingsEnabled", s.enabled), v(L"Hidden", s.hidden), v(L"RunOnlyIfIdle", s.runOnlyIfIdle);
    v(L"WakeToRun", s.wakeToRun), v(L"RestartInterval", s.restartInterval);
    v(L"SettingsExecutionTimeLimit", s.executionTimeLimit), v(L"DeleteExpiredTaskAfter", s.deleteExpiredTaskAfter);
    v(L"RestartCount", s.restartCount), v(L"Priority", s.priority), v(L"MultipleInstances", s.multipleInstances);
    v(L"Compatibility", s.compatibility), v(L"IdleDuration", s.idleDuration), v(L"WaitTimeout", s.waitTimeout);
    v(L"StopOnIdleEnd", s.stopOnIdleEnd), v(L"RestartOnIdle", s.restartOnIdle);
}

// The type of the field picks the ini call. Integer and enum fields match the template better than
// a conversion to bool or double, so they are stored as 32-bit integers.
struct Writer {
    rtl::MemIniFile& ini;
    // The prefix tells records in one section apart: the type of the second trigger has the key
    // Trigger1.Type, while the task's own keys have an empty prefix.
    std::wstring section, prefix;
    void operator()(const wchar_t* key, const std::wstring& value) const { ini.WriteString(section, prefix + key, value); }
    void operator()(const wchar_t* key, bool value) const { ini.WriteBool(section, prefix + key, value); }
    void operator()(const wchar_t* key, double value) const { ini.WriteFloat(section, prefix + key, value); }
    template <typename T>
    void operator()(const wchar_t* key, T value) const {
        ini.WriteInteger(section, prefix + key, static_cast<std::int32_t>(value));
    }
};

// Its overloads have to stay paired with those of Writer. Each read passes the field's present
// value as the default, so a key absent from the file leaves what the record was constructed with.
struct Reader {
    const rtl::MemIniFile& ini;
    std::wstring section, prefix;
    void operator()(const wchar_t* key, std::wstring& value) const { value = ini.ReadString(section, prefix + key, value); }
    void operator()(const wchar_t* key, bool& value) const { value = ini.ReadBool(section, prefix + key, value); }
    void operator()(const wchar_t* key, double& value) const { value = ini.ReadFloat(section, prefix + key, value); }
    template <typename T>
    void operator()(const wchar_t* key, T& value) const {
        value = static_cast<T>(ini.ReadInteger(section, prefix + key, static_cast<std::int32_t>(value)));
    }
};

// Puts a folder before its subfolders, so the root comes first. The pointers are borrowed, so the
// tree must not change while the list is in use.
void CollectFolders(const FolderData& folder, std::vector<const FolderData*>& out) {
    out.push_back(&folder);
    for (const auto& child : folder.folders) CollectFolders(*child, out);
}

// Walks down from the root and creates each missing folder on the way. For \A\B it takes A from
// position 1 and B from position 3; for the root path or an empty one the loop does not run and
// the root is returned.
std::shared_ptr<FolderData> EnsureFolder(const std::wstring& path) {
    auto folder = GetState().root;
    std::size_t start = 1;
    while (start < path.size()) {
        std::size_t end = path.find(L'\\', start);
        std::wstring name = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        start = end == std::wstring::npos ? path.size() : end + 1;
        if (name.empty()) continue;
        std::shared_ptr<FolderData> next;
        for (auto& child : folder->folders)
            if (SameName(child->name, name)) next = child;
        if (!next) {
            next = std::make_shared<FolderData>();
            next->name = name;
            // The root's path is already a backslash, so it counts as empty here; otherwise a
            // first-level folder would start with two.
            next->path = (folder->path == L"\\" ? L"" : folder->path) + L"\\" + name;
            folder->folders.push_back(next);
        }
        folder = next;
    }
    return folder;
}

}  // namespace

std::wstring StoreFolder() {
    wchar_t value[MAX_PATH]{};
    DWORD length = GetEnvironmentVariableW(L"SUITE_TASK_SCHEDULER", value, MAX_PATH);
    // An unset variable gives length 0. For a value that does not fit, Windows returns the size it
    // needs, which is above MAX_PATH, and the buffer must not be used.
    std::wstring text = length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
    return text == L"memory" ? std::wstring() : text;
}

HRESULT LoadStoredState() try {
    const std::wstring folder = StoreFolder();
    if (folder.empty()) return S_OK;
    rtl::MemIniFile ini(folder + kStoreFile);
    // The root object itself stays, while everything below it is built anew. An object that still
    // holds an old task record is cut off from the state after this.
    GetState().root->folders.clear();
    GetState().root->tasks.clear();
    // Folders are stored on their own so that empty ones survive too. The root is in the list as
    // well, and EnsureFolder returns it without adding anything.
    for (int i = 0, n = ini.ReadInteger(L"Folders", L"Count", 0); i < n; ++i)
        EnsureFolder(ini.ReadString(L"Folders", L"Folder" + std::to_wstring(i), L"\\"));
    for (int i = 0, n = ini.ReadInteger(L"Tasks", L"Count", 0); i < n; ++i) {
        const std::wstring section = L"Task" + std::to_wstring(i);
        auto task = std::make_shared<RegisteredData>();
        task->definition = std::make_shared<DefinitionData>();
        Fields(*task, Reader{ini, section, L""});
        for (int t = 0, m = ini.ReadInteger(section, L"TriggerCount", 0); t < m; ++t) {
            auto trigger = std::make_shared<TriggerData>();
            Fields(*trigger, Reader{ini, section, L"Trigger" + std::to_wstring(t) + L"."});
            task->definition->triggers.push_back(trigger);
        }
        for (int a = 0, m = ini.ReadInteger(section, L"ActionCount", 0); a < m; ++a) {
            auto action = std::make_shared<ActionData>();
            Fields(*action, Reader{ini, section, L"Action" + std::to_wstring(a) + L"."});
            task->definition->actions.push_back(action);
        }
        // The stored Folder value decides the place, not the folder the task was found in when
        // saving, so folderPath has to match the tree.
        EnsureFolder(task->folderPath)->tasks.push_back(task);
    }
    return S_OK;
} catch (const std::exception&) {
    return Error(HRESULT_FROM_WIN32(ERROR_READ_FAULT), L"The stored tasks cannot be read.");
}

HRESULT SaveStoredState() try {
    const std::wstring folder = StoreFolder();
    if (folder.empty()) return S_OK;
    rtl::MemIniFile ini(folder + kStoreFile);
    // Sections are numbered afresh on each save, so without this a removed task or trigger would
    // leave its old keys behind.
    ini.Clear();
    ini.SetEncoding(rtl::TextEncoding::Utf16LE);
    std::vector<const FolderData*> folders;
    CollectFolders(*GetState().root, folders);
    // Runs on across folders: two tasks in the first folder and one in the second become Task0 to
    // Task2, and the count written after the loops is 3.
    int taskCount = 0;
    ini.WriteInteger(L"Folders", L"Count", static_cast<std::int32_t>(folders.size()));
    for (std::size_t i = 0; i < folders.size(); ++i) {
        ini.WriteString(L"Folders", L"Folder" + std::to_wstring(i), folders[i]->path);
        for (const auto& task : folders[i]->tasks) {
            const std::wstring section = L"Task" + std::to_wstring(taskCount++);
            Fields(*task, Writer{ini, section, L""});
            auto& triggers = task->definition->triggers;
            ini.WriteInteger(section, L"TriggerCount", static_cast<std::int32_t>(triggers.size()));
            for (std::size_t t = 0; t < triggers.size(); ++t)
                Fields(*triggers[t], Writer{ini, section, L"Trigger" + std::to_wstring(t) + L"."});
            auto& actions = task->definition->actions;
            ini.WriteInteger(section, L"ActionCount", static_cast<std::int32_t>(actions.size()));
            for (std::size_t a = 0; a < actions.size(); ++a)
                Fields(*actions[a], Writer{ini, section, L"Action" + std::to_wstring(a) + L"."});
        }
    }
    ini.WriteInteger(L"Tasks", L"Count", taskCount);
    ini.UpdateFile();
    return S_OK;
} catch (const std::exception&) {
    return Error(HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), L"The tasks cannot be stored.");
}

}  // namespace fake::detail
