// Haltex: ends a running backup program of the current user and says so. No options, no
// settings, no language set-up; always exit code 0.
#include <windows.h>

#include "platform/ui/Application.h"
#include "programs/helpers/haltex/CvTermMain.h"
#include "suite/core/ui/ProgramIcon.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ui::App().Initialize();
    THauptForm form;
    ui::App().SetMainForm(&form);
    SetProgramIcon(form.Handle(), L"switchoff");
    form.Show();
    ui::App().Run();
    return 0;
}
