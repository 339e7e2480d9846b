#pragma once
// Haltex's one window: no controls; while it is being shown it ends a running backup program,
// then closes. When that fails it stays open behind the error until the user closes it.
#include "platform/ui/windows/Form.h"
#include "programs/helpers/shared/RunningBackupProgram.h"

class THauptForm : public ui::Form {
public:
    THauptForm();

private:
    void FormShow();

    TRunningBackupProgram backupProgram_;
};
