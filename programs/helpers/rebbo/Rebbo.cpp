// Rebbo: restarts the program named on its command line once that program has ended. It has no
// window of its own and always ends with exit code 0.
#include <windows.h>

#include "platform/runtime/CommandLine.h"
#include "programs/helpers/rebbo/Restart.h"
#include "suite/core/InitProg.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    rebbo::Run(PrgPath, rtl::ProgramArguments());
    return 0;
}
