// Rebbo: restarts the program named on its command line once that program has ended. It has no
// form of its own and always ends with exit code 0.
#include <windows.h>

#include "platform/runtime/text/CommandLine.h"
#include "platform/ui/Application.h"
#include "programs/helpers/rebbo/Restart.h"
#include "suite/core/startup/InitProg.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ui::App().Initialize();
    rebbo::Run(PrgPath, rtl::ProgramArguments());
    return 0;
}
