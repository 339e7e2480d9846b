// Lunsett: starts groups of backup tasks under other accounts, unattended with the option force.
#include <windows.h>

#include "platform/runtime/CommandLine.h"
#include "platform/ui/Application.h"
#include "programs/lunsett/LsMainForm.h"
#include "programs/lunsett/LsStarter.h"
#include "suite/controls/ShowMessageDlg.h"
#include "suite/core/CvUtils.h"
#include "suite/core/ImageLoader.h"
#include "suite/core/InitProg.h"
#include "suite/core/LangUtils.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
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
    mainForm.Show();
    ui::App().Run();
    return 0;
}
