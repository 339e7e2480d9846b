// Quilmar: backs up, restores and moves the profiles of the Thunderbird mail client through the
// backup program; unattended from shortcuts and scheduled tasks with the option force.
#include <windows.h>

#include "platform/runtime/text/CommandLine.h"
#include "platform/ui/Application.h"
#include "programs/quilmar/main/QmMain.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/shell/ShellDirDlg.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/startup/LangUtils.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/ProgramIcon.h"
#include "suite/scheduling/service/TaskSchedulerSeam.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
#ifdef SUITE_TEST_SEAMS
    // Test builds: scheduled tasks go to the double a test reads back (SUITE_TASK_SCHEDULER=<folder>).
    fake::InstallStoredTaskSchedulerDouble();
#endif
    SetTranslationExclusions();
    InitTranslation(GetBackupProgramIniPath(L"Corvex6\\"), L"Corvex.cfg", {kRuntimeTextDomain, L"Units"});
    LoadImageGroups(L"images", {L"dialogs"}, ReadIconDesign(rtl::ProgramArguments(), CfgFileName, PrgPath));
    ui::App().Initialize();
    InstallHintDescriptions();
    TMainForm mainForm;
    ui::App().SetMainForm(&mainForm);
    SetProgramIcon(mainForm.Handle(), L"mail");
    // The unattended run does its whole job here; the window is never shown then.
    if (mainForm.CheckForce()) return 0;
    mainForm.Show();
    ui::App().Run();
    // The directory chooser is kept for the run; it goes while the program's windows exist.
    FreeShellDirDialog();
    return 0;
}
