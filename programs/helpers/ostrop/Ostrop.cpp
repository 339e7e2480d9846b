// Ostrop: removes what the backup program and the suite keep for the current user and starts
// the setup's uninstaller. Exit code 1 after "Cancel", 0 otherwise.
#include <windows.h>

#include "platform/ui/Application.h"
#include "programs/helpers/ostrop/UninstallMain.h"
#include "programs/helpers/shared/HelperLanguage.h"
#include "suite/core/ui/ProgramIcon.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    HelperStartup();
    ui::App().Initialize();
    TMainForm form;
    ui::App().SetMainForm(&form);
    SetProgramIcon(form.Handle(), L"doc-delete");
    form.Show();
    ui::App().Run();
    return form.ExitCode();
}
