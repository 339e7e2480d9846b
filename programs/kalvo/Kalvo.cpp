// Kalvo, the backup planner: runs the next step of a named backup schedule unattended (from a
// scheduled task or a shortcut), or shows the window that edits the schedules.
#include <windows.h>

#include "platform/runtime/text/CommandLine.h"
#include "platform/ui/Application.h"
#include "programs/kalvo/KalvoMain.h"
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
    // Test builds: scheduled tasks go to the Task Scheduler double kept in a folder
    // (SUITE_TASK_SCHEDULER=<folder>), as Wine has no scheduler that runs them.
    fake::InstallStoredTaskSchedulerDouble();
#endif
    SetTranslationExclusions();
    InitTranslation(GetBackupProgramIniPath(L"Corvex6\\"), L"Corvex.cfg", {kRuntimeTextDomain, L"Units"});
    LoadImageGroups(L"images", {L"dialogs"}, ReadIconDesign(rtl::ProgramArguments(), CfgFileName, PrgPath));
    ui::App().Initialize();
    InstallHintDescriptions();
    THauptForm mainForm(rtl::ProgramArguments());
    ui::App().SetMainForm(&mainForm);
    SetProgramIcon(mainForm.Handle(), L"calendar");
    // An unattended step does its whole job here; the window is never shown then.
    if (mainForm.CheckSchedule()) return 0;
    mainForm.Show();
    ui::App().Run();
    // The wizard's folder chooser is kept for the run; it goes while the program's windows exist.
    FreeShellDirDialog();
    return 0;
}
