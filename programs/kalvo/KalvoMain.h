#pragma once
// Kalvo's window "Configure backup schedules": the list of schedules, the fields of one, and the
// commands that make a schedule run unattended. It holds the planner's state from start-up.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/text/StringList.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "programs/kalvo/KalvoPlanner.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/scheduling/service/WinTask.h"
#include "suite/scheduling/wizard/TaskSchedDlg.h"

class THauptForm : public ui::Form {
public:
    static constexpr const wchar_t* kClassName = L"THauptForm";

    // `words`: the command line without the program's name.
    explicit THauptForm(const std::vector<std::wstring>& words);
    ~THauptForm() override;

    // The unattended job; true when it is done and the window is not shown.
    bool CheckSchedule() { return Planner.CheckSchedule(); }

    TKalvoPlanner Planner;
    std::vector<std::wstring> ActiveTasks;
    std::unique_ptr<TWinTaskScheduler> TaskScheduler;
    HRESULT TaskSchedStatus = S_OK;
    TTaskScheduleDialog TaskScheduleDialog;
    std::wstring ProgVersName, ProgVersDate;

    ui::ImageList imlGlyphs{24};

    ui::ListView lvSchedules;
    ui::GroupBox gbSchedule;
    ui::Label laName, laTask, laCycles, laSteps, laStart;
    ui::Edit edName, edTask, edCycles, edSteps;
    ui::Button btSelectTask, btEditTask, btRemove, btAdd, btReplace, btNew, btCreateTask, btEditSchedTask, btQuit, btHelp;
    ui::ComboBox cbxStart;
    ui::RadioGroup rgMode;
    ui::CheckBox cbSilent;
    TNxButton btInfo, btShortcut;

    // Checks the fields: 0 acceptable, else the first failure (an error box was shown).
    int ValidateSchedule(int ownRow);

private:
    void CreateControls();
    void FormShow();
    void FormClose();
    void FormKeyDown(WORD key, bool& handled);
    void ClearScheduleFields();
    void ShowScheduleFields(int index);
    int AddScheduleItem(int index);
    void ShowScheduleList(int index);
    int FindScheduleItem(const std::wstring& name) const;
    TSchedTask ScheduleOfFields() const;
    void UpdateActive();
    void StepsChanged();
    void AddClick();
    void ReplaceClick();
    void RemoveClick();
    void SelectTaskClick();
    void EditTaskClick();
    void CreateTaskClick();
    void EditSchedTaskClick();
    void InfoClick();
    void ShortcutClick();
    bool NameIsFileName(const std::wstring& name);
    void FocusFailure(int failure);
};
