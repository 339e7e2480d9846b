// Lunsett: starts groups of backup tasks under other accounts, unattended with the option force.
#include <windows.h>

#include "platform/runtime/text/CommandLine.h"
#include "platform/ui/Application.h"
#include "programs/lunsett/main/LsMainForm.h"
#include "programs/lunsett/run/LsStarter.h"
#include "suite/controls/messages/ShowMessageDlg.h"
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
    lunsett::TStarter starter(rtl::ProgramArguments());
    // The unattended run does its whole job here; the window is never shown then.
    if (starter.CheckForce()) return 0;
    lunsett::TMainForm mainForm(starter);
    ui::App().SetMainForm(&mainForm);
    SetProgramIcon(mainForm.Handle(), L"key");
    mainForm.Show();
    ui::App().Run();
    return 0;
}
