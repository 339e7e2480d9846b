// Wardel: watches folders and copies every changed file to its backup task's destination.
// Options "hide", "dark" and "force". Always exit code 0.
#include <windows.h>

#include "platform/runtime/text/CommandLine.h"
#include "platform/ui/Application.h"
#include "programs/wardel/WardelMain.h"
#include "suite/core/settings/CvUtils.h"
#include "suite/core/startup/InitProg.h"
#include "suite/core/startup/LangUtils.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/ProgramIcon.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetTranslationExclusions();
    InitTranslation(GetBackupProgramIniPath(L"Corvex6\\"), L"Corvex.cfg", {kRuntimeTextDomain, L"Units"});
    LoadImageGroups(L"images", {L"dialogs"}, ReadIconDesign(rtl::ProgramArguments(), CfgFileName, PrgPath));
    ui::App().Initialize();
    TfrmWardel form(rtl::ProgramArguments());
    ui::App().SetMainForm(&form);
    SetProgramIcon(form.Handle(), L"MICRUN");
    // Never ends the program: the message loop runs until the window is freed.
    form.CheckForce();
    ui::App().Run();
    return 0;
}
