#pragma once
// The scheduled-task wizard: creates and edits the scheduled tasks through which the suite's
// programs run unattended. Up to three steps: the program page (task files and the backup
// program's options), the schedule (one trigger of the task) and the account page. The
// program creates the form once and hands it its scheduler object; every Execute starts anew.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/edits/CheckBoxes.h"
#include "suite/controls/edits/NumberEd.h"
#include "suite/scheduling/options/CvOptions.h"
#include "suite/scheduling/service/WinTask.h"
#include "suite/scheduling/wizard/AdvancedScheduleDlg.h"
#include "suite/scheduling/wizard/DateTimePicker.h"

// The task starter's group dialog, which the wizard shows before editing one of its tasks:
// title, caption of the name field, whether the lock option is offered, the groups (comma
// list), the task's name and command line (both changed on OK) and the OK button's caption.
using TGroupDialog = std::function<bool(const std::wstring& title, const std::wstring& caption, bool showLock,
                                        const std::wstring& configList, std::wstring& name, std::wstring& cmdLine,
                                        const std::wstring& prompt)>;

// Days of the week between the scheduler's mask (Sunday bit 0) and the check-combo's (Monday
// bit 0).
int DaysToMondayFirst(int days);
int DaysToSundayFirst(int days);

// A delay in seconds as value and unit (0 hours, 1 minutes, 2 seconds) with the unit's maximum.
struct TDelayDisplay {
    int unit = 2;
    int value = 30;
    int maximum = 599;
};
TDelayDisplay DelayDisplay(int seconds);

// `name` with every character a file name may not hold replaced by "_".
std::wstring ValidTaskName(const std::wstring& name);

// The running program's full file name.
std::wstring RunningProgramPath();

// 4 for a failed registration that the caller answers by running the wizard again (logon
// failures and invalid parameters), else 2.
int RegistrationFailureResult(std::uint32_t errorCode);

class TTaskScheduleDialog : public ui::Form {
public:
    TTaskScheduleDialog();
    ~TTaskScheduleDialog() override;

    // The program's scheduler (not owned); null when scheduling is unavailable.
    void InitTaskScheduler(TWinTaskScheduler* scheduler) { TaskSchedule = scheduler; }
    bool IsAvailable() const { return TaskSchedule != nullptr; }
    void SetGroupDialog(TGroupDialog dialog) { groupDialog_ = std::move(dialog); }

    // Results: 1 registered, 2 cancelled, refused or failed, 4 a logon or parameter error (run
    // the wizard again), 6 the picker ended without a task or after a deletion, 7 no task of
    // this program (paStarter). Task and trigger numbers count from 0.
    int Execute(int index, int trgIndex, TCvAction action, const std::wstring& path, const std::wstring& task,
                const std::wstring& options, int& taskNr, int& trgNr, bool retry);
    int Execute(int index, TCvAction action, const std::wstring& path, const std::wstring& task,
                const std::wstring& options, int& taskNr, int& trgNr, bool retry);
    int Execute(int index, TCvAction action, const std::wstring& path, const std::wstring& task,
                const std::wstring& options, bool retry);

    TWinTaskScheduler* TaskSchedule = nullptr;
    TCvAction CvAction = TCvAction::paBackup;
    std::wstring FPath, FTasks, ActionText, wut;
    TAdvancedSettings AdvSet;
    int ActErr = 0;
    bool ShowProgPage = true;

    ui::ImageList imlGlyphs{24};
    ui::Label laJobName;
    ui::Edit edJobName;
    ui::Panel tsProgram, tsSchedule;
    TNxButton btnCancel, btnNext, btnBack;

    // Program page.
    ui::Label laTasks, laPrompt, laWait, laSeconds, laPriority, laLog, laIniFile, laUserOptions, laOptions, laWorkDir;
    ui::Edit edTasks, edIniFile, edUserOptions, edOptions, edWorkDir;
    TNxButton btnEditTaskList, btWorkDir, bbErrorAction;
    ui::CheckBox cbHide, cbParallel;
    ui::ComboBox cbxPrompt, cbxPriority, cbLog;
    TRangeEdit reWait;
    TNumUpDown udWait;
    ui::RadioGroup rgEnd;

