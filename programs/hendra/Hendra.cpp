// Hendra: copies the files of portable devices into a dated, optionally compressed backup, by
// hand or unattended from a task file ("/force", with "/close" also its run log).
#include <windows.h>
#include <objbase.h>

#include "platform/runtime/CommandLine.h"
#include "programs/hendra/HnUnattended.h"
#include "suite/core/BuConsts.h"
#include "suite/core/InitProg.h"
#include "suite/core/LangUtils.h"
#include "suite/core/CvUtils.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    InitTranslation(GetBackupProgramIniPath(L"Corvex6\\"), L"Corvex.cfg", {kRuntimeTextDomain, L"Units"});
    InitLocaleFormats(LOCALE_USER_DEFAULT);
    THendra hendra;
    hendra.Start(rtl::ProgramArguments());
    if (hendra.CommandLine().ForceTask) {
        hendra.RunTask();
        if (hendra.CommandLine().CloseProg) hendra.SaveDeviceLog();
    }
    CoUninitialize();
    return 0;
}
