// Fenrik: asks a running Wardel to back up its collected changes at once. Options "quiet" (no
// window) and "dark" (read, not applied). Always exit code 0.
#include <windows.h>

#include "platform/runtime/text/CommandLine.h"
#include "platform/ui/Application.h"
#include "programs/helpers/fenrik/CvWdStartMain.h"
#include "programs/helpers/shared/HelperLanguage.h"
#include "suite/core/ui/ProgramIcon.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    HelperStartup();
    ui::App().Initialize();
    TfrmStartWdBackup form(rtl::ProgramArguments());
    ui::App().SetMainForm(&form);
    SetProgramIcon(form.Handle(), L"backup-run");
    if (!form.IsQuiet()) form.Show();
    ui::App().Run();
    return 0;
}