    // Schedule page.
    ui::RadioGroup rgCycle;
    ui::CheckBox cbEnabled;
    ui::Label laTrigger;
    std::array<ui::Panel, 6> pcSteps;  // tsDaily, tsWeekly, tsMonthly, tsOneTime, tsEvent, tsUser
    std::array<ui::Label, 5> laHeading;  // the bold headings; [4] is laEvent
    std::array<TDateTimePicker, 5> dpStart, tpStart;  // daily, weekly, monthly, one time, event
    std::array<ui::Label, 4> laStart;
    std::array<TNxButton, 5> btAdvanced;  // btAdvDaily, btExtWeek, btExtMon, btAdvOneTime, btEvAdv
    ui::RadioButton rbEveryDay, rbSkipDays;
    TRangeEdit reDays, reWeeks, reRandom, reDelay;
    TNumUpDown udDays, udWeeks, udRandom, udDelay;
    ui::Label laDays, laEvery, laWeeks, laWeekDays, laMonths, laUser;
    std::array<ui::CheckBox, 7> cbDays;  // Monday to Sunday
    ui::RadioButton rbDayOfMonth, rbSpecialday;
    TCheckComboBox ccMonthDays, ccMonthStart, ccWeekdays;
    std::array<ui::CheckBox, 12> cbMonths;  // cbJan to cbDec
    ui::CheckBox cbRandom, cbActivate, cbDelay;
    ui::ComboBox cbRndUnit, cbDelUnit;
    TNxButton btEventEdit, btEventReset;

    // Account page.
    ui::Label laDesc, laUserName, laPwd;
    ui::Edit leDesc, edUser, edPwd;
    ui::GroupBox gbSecurity;
    ui::RadioButton rbLoggedUser, rbAnyUser;
    ui::CheckBox cbRunLevel;

    // Shows the page of the selected cycle.
    void ShowTriggerPage();
    // The defaults of a new schedule.
    void SetDefaults(rtl::TDateTime dateTime);
    // The task-list editor's file filter for the kind: its translated name, "|*" and extension.
    std::wstring GetTaskFileFilter() const;

private:
    // Program page and options (TaskSchedProgram.cpp).
    void CreateProgramPage();
    void SetActionTexts();
    void ResetOptionControls();
    TCvOptions OptionsOfControls() const;
    void ShowOptions(const TCvOptions& options);
    void OptionsClick();
    void UpdateWaitControls();
    void ShowTaskList();
    void EditTaskListClick();
    void WorkDirClick();
    void ErrorActionClick();
    bool CheckTaskFiles();
    std::optional<std::wstring> ArgumentLine();  // nothing for a task list with an open quote

    // Trigger pages (TaskSchedPages.cpp).
    void CreateSchedulePage();
    void CreateAccountPage();
    bool LoadTrigger(TWinTaskTrigger* trigger);
    void WriteTrigger();
    void SyncDates(int from);
    void SyncTimes(int from);
    void SetDelayControls(int seconds, TRangeEdit& edit, TNumUpDown& upDown, ui::ComboBox& unit);
    int GetDelaySeconds(bool on, TRangeEdit& edit, const ui::ComboBox& unit);
    void DelayUnitChange(TRangeEdit& edit, TNumUpDown& upDown, const ui::ComboBox& unit);
    void CreateDelayControls(ui::Panel& page, int top, const wchar_t* caption, ui::CheckBox& box, TRangeEdit& edit,
                             TNumUpDown& upDown, ui::ComboBox& unit, bool& touched);
    void EnableDelay(ui::CheckBox& box, TRangeEdit& edit, TNumUpDown& upDown, ui::ComboBox& unit, bool on);
    void SetRandomDelayEnabled(bool on);
    void SetDelayEnabled(bool on);
    void SetActivationEnabled(bool on);
    void SetMonthBoxes(int months);
    int GetMonthMask() const;
    void EventEditClick();
    void UpdateAccountControls();

    // The wizard's steps (TaskSchedDlg.cpp).
    int NameAndCreate(const std::wstring& task, const std::wstring& options, int& index, int& trgIndex);
    void FillForm();
    int Finish(const std::wstring& task, int& taskNr, int& trgNr);
    void NextClick();
    void BackClick();
    void SetNextCaption(bool done);
    // Back, Next and Cancel from the right edge, each as wide as its translated caption needs.
    void FitButtons();
    TWinRegisteredTask* EditedTask() const;

    TGroupDialog groupDialog_;
    std::wstring taskName_;
    std::wstring argumentLine_;                // the line held for paStarter and paQmBackup
    std::unique_ptr<TWinTask> ownDefinition_;  // a definition the wizard created
    TWinTask* definition_ = nullptr;
    int taskIndex_ = -1;                       // folder index of the edited task, -1 new
    int trgIndex_ = -1;                        // trigger being edited, -1 none
    TWinTaskAction* action_ = nullptr;
    TWinTaskTriggerType previousType_ = TWinTaskTriggerType::ttDaily;
    std::wstring refusedType_;
    // What the loaded trigger held, written back unless the user changed it.
    struct Loaded {
        std::optional<std::uint32_t> randomDelay, delay;
        bool randomTouched = false, delayTouched = false;
        std::uint32_t interval = 0, duration = 0, limit = 0;
        std::optional<rtl::TDateTime> start;  // to the minute, as the pickers show it
        TAdvancedSettings adv;
    } loaded_;
    bool filling_ = false;
};
