// Ostrop: removes what the backup program and the suite keep for the current user and starts
// the setup's uninstaller. Exit code 1 after "Cancel", 0 otherwise.
#include <windows.h>

#include "platform/ui/Application.h"
#include "programs/helpers/ostrop/UninstallMain.h"
#include "programs/helpers/shared/HelperLanguage.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    HelperStartup();
    ui::App().Initialize();
    TMainForm form;
    ui::App().SetMainForm(&form);
    form.Show();
    ui::App().Run();
    return form.ExitCode();
}
