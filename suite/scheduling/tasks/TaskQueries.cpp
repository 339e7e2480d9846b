/*
 * Works on the tasks in the scheduler's open folder by number. Calls reach that folder through
 * Folder(), which gives null until InitTaskScheduler has been handed a scheduler, so without one
 * they do nothing or return their empty or failed result. GetUserTask produces the number that the
 * other operations turn back into a task through Task(). DeleteTrigger is the longest path: it
 * edits the definition in memory and then has to register it again for the change to reach the
 * scheduler.
 */
#include "suite/scheduling/tasks/TaskQueries.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/ClassErrors.h"
#include "platform/runtime/text/TextCase.h"
#include "suite/fileengine/ExtSysUtils.h"
#include "suite/scheduling/service/WinTaskText.h"

using wintask::FormatText;

// Turns a task number into a folder position: with 5 tasks, 1 to 5 are accepted and 3 reads
// Tasks(2). The 0 that GetUserTask returns for "not found" therefore gives null here.
TWinRegisteredTask* TTaskQueries::Task(int index) const {
    TWinTaskFolder* folder = Folder();
    if (!folder || index < 1 || index > folder->TaskCount()) return nullptr;
    return folder->Tasks(index - 1);
}

int TTaskQueries::GetUserTask(TCvAction action, const std::wstring& userId) const {
    TWinTaskFolder* folder = Folder();
    if (!folder) return 0;
    const std::wstring wanted = UserDataEntry(action) + L"-" + userId;
    // The try stands inside the loop so that one unreadable task is skipped and the search goes on
    // to the next.
    for (int i = 0; i < folder->TaskCount(); ++i) {
        try {
            if (rtl::AnsiSameText(folder->Tasks(i)->Definition().UserData(), wanted)) return i + 1;
        } catch (const rtl::EOleError&) {
            // A task whose data cannot be read is not this program's.
        }
    }
    return 0;
}

std::wstring TTaskQueries::GetStatus(int index) const {
    TWinRegisteredTask* task = Task(index);
    if (!task) return L"";
    return _(L"Status") + L": " + task->StatusAsString() + L"\r\n" + _(L"Last run time") + L": " +
           task->LastRunTimeAsString() + L"\r\n" + _(L"Next run time") + L": " + task->NextRunTimeAsString();
}

void TTaskQueries::RunTask(int index) {
    if (TWinRegisteredTask* task = Task(index)) task->Run();
}

void TTaskQueries::DeleteTask(int index) {
    TWinRegisteredTask* task = Task(index);
    if (!task) return;
    // Needs no null check, since Task() found its task through the same folder.
    TWinTaskFolder* folder = Folder();
    // The name is copied so that it does not depend on the task object while the folder deletes
    // it.
    if (!folder->DeleteTask(std::wstring(task->TaskName())) && dialogs_.showError)
        dialogs_.showError(folder->ErrorMessage());
}

int TTaskQueries::DeleteTrigger(int index, int triggerIndex) {
    TWinTaskFolder* folder = Folder();
    TWinRegisteredTask* task = Task(index);
    if (!folder || !task) return 2;
    auto showError = [&](const std::wstring& text) {
        if (dialogs_.showError) dialogs_.showError(text);
    };
    TWinTask& definition = task->Definition();
    if (!definition.DeleteTrigger(triggerIndex)) {
        // Triggers count from 0 here but from 1 in the message, so trigger 0 is reported as
        // schedule 1.
        showError(FormatText(_(L"Error deleting schedule %u"), {static_cast<unsigned>(triggerIndex + 1)}));
        return 2;
    }
    // Registering again frees `task`; keep what is needed afterwards.
    const std::wstring name = task->TaskName();
    std::wstring account, password;
    try {
        account = definition.UserId();
        // A task that runs with the user's token needs no password and is registered with an empty
        // one. From here on the trigger is already gone from the definition in memory, hence the
        // Refresh on each failing way out.
        if (definition.LogonType() != TLogonType::ltToken) {
            if (!dialogs_.askPassword ||
                !dialogs_.askPassword(name, _(L"To change this scheduled task requires a password!"), password)) {
                folder->Refresh();
                return 2;
            }
        }
    } catch (const rtl::EOleError& e) {
        showError(e.Message());
        folder->Refresh();
        return 2;
    }
    const std::int32_t registered = folder->RegisterTask(name, definition, account, password);
    SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
    if (registered >= 0) return 1;

    // Code and message are read before Refresh, which works on the same folder and might replace
    // them.
    const std::uint32_t code = folder->ErrorCode();
    const std::wstring message = folder->ErrorMessage();
    folder->Refresh();
    // The low word of an HRESULT made from a Win32 error is that error: 0x8007052E gives 0x052E,
    // which is 1326, so the result is 4 and the caller can ask again.
    const std::uint32_t win32 = code & 0xFFFF;
    if (win32 >= 1326 && win32 <= 1332) {
        showError(SystemErrorMessage(static_cast<std::int32_t>(code)) + L"\r\n" + _(L"Could not create or modify scheduled task!"));
        return 4;
    }
    showError(SystemErrorMessage(static_cast<std::int32_t>(code)) + L" - \"" + message + L"\"");
    return 2;
}

int TTaskQueries::GetActiveTasks(const std::wstring& program, rtl::StringList<int>& list) const {
    // Cleared before the folder is tested, so the caller never sees old entries when there is no
    // scheduler.
    list.Clear();
    TWinTaskFolder* folder = Folder();
    if (!folder) return 0;
    for (int i = 0; i < folder->TaskCount(); ++i) {
        TWinRegisteredTask* task = folder->Tasks(i);
        try {
            // The object is the position from 0; add 1 before passing it on as a task number.
            if (task->IndexOfApp(program) >= 0) list.Add(task->TaskName(), i);
        } catch (const rtl::EOleError&) {
        }
    }
    return 0;
}

std::wstring GetTaskSchedErrorMessage(std::int32_t errorCode) {
    // Compared as unsigned because this code has its top bit set and is negative as an int32.
    if (static_cast<std::uint32_t>(errorCode) == 0xA0001322u) return _(L"Windows Task Scheduler 2.0 is not available on Windows XP");
    return FormatText(_(L"Error on connecting to Windows Task Scheduler:") + L"\r\n%s", {SystemErrorMessage(errorCode)});
}
