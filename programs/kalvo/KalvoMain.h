#pragma once
// Kalvo's window "Configure backup schedules": the list of schedules, the fields of one, and the
// commands that make a schedule run unattended. It holds the planner's state from start-up.
#include <windows.h>

#include <string>

#include "platform/ui/Form.h"
#include "programs/kalvo/KalvoPlanner.h"

class THauptForm : public ui::Form {
public:
    static constexpr const wchar_t* kClassName = L"THauptForm";

    THauptForm();
    ~THauptForm() override;

    // The unattended job; true when it is done and the window is not shown.
    bool CheckSchedule() { return Planner.CheckSchedule(); }

    TKalvoPlanner Planner;
};
