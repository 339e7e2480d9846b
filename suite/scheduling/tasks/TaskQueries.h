#pragma once
// The programs' direct operations on the scheduled tasks they wrote: find the task of a profile
// or schedule, show its state, run it, delete it or one of its triggers, list the tasks that
// start a program, and turn a failed connection into a message. Task numbers count from 1 and
// refer to the registered tasks of the scheduler's open folder. The wizard form holds these.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/runtime/text/StringList.h"
#include "suite/scheduling/options/CvAction.h"
#include "suite/scheduling/service/WinTask.h"

class TTaskQueries {
public:
    // The dialogs these operations may show; the wizard sets them to the suite's error box and
    // its (UTF-16) password dialog.
    struct Dialogs {
        std::function<void(const std::wstring& message)> showError;
        // false when the user cancelled.
        std::function<bool(const std::wstring& title, const std::wstring& prompt, std::wstring& password)> askPassword;
    };

    explicit TTaskQueries(Dialogs dialogs) : dialogs_(std::move(dialogs)) {}

    // The program's scheduler; kept, never freed here.
    void InitTaskScheduler(TWinTaskScheduler* scheduler) { scheduler_ = scheduler; }
    bool IsAvailable() const { return scheduler_ != nullptr; }

    // The number of the first task whose UserData is the kind's entry, "-" and `userId`
    // (without case); 0 when there is none.
    int GetUserTask(TCvAction action, const std::wstring& userId) const;
    // "Status: ...", "Last run time: ...", "Next run time: ..." joined by CR LF; empty for a
    // number outside the folder.
    std::wstring GetStatus(int index) const;
    // Runs the task at once; scheduler errors raise rtl::EOleError.
    void RunTask(int index);
    // Deletes the task; a failure is shown with the folder's message.
    void DeleteTask(int index);
    // Removes trigger `triggerIndex` (from 0) of task `index` and registers the task again,
    // asking for the account's password unless it runs with the user's token. 1 registered,
    // 2 cancelled or failed, 4 a logon failure (the caller asks again).
    int DeleteTrigger(int index, int triggerIndex);
    // The names of the tasks that start `program` (as TWinTask::IndexOfApp matches it), with
    // their positions in the folder (from 0) as objects. Always 0.
    int GetActiveTasks(const std::wstring& program, rtl::StringList<int>& list) const;

private:
    TWinTaskFolder* Folder() const { return scheduler_ ? scheduler_->TaskFolder() : nullptr; }
    TWinRegisteredTask* Task(int index) const;

    Dialogs dialogs_;
    TWinTaskScheduler* scheduler_ = nullptr;
};

// The message for a failed CreateWinTaskScheduler.
std::wstring GetTaskSchedErrorMessage(std::int32_t errorCode);
