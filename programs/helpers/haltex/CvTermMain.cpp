/*
 * Hangs the one attempt at ending the backup program on the window's show event and lets the
 * outcome decide whether the window closes.
 */
#include "programs/helpers/haltex/CvTermMain.h"

namespace {

constexpr int kMessageSeconds = 2;

ui::FormParams HauptFormParams() {
    ui::FormParams params;
    params.className = L"THauptForm";
    params.caption = L"Corvane";
    params.clientWidth = 257;
    params.clientHeight = 140;
    params.position = ui::Position::Designed;
    params.minimizeBox = true;
    return params;
}

}  // namespace

THauptForm::THauptForm() : ui::Form(HauptFormParams()) {
    OnShow = [this] { FormShow(); };
}

void THauptForm::FormShow() {
    // NotRunning closes the window as well, without any message.
    if (backupProgram_.End(kMessageSeconds) != TBackupProgramEnd::Failed) Close();
}
