// Wardel: watches folders and copies every changed file to its backup task's destination.
// Options "hide", "dark" and "force". Always exit code 0.
#include <windows.h>

#include "platform/runtime/CommandLine.h"
#include "platform/ui/Application.h"
#include "programs/wardel/WardelMain.h"
#include "suite/core/CvUtils.h"
#include "suite/core/ImageLoader.h"
#include "suite/core/InitProg.h"
#include "suite/core/LangUtils.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    SetTranslationExclusions();
    InitTranslation(GetBackupProgramIniPath(L"Corvex6\\"), L"Corvex.cfg", {kRuntimeTextDomain, L"Units"});
    LoadImageGroups(L"images", {L"dialogs"}, ReadIconDesign(rtl::ProgramArguments(), CfgFileName, PrgPath));
    ui::App().Initialize();
    TfrmWardel form(rtl::ProgramArguments());
    ui::App().SetMainForm(&form);
    // Never ends the program: the message loop runs until the window is freed.
    form.CheckForce();
    ui::App().Run();
    return 0;
}
