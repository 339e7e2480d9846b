#pragma once
// The task picker: the scheduled tasks that start a given program, with their state and last
// and next run, the details of the selected one, and commands to run or stop, enable or
// disable, delete it, or choose it and one of its triggers for editing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "platform/ui/windows/Timer.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/scheduling/service/WinTask.h"

// `text` broken at blanks into lines of at most `width` characters (longer words stay whole).
std::wstring WrapText(const std::wstring& text, size_t width);

// Whether a task's last result is an error: the scheduler's own status codes (has not yet run,
// running, ready, ...) and 0 are not.
bool IsTaskResultError(std::int32_t lastResult);

// The list of tasks: a report view that tells about clicks on its column headers and draws the
// status ball of each task at the right end of the name column.
class TTaskListView : public ui::ListView {
public:
    std::function<void(int column)> OnColumnClick;
    // Whether the row's task failed (red ball) or not (green).
    std::function<bool(int row)> RowFailed;
    // The text of a failed row's error, shown in a balloon while the mouse is over its ball.
    std::function<std::wstring(int row)> RowError;
    bool BalloonShown() const noexcept { return balloonShown_; }
    const std::wstring& BalloonText() const noexcept { return balloonText_; }
    // The width of the ball at 96 DPI and its gap to the column's edge.
    static constexpr int kBall = 12;
    static constexpr int kBallGap = 23;

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void MouseMove(POINT pt);
    void ShowBalloon(const std::wstring& text, POINT client);
    void HideBalloon();

    HWND balloon_ = nullptr;  // owned by the list's window, which destroys it
    bool balloonShown_ = false;
    std::wstring balloonText_;
};

class TSelectSchedTaskDialog : public ui::Form {
public:
    TSelectSchedTaskDialog();

    // 1 a task chosen for editing, 2 closed, 6 closed without a selection or after a deletion,
    // 7 no task of this program (the form is not shown). `taskIndex`: the selected task's
    // folder index, -1 without one (unchanged for 7); `trgIndex` for 1 only: the selected
    // trigger, 0 when none is selected, -1 for a task without triggers.
    int Execute(const std::wstring& title, TWinTaskScheduler* scheduler, const std::wstring& filter, int& taskIndex,
                int& trgIndex);

    // One listed task, in the order shown.
    struct Row {
        int folderIndex = -1;
        std::wstring name, status, lastRun, nextRun;
        std::int32_t lastResult = 0;
    };
    const std::vector<Row>& Rows() const { return rows_; }
    // The sort column (low 4 bits) and 16 for descending; -1 unsorted.
    int SortTag() const { return sortTag_; }
    void ColumnClick(int column);

    ui::ImageList imlGlyphs{24};
    TTaskListView lvTasks;
    ui::GroupBox gbDetails;
    ui::Label laUserAccount, laComment, laCreator, laStatus, laApplication, laParameters, laWorkDir, laTriggers,
        laEnabled;
    ui::Edit edUserAccount, edComment, edCreator, edStatus, edApplication, edParameters, edWorkDir;
    ui::ListBox lbTriggers;
    ui::CheckBox tsStatus;
    TNxButton btnDelete, btbEdit, btbCancel, btbRun;
    ui::Timer tmUpdate{1000, false};

    int LoadTaskList(bool refresh);

private:
    TWinRegisteredTask* SelectedTask() const;
    void ShowTaskDetails();
    void ShowTaskState(TWinTaskStatus status);
    void UpdateRunButton(TWinTaskStatus status);
    void SortRows();
    void FillList(int select);
    void RunClick();
    void StatusClick();
    void DeleteClick();
    void UpdateTimer();

    TWinTaskScheduler* scheduler_ = nullptr;
    std::wstring filter_;
    std::vector<TWinTaskStatus> lastStatus_;
    std::vector<Row> rows_;
    int sortTag_ = -1;
    bool changed_ = false;
    bool loading_ = false;
};

int SelectScheduledTask(const std::wstring& title, TWinTaskScheduler* scheduler, const std::wstring& filter,
                        int& taskIndex, int& trgIndex);
